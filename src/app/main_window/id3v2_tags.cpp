/*
 * Compares a track's ID3v2 tag with the edit boxes and writes the boxes back. On loading,
 * TakeId3v2Texts may replace box texts by those of the tag, then ShowId3v2Marker sets the notice
 * label. On Enter, WriteSelectedTags writes the ID3v1 block, alone or together with the ID3v2 tag.
 * Both ways share State.LoadedTexts: loading sets it to what counts as unchanged, and writing
 * finds the user's edits by comparing the boxes with it.
 */
#include <array>

#include "app/main_window/main_window_model.h"
#include "edit/enter_plan.h"
#include "edit/id3v2_edit.h"
#include "id3v2/id3v2_write.h"
#include "platform/replace_file.h"
#include "platform/utf8.h"
#include "state/state_folder.h"
#include "tag/genre_table.h"
#include "tag/tag_block.h"
#include "tag/tag_file.h"
#include "tag/text_rules.h"

namespace quillmar::app {
namespace {

constexpr std::array<std::u32string_view, 6> kFieldNames = {U"title", U"artist",  U"album",
                                                            U"year",  U"comment", U"genre"};

// The order must match kFieldNames and the reading's encodings, because the loops below pair them
// by index. The pointers are good only as long as `t` lives.
std::array<const std::u32string*, 6> Fields(const id3v2::Id3v2Texts& t) {
  return {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment, &t.Genre};
}

/// Whether `shown` is what the ID3v1 field of `width` bytes shows when the
/// window cuts `whole` into it.
bool IsCutOf(const platform::Codec& codec, std::u32string_view whole, std::u32string_view shown, std::int32_t width) {
  const std::u32string cut = tag::CutToBytes(codec, whole, width);
  // The cut goes through the codec and back because the shown text did too; a character the codec
  // cannot keep would otherwise make a true cut look different.
  return tag::FieldDisplayText(codec.Decode(codec.Encode(cut))) == shown;
}

std::u32string Names(const std::array<bool, 6>& which) {
  std::u32string out;
  for (std::size_t i = 0; i < which.size(); ++i)
    if (which[i]) out += (out.empty() ? U"" : U", ") + std::u32string(kFieldNames[i]);
  return out;
}

void ShowNotice(Label& label, std::u32string caption, std::u32string tip) {
  label.SetCaption(std::move(caption));
  label.SetToolTip(std::move(tip));
}

}  // namespace

// An empty path clears the notice, which LoadSelectedTrack uses before it reads the next track. A
// read error clears it as well, without a message.
void MainWindowModel::ShowId3v2Notice(const std::filesystem::path& file) {
  // The first bytes loading just read tell a file without an ID3v2 tag at no cost.
  if (file.empty() || !State.Signature.starts_with("ID3")) return ShowNotice(Id3v2DiffersLabel(), {}, {});
  std::error_code ec;
  const id3v2::Id3v2Reading reading = id3v2::ReadId3v2(file, ec, &services_.codec);
  if (ec) return ShowNotice(Id3v2DiffersLabel(), {}, {});
  ShowId3v2Marker(reading);
}

void MainWindowModel::ShowId3v2Marker(const id3v2::Id3v2Reading& reading) {
  if (reading.state == id3v2::Id3v2State::None) return ShowNotice(Id3v2DiffersLabel(), {}, {});
  if (reading.state == id3v2::Id3v2State::Unreadable)
    return ShowNotice(Id3v2DiffersLabel(), U"※ ID3v2 unreadable",
                      U"The ID3v2 tag of this file cannot be read; players may show other texts.");

  // "[No Genre]" is the window's word for a genre without a name; byte 255
  // is what other taggers write for none.
  const bool none = GenreBox().Text() == tag::kNoGenreText || GenreBox().Text() == tag::kDefaultGenreName;
  // Compared as empty, so a tag that has no genre text does not count as differing from a window
  // that shows no genre.
  const std::u32string genre = none ? std::u32string() : GenreBox().Text();
  const id3v2::Id3v2Texts window{TitleBox().Text(), ArtistBox().Text(),  AlbumBox().Text(),
                                 YearBox().Text(),  CommentBox().Text(), genre};
  const auto ours = Fields(window);
  const auto theirs = Fields(reading.texts);
  std::u32string values;
  std::array<bool, 6> differing{}, shiftJis{};
  for (std::size_t i = 0; i < ours.size(); ++i) {
    values += (i ? U" / " : U"") + *theirs[i];
    differing[i] = *ours[i] != *theirs[i];
    shiftJis[i] = reading.encodings[i] == id3v2::Id3v2Encoding::ShiftJisInLatin1;
  }
  const std::u32string differ = Names(differing);
  const std::u32string differLine = differ.empty() ? U"" : U"\nDiffers in: " + differ;
  // Shift-JIS goes ahead of a plain difference in the caption; the differing fields are then still
  // named in the tool tip.
  if (reading.HasShiftJis())
    return ShowNotice(Id3v2DiffersLabel(), U"※ ID3v2 in Shift-JIS",
                      U"ID3v2: " + values + U"\nIn Shift-JIS: " + Names(shiftJis) +
                          U" (players that expect Latin-1 show it garbled)" + differLine);
  if (differ.empty()) return ShowNotice(Id3v2DiffersLabel(), {}, {});
  ShowNotice(Id3v2DiffersLabel(), U"※ ID3v2 differs", U"ID3v2: " + values + differLine);
}

// After a fresh block every box not held takes its frame's text. Otherwise only a text that the
// ID3v1 field shows cut is replaced, and only while ID3v2 writing is on. The marker comes last
// because it compares the boxes as they stand by then.
void MainWindowModel::TakeId3v2Texts(const std::filesystem::path& file, bool blockAdded) {
  if (!State.Signature.starts_with("ID3")) return ShowNotice(Id3v2DiffersLabel(), {}, {});
  std::error_code ec;
  const id3v2::Id3v2Reading reading = id3v2::ReadId3v2(file, ec, &services_.codec);
  if (ec) return ShowNotice(Id3v2DiffersLabel(), {}, {});
  if (reading.state == id3v2::Id3v2State::Readable) {
    const id3v2::Id3v2Texts& v2 = reading.texts;
    struct Box {
      EditBox& box;
      const CheckBox& hold;
      const std::u32string& frame;
      std::u32string& loaded;
      edit::Field field;
    };
    tag::FieldTexts& was = State.LoadedTexts;
    using edit::Field;
    const Box fields[] = {{TitleBox(), TitleHold(), v2.Title, was.title, Field::Title},
                          {ArtistBox(), ArtistHold(), v2.Artist, was.artist, Field::Artist},
                          {AlbumBox(), AlbumHold(), v2.Album, was.album, Field::Album},
                          {YearBox(), YearHold(), v2.Year, was.year, Field::Year},
                          {CommentBox(), CommentHold(), v2.Comment, was.comment, Field::Comment}};
    const platform::Codec& codec = services_.codec;
    for (const Box& f : fields) {
      if (blockAdded) {
        // A fresh block is empty: what players show goes into the fields, unsaved.
        if (f.hold.Value() == 0) f.box.SetText(f.frame);
        continue;
      }
      // With a limit of 30 bytes, a title frame of 25 ASCII letters is skipped because it fits
      // whole, while one of 40 goes on to the check for a cut. An empty field is not taken for a
      // cut of anything.
      if (AlsoWriteId3v2.Value() == 0 || f.loaded.empty() || ByteLength(f.frame) <= edit::LimitOf(f.field, 0)) continue;
      // A comment leaves two bytes to an ID3v1.1 track number.
      if (!IsCutOf(codec, f.frame, f.loaded, edit::LimitOf(f.field, State.TrackNumber))) continue;
      // Changed for a held box too: it is what WriteSelectedTags compares with, so a box showing
      // the whole text counts as unedited and its frame keeps its bytes.
      f.loaded = f.frame;
      if (f.hold.Value() == 0) f.box.SetText(f.frame);
    }
    // An ID3v2 tag without a genre leaves the box as the block set it.
    if (blockAdded && GenreHold().Value() == 0 && !v2.Genre.empty()) {
      // Only a genre the genre files name can go into the block.
      if (tag::GenreByteOf(State.Genres, v2.Genre)) GenreBox().SetText(v2.Genre);
    }
  }
  ShowId3v2Marker(reading);
}

std::error_code MainWindowModel::WriteSelectedTags(const std::filesystem::path& file, std::u32string_view path,
                                                   const std::string& block, platform::UniqueFd* open,
                                                   std::string_view read) {
  platform::LoadedFile* loaded = State.Loaded ? &*State.Loaded : nullptr;
  if (AlsoWriteId3v2.Value() == 0) {
    // Writing through the open descriptor also needs the record of the loaded file; when either is
    // absent, the file is written by its path.
    const std::error_code ec = open && open->ok() && loaded
                                   ? tag::WriteBlockThrough(*open, block, read, State.FileLength, *loaded)
                                   : tag::WriteBlockAtEnd(file, block, State.FileLength, loaded);
    // After a failure the old texts stay, so the next Enter still sees the same edits.
    if (!ec) {
      State.LoadedTexts = {TitleBox().Text(), ArtistBox().Text(), AlbumBox().Text(), YearBox().Text(),
                           CommentBox().Text()};
      State.LoadedGenreByte = State.GenreByte;
    }
    return ec;
  }
  // Only what the user changed since loading goes into the tag; the rest keeps its bytes.
  const tag::FieldTexts now{TitleBox().Text(), ArtistBox().Text(), AlbumBox().Text(), YearBox().Text(),
                            CommentBox().Text()};
  const tag::FieldTexts& was = State.LoadedTexts;
  // The flags follow the order title, artist, album, year, comment, genre: with only the year
  // retyped, the fourth alone is true.
  const id3v2::Id3v2Edit v2 =
      edit::Id3v2EditFor(services_.codec, State.Genres, now, State.GenreByte,
                         {now.title != was.title, now.artist != was.artist, now.album != was.album,
                          now.year != was.year, now.comment != was.comment, State.GenreByte != State.LoadedGenreByte});
  platform::ReplaceOptions options;
  // Only a window that holds the state folder's lock records the hidden name; without it the write
  // goes on unrecorded.
  state::StateFolder* state = State.StateHold && State.StateHold->held() ? State.StateHold.get() : nullptr;
  if (state) {
    // Start-up removes a new file that a kill left under this name.
    options.beforeNaming = [state](const std::filesystem::path& hidden) {
      // Made absolute because a later start may run in another working directory.
      return state::RecordHiddenName(*state, std::filesystem::absolute(hidden));
    };
  }
  // Freeing the old file's blocks is no part of the user's wait.
  options.takeOldFile = &platform::CloseOffThread;
  id3v2::Id3v2Write result;
  const std::error_code ec =
      id3v2::WriteBlockAndId3v2(services_.files, file, block, v2, State.FileLength, result, loaded, options);
  // Comes before the error return, so that a failed write does not leave its record behind.
  if (state) state::ForgetHiddenName(*state);
  if (ec) return ec;
  // Also done when the ID3v2 tag was left alone, since the block has been written by then.
  State.LoadedTexts = now;
  State.LoadedGenreByte = State.GenreByte;
  if (result.outcome == id3v2::Id3v2Outcome::LeftAlone) {
    services_.prompts.MsgBox({U"The ID3v2 tag of " + std::u32string(path) + U" was left as it was (" +
                                  platform::FromUtf8(result.why.message()) + U").\r\nThe ID3v1 tag was written.",
                              platform::Buttons::Ok, platform::Icon::None, U""});
  }
  ShowId3v2Notice(file);
  return {};
}

}  // namespace quillmar::app
