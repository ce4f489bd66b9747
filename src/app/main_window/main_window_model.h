#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "app/controls.h"
#include "app/import_window/import_window_model.h"
#include "app/main_window/enter_history.h"
#include "app/main_window/key_codes.h"
#include "id3v2/id3v2_texts.h"
#include "naming/track_file.h"
#include "platform/codec.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/unique_fd.h"
#include "state/state_folder.h"
#include "state/undo_history.h"
#include "tag/field_texts.h"
#include "tag/genre_table.h"
#include "tag/tag_block.h"
#include "tag/tag_file.h"

namespace quillmar::id3v2 {
struct PutBackResult;
}

namespace quillmar::app {

struct Services {
  platform::Prompts& prompts;
  platform::Files& files;
  const platform::Codec& codec;
};

/// The main window's state about the selected track.
struct TrackState {
  tag::GenreTable Genres;
  tag::TagBlock CurrentTag;
  std::uint8_t GenreByte = 0;
  std::int64_t FileLength = 0;
  std::string Signature;           // the file's first four bytes
  bool ConversionPending = false;  // set by ConvertToRiff: the Enter it starts converts the track to RIFF
  std::unique_ptr<naming::TrackFile> FileControl;

  // The selected track as it was loaded: nothing is written into a file that is not it.
  std::optional<platform::LoadedFile> Loaded;
  // Its ends and attributes as that read found them, with the identity they
  // belong to: an Enter on a file whose identity is still that one has them.
  std::optional<tag::TrackEnd> LoadedEnd;
  std::uint8_t TrackNumber = 0;  // the loaded block's ID3v1.1 track number; 0 for none
  // What the five fields and the genre show for the file as it was loaded
  // (or last written): Enter writes into the ID3v2 tag only what differs.
  tag::FieldTexts LoadedTexts;
  std::uint8_t LoadedGenreByte = 0;
  // The state folder, held from start-up (or the first conversion) to the end.
  std::unique_ptr<state::StateFolder> StateHold;
};

/// "é ö have no code page 932 form and would be written as ?" for the characters `chars`.
std::u32string NoFormNote(std::u32string_view chars);
/// True for the captions of a length indicator whose field is over its limit.

/// The main window Form1 as controls plus reactions, free of any toolkit.
/// A change the program makes to a control raises the same reaction as the
/// user's change.
class MainWindowModel : private ImportHost {
 public:
  /// A settings file in `userSettingsFolder` (when not empty) comes before
  /// the one in `programFolder`.
  MainWindowModel(Services services, std::filesystem::path programFolder, std::u32string currentFolder = {},
                  std::filesystem::path userSettingsFolder = {});
  ~MainWindowModel() override;
  MainWindowModel(const MainWindowModel&) = delete;
  MainWindowModel& operator=(const MainWindowModel&) = delete;

  static const WindowSpec& Definition();

  // Controls, named as the window defines them.
  ListBox List1;
  EditBox Text1, Text2, Text3, Text4, Text5, Text6;
  EditBox Text7{U"(T"}, Text8{U"01"}, Text9{U")"};
  CheckBox Check1, Check2, Check3, Check4, Check5, Check6, Check7, Check8, Check9;
  CheckBox Check11, Check12, Check13, Check14, Check15;
  ComboBox Combo1, Combo2;
  /// The five file-name option boxes, for naming options 1 to 5 (Ctrl+1 to Ctrl+5).
  std::array<CheckBox*, 5> NamingOptionBoxes() { return {&Check2, &Check7, &Check11, &Check1, &Check15}; }
  std::array<const CheckBox*, 5> NamingOptionBoxes() const { return {&Check2, &Check7, &Check11, &Check1, &Check15}; }
  Label Label1{U"title"}, Label2{U"artist"}, Label3{U"album"}, Label4{U"year"}, Label5{U"comment"};
  Label Label6{U"file name option"}, Label7{U"ok"}, Label8{U"ok"}, Label9{U"ok"}, Label10{U"ok"};
  Label Label11{U"<Drop here>"}, Label12{U"ok"}, Label13{U"genre"}, Label14;
  MenuItem UndoEnterItem{U"Undo Enter", false};  // menu "Edit"
  /// Beside Label14: the file's ID3v2 tag says something else than the fields.
  Label Label15;
  /// The menu item "Also write ID3v2": Enter writes the texts into the ID3v2 tag too.
  CheckBox AlsoWriteId3v2;
  /// The menu item "Full-width Characters in Names": a character a file name
  /// may not hold becomes its full-width form in the new name; the tag keeps it.
  CheckBox FullWidthNames;

