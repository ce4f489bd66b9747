/*
 * Renames the selected track after the ticked naming option and steps the list on to the next
 * track. The name parts are read from the boxes, optionally given full-width forms, and turned
 * into one file name; the file stays in its folder and its list entry follows the new path.
 * SelectNextTrack then loads the next entry and, when the title file is in use, lays the import
 * window's texts over it.
 */
#include "app/main_window/rename_stage.h"

#include "app/main_window/main_window_model.h"
#include "naming/name_texts.h"
#include "naming/path_parts.h"
#include "naming/rename_file.h"
#include "platform/utf8.h"

namespace quillmar::app {
namespace {

using naming::NewFileName;
using naming::RenameInFolder;
using naming::RenameOutcome;

void ShowCollision(platform::Prompts& prompts) {
  prompts.MsgBox({U"もうその名前あるジャン。\r\n名前の変更はしないよ？", platform::Buttons::Ok, platform::Icon::None,
                  U"そのファイルはもう存在してるよ。"});
}

}  // namespace

platform::Message ForbiddenCharsMessage() {
  return {U"\\/:,;*?\"<>|はファイル名に使えないよ。", platform::Buttons::Ok, platform::Icon::None, U"えらー"};
}

// Returns 0 when nothing is ticked. Options count from 1 and the boxes from 0, hence the
// subtraction; with 3 and 4 both ticked the result is 4, with 1 and 3 it is 1.
int ChosenNamingOption(const app::MainWindowModel& m) {
  const auto boxes = m.NamingOptionBoxes();
  // Of several ticked (a hand-edited config.txt), option 4 goes before 3.
  for (int option : {1, 2, 4, 3, 5})
    if (boxes[static_cast<std::size_t>(option - 1)]->Value() == 1) return option;
  return 0;
}

// Works on its own copy of the parts, so the boxes keep the characters as typed.
naming::NameParts NewNameParts(const app::MainWindowModel& m, naming::NameParts parts) {
  if (m.FullWidthNames.Value() == 0) return parts;
  return naming::WithFullWidthNames(ChosenNamingOption(m), std::move(parts));
}

naming::NameParts NewNameParts(const app::MainWindowModel& m) {
  // The parts are matched by position, so this order must stay that of the NameParts members.
  return NewNameParts(m, {m.TitleBox().Text(), m.ArtistBox().Text(), m.AlbumBox().Text(), m.PrefixBox().Text(),
                          m.NumberBox().Text(), m.SuffixBox().Text(), m.NameBox().Text()});
}

bool RenameSelectedTrack(app::MainWindowModel& m) { return RenameSelectedTrack(m, NewNameParts(m)); }

bool RenameSelectedTrack(app::MainWindowModel& m, const naming::NameParts& parts) {
  const int option = ChosenNamingOption(m);
  // No option ticked is not a failure: the file keeps its name and the caller may go on.
  if (option == 0) return true;
  platform::Prompts& prompts = m.services().prompts;
  const int index = m.TrackList().ListIndex();
  const std::u32string current = m.TrackList().List(index);
  const std::u32string name = NewFileName(option, parts);
  // Noted before the rename, and only for a text that can be a single file name.
  if (naming::IsOneName(name)) m.NoteEnterTarget(naming::InSameFolder(current, name));
  const RenameOutcome outcome = RenameInFolder(m.services().files, current, name);
  switch (outcome.kind) {
    case RenameOutcome::Kind::Renamed: m.TrackList().SetList(index, outcome.target); return true;
    case RenameOutcome::Kind::NotAName: prompts.MsgBox(ForbiddenCharsMessage()); return false;
    case RenameOutcome::Kind::Collision: ShowCollision(prompts); return false;
    case RenameOutcome::Kind::Failed: break;
  }
  // The message says the tag is already written, so this must run after the tag has been saved.
  prompts.MsgBox({U"Cannot rename " + current + U" to " + name + U" (" + platform::FromUtf8(outcome.error.message()) +
                      U").\r\nThe new tag is written; the file keeps its name.",
                  platform::Buttons::Ok, platform::Icon::Critical, U""});
  return false;
}

void SelectNextTrack(app::MainWindowModel& m) {
  const int count = m.TrackList().ListCount();
  if (count == 0) return;
  const int index = m.TrackList().ListIndex();
  // Wraps at the end: with 3 tracks, index 1 goes to 2 and index 2 goes to 0. A single track is
  // followed by itself.
  const int next = index + 1 >= count ? 0 : index + 1;
  // Selecting raises the reaction that loads the track, so it must come before the texts set
  // below, or loading could overwrite them.
  m.TrackList().SetListIndex(next);
  m.NameBox().SetText(naming::FileNamePart(m.TrackList().List(next)));
  if (m.UseTitleFile().Value() != 1) return;
  app::ImportWindowModel& form2 = m.Form2();
  // Fewer titles than tracks: the title box keeps what the track showed.
  if (next < form2.TitleCount()) {
    form2.SetSelectedIndex(next);
    m.TitleBox().SetText(form2.Title(next));
  }
  // Artist and album are set for every track, even one past the last title.
  m.ArtistBox().SetText(form2.Artist());
  m.AlbumBox().SetText(form2.Album());
}

}  // namespace quillmar::app