  // The controls by role. The members above keep the window's own control
  // names, which the window definition, the tests and the settings use.
  ListBox& TrackList() { return List1; }
  const ListBox& TrackList() const { return List1; }
  EditBox& NameBox() { return Text1; }
  const EditBox& NameBox() const { return Text1; }
  EditBox& TitleBox() { return Text2; }
  const EditBox& TitleBox() const { return Text2; }
  EditBox& ArtistBox() { return Text3; }
  const EditBox& ArtistBox() const { return Text3; }
  EditBox& AlbumBox() { return Text4; }
  const EditBox& AlbumBox() const { return Text4; }
  EditBox& YearBox() { return Text5; }
  const EditBox& YearBox() const { return Text5; }
  EditBox& CommentBox() { return Text6; }
  const EditBox& CommentBox() const { return Text6; }
  EditBox& PrefixBox() { return Text7; }
  const EditBox& PrefixBox() const { return Text7; }
  EditBox& NumberBox() { return Text8; }
  const EditBox& NumberBox() const { return Text8; }
  EditBox& SuffixBox() { return Text9; }
  const EditBox& SuffixBox() const { return Text9; }
  CheckBox& TitleHold() { return Check8; }
  const CheckBox& TitleHold() const { return Check8; }
  CheckBox& ArtistHold() { return Check3; }
  const CheckBox& ArtistHold() const { return Check3; }
  CheckBox& AlbumHold() { return Check4; }
  const CheckBox& AlbumHold() const { return Check4; }
  CheckBox& YearHold() { return Check5; }
  const CheckBox& YearHold() const { return Check5; }
  CheckBox& CommentHold() { return Check9; }
  const CheckBox& CommentHold() const { return Check9; }
  CheckBox& GenreHold() { return Check13; }
  const CheckBox& GenreHold() const { return Check13; }
  CheckBox& TitleNameOption() { return Check2; }
  const CheckBox& TitleNameOption() const { return Check2; }
  CheckBox& ArtistTitleNameOption() { return Check7; }
  const CheckBox& ArtistTitleNameOption() const { return Check7; }
  CheckBox& AlbumNumberTitleNameOption() { return Check11; }
  const CheckBox& AlbumNumberTitleNameOption() const { return Check11; }
  CheckBox& NumberTitleNameOption() { return Check1; }
  const CheckBox& NumberTitleNameOption() const { return Check1; }
  CheckBox& OwnNameOption() { return Check15; }
  const CheckBox& OwnNameOption() const { return Check15; }
  CheckBox& UseTitleFile() { return Check6; }
  const CheckBox& UseTitleFile() const { return Check6; }
  CheckBox& MoveToFolder() { return Check14; }
  const CheckBox& MoveToFolder() const { return Check14; }
  CheckBox& StartFromNumber() { return Check12; }
  const CheckBox& StartFromNumber() const { return Check12; }
  ComboBox& GenreBox() { return Combo1; }
  const ComboBox& GenreBox() const { return Combo1; }
  ComboBox& DestinationBox() { return Combo2; }
  const ComboBox& DestinationBox() const { return Combo2; }
  Label& TitleIndicator() { return Label7; }
  const Label& TitleIndicator() const { return Label7; }
  Label& ArtistIndicator() { return Label8; }
  const Label& ArtistIndicator() const { return Label8; }
  Label& AlbumIndicator() { return Label9; }
  const Label& AlbumIndicator() const { return Label9; }
  Label& YearIndicator() { return Label12; }
  const Label& YearIndicator() const { return Label12; }
  Label& CommentIndicator() { return Label10; }
  const Label& CommentIndicator() const { return Label10; }
  Label& TagKindLabel() { return Label14; }
  const Label& TagKindLabel() const { return Label14; }
  Label& Id3v2DiffersLabel() { return Label15; }
  const Label& Id3v2DiffersLabel() const { return Label15; }

  using ControlRef = std::variant<std::monostate, ListBox*, EditBox*, CheckBox*, ComboBox*, Label*>;
  /// The control of that name; monostate for buttons, lines and unknown names.
  ControlRef Find(std::string_view name);
  /// The state of the menu item that runs `routine`; null for a fixed item.
  MenuItem* FindMenuItem(std::string_view routine);

  TrackState State;

  // The window.
  bool Visible() const { return visible_; }
  bool Ended() const { return ended_; }
  Signal VisibilityChanged;  // also raised when the program ends
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  std::u32string CurrentFolder() const override { return currentFolder_; }
  void SetCurrentFolder(std::u32string folder) { currentFolder_ = std::move(folder); }
  Services& services() { return services_; }

  // The import window: created on first use, destroyed by its close box.
  app::ImportWindowModel& Form2();
  bool Form2Exists() const { return form2_ != nullptr; }
  /// Raised after Form2 is created and before it is destroyed.
  Signal Form2Created, Form2Destroying;
  /// Form2's close box: its closing reaction, then the window and its content go.
  void CloseForm2();

  // Reactions to the window's events.
  void Startup(std::vector<std::u32string> arguments);  // window created; one path per argument
  void Shutdown();                                      // window closed
  void Drop(std::vector<std::u32string> paths);         // files dropped on the window or List1
  void ClickAddFile();                                  // Command4
  void ClickAddFolder();                                // Command3
  void ClickListClear();                                // Command1
  void ClickTo();                                       // Command2
  /// A key pressed in `control` (Text2..Text6, Text8, Combo1, List1), before
  /// the control's own handling of it.
  void KeyDown(std::string_view control, int keyCode, int shift);
  void ConvertToRiff();  // menu "ID3→RIFF"
  void ConvertToId3();   // hidden menu "RIFF→ID3"
  /// Menu "Undo Enter": puts the file of the latest Enter not yet undone
  /// back to its old path and its old tag.
  void UndoEnter();
  /// Menu "Fields from File Name": title (and artist, album, number as the
  /// ticked option 1 to 4 holds them) from the selected file's name; the file
  /// is not touched. A name that does not fit changes no field and says so.
  void FieldsFromFileName();

  // Routines other parts call.
  void LoadSelectedTrack();
  void ApplyTrack();
  /// Label15 for the selected file: empty, or the marker naming its ID3v2 texts.
  void ShowId3v2Notice(const std::filesystem::path& file);
  /// After loading: the ID3v2 texts the fields take (a block just added
  /// takes them all as edits; with "Also write ID3v2" a field whose ID3v1
  /// text is the cut of its frame's shows the whole text), then the marker.
  void TakeId3v2Texts(const std::filesystem::path& file, bool blockAdded);
  /// Writes the ID3v1 `block` of the selected file, and its ID3v2 texts when
  /// AlsoWriteId3v2 is ticked; says so when the ID3v2 tag is left as it was.
  /// An `open` descriptor (closed after) writes the block alone into the file
  /// found as loaded, ending in `read`.
  std::error_code WriteSelectedTags(const std::filesystem::path& file, std::u32string_view path,
                                    const std::string& block, platform::UniqueFd* open = nullptr,
                                    std::string_view read = {});
  void ShowGenreName();
  void SetGenreFromName();
  std::int32_t ByteLength(std::u32string_view text) const;
  /// The comment's limit in bytes: 28 while the loaded tag holds a track number.
  std::int32_t CommentLimit() const;
  /// Label10 again, after the loaded tag's track number changed.
  void ShowCommentLength();
  std::u32string CutToBytes(std::u32string_view text, std::int32_t limit) const;

  /// The Enters that can still be undone, of earlier sessions too.
  EnterHistory& Enters() { return enters_; }
  /// The undo history on disk, from start-up on; null when there is no state folder.
  state::UndoHistory* History() { return history_.get(); }
  /// The Enter being made is about to rename or move its file to `to`.
  void NoteEnterTarget(const std::u32string& to);
  /// Puts the history's newest steps on the disk (the window calls it every
  /// few seconds; the end of the program does too).
  void SyncHistory();

  // Track list operations.
  void RemoveSelectedEntry();
  void MoveEntryUp();
  void MoveEntryDown();

 private:
  void ShowId3v2Marker(const id3v2::Id3v2Reading& reading);
  void TakeImportedFields(const std::u32string& artist, const std::u32string& album,
                          const std::u32string& title) override;
  CheckBox& UseTxtFile() override { return Check6; }
  void WireReactions();
  /// The length indicator of `box`: caption and byte-count tooltip.
  void ShowLength(const EditBox& box, Label& indicator, std::int32_t limit);
  /// Enter in a tag field or the genre box: applies, and once the next track
  /// is loaded the field's whole text is selected.
  void EnterInField(std::string_view control);
  void SetVisible(bool visible);

  Services services_;
  std::filesystem::path programFolder_;
  std::u32string currentFolder_;
  std::filesystem::path userSettingsFolder_;
  std::unique_ptr<app::ImportWindowModel> form2_;
  EnterHistory enters_;
  std::unique_ptr<state::UndoHistory> history_;
  std::uint64_t session_ = state::UndoHistory::NewId();
  std::uint64_t enterStep_ = 0;            // the Enter being made, for its renames and moves
  std::vector<std::string> enterTargets_;  // the targets it has recorded
  friend class EnterRecorder;
  friend class ConversionRecorder;
  /// Start-up: opens the history and takes the window's steps of earlier sessions.
  void OpenHistory();
  /// Records the identities that Reidentify changed.
  void KeepIdentities(const std::vector<std::size_t>& changed);
  /// Undo Enter after the move back of the latest step: the list, the
  /// entries and the message as far as it got.
  void AfterMoveBack(EnterRecord& step, const id3v2::PutBackResult& result);
  bool visible_ = false;
  bool ended_ = false;
  std::uint64_t movesOn_ = 0;  // counts the applies that went on to the next track
};

}  // namespace quillmar::app
