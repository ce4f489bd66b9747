/*
 * Moves the selected track into the destination folder, asking the user before a folder is created
 * or a file replaced. MoveSelectedTrack checks the folder first, then hands the path to the shared
 * TrackFile, and changes the list entry only once the move has succeeded. Every way out that
 * leaves the file unmoved keeps the old entry, so the list goes on naming the file where it
 * stands.
 */
#include "app/main_window/move_stage.h"

#include "app/dialogs.h"
#include "app/main_window/main_window_model.h"
#include "naming/ensure_folder.h"
#include "naming/path_parts.h"
#include "naming/track_file.h"
#include "platform/utf8.h"

namespace quillmar::app {
namespace {

using naming::FileNotFound;
using naming::FolderCheck;
using naming::MoveResult;
using naming::TrackFile;

void Tell(platform::Prompts& prompts, std::u32string text) {
  prompts.MsgBox({std::move(text), platform::Buttons::Ok, platform::Icon::Critical, U""});
}

/// True when something stands at `folder` or the user had it created; false
/// after the user declined or the folder could not be made, each told.
bool EnsureFolder(platform::Prompts& prompts, const std::u32string& folder) {
  // Only Missing goes on to the question; Present and Unusable are settled without asking.
  const FolderCheck check = naming::CheckFolder(folder);
  switch (check.state) {
    case FolderCheck::State::Present: return true;
    case FolderCheck::State::Unusable: Tell(prompts, naming::CannotCreateFolderText(folder, check.error)); return false;
    case FolderCheck::State::Missing: break;
  }
  const auto answer = prompts.MsgBox(
      {U"そのフォルダはないみたいだけど、作る？", platform::Buttons::OkCancel, platform::Icon::None, U"おおっと！"});
  if (answer != platform::Answer::Ok) {
    prompts.MsgBox({U"ファイルの移動を中止します", platform::Buttons::Ok, platform::Icon::None, U""});
    return false;
  }
  // A set error code means failure, so the success path is the one that skips this block.
  if (auto ec = naming::CreateFolder(folder)) {
    Tell(prompts, naming::CannotCreateFolderText(folder, ec));
    return false;
  }
  return true;
}

// Any answer other than Yes counts as a refusal.
bool MayReplace(platform::Prompts& prompts, const std::u32string& current, const std::u32string& destination) {
  const platform::Message question{U"A file named " + naming::FileNamePart(current) + U" is already in " + destination +
                                       U".\r\nReplace it with " + current + U"?",
                                   platform::Buttons::YesNo, platform::Icon::Critical, U""};
  return prompts.MsgBox(question) == platform::Answer::Yes;
}

}  // namespace

// The object is kept in State, so later calls share it. It also keeps the file name it was given,
// so SetFileName has to come before each Move.
TrackFile& FileControlOf(app::MainWindowModel& m) {
  auto& control = m.State.FileControl;
  if (!control) control = std::make_unique<TrackFile>(m.services().files);
  return *control;
}

bool MoveSelectedTrack(app::MainWindowModel& m) {
  if (m.MoveToFolder().Value() != 1) return true;
  platform::Prompts& prompts = m.services().prompts;
  const int index = m.TrackList().ListIndex();
  const std::u32string current = m.TrackList().List(index);
  const std::u32string destination = m.DestinationBox().Text();
  // This check also guards destination.back() below, which is undefined on an empty string.
  if (destination.empty()) {
    Tell(prompts, U"No destination folder is given, so " + current + U" was not moved.");
    return false;
  }
  if (!EnsureFolder(prompts, destination)) return false;

  TrackFile& file = FileControlOf(m);
  file.SetFileName(current);
  MoveResult result;
  try {
    // Across file systems the move copies the whole file.
    const platform::BusyScope busy(prompts);
    // The target is noted before the file moves. A slash is added only when the folder does not
    // end in a separator: "out" and "in/a.wav" give "out/a.wav".
    m.NoteEnterTarget(destination + (destination.back() == naming::kSeparator ? U"" : U"/") +
                      naming::FileNamePart(current));
    // The first try does not permit replacing, so an existing file comes back as TargetExists;
    // only a Yes leads to the second try, which does permit it.
    result = file.Move(destination);
    // Asked with the wait cursor on, as the copy may take long after a Yes.
    if (result.outcome == MoveResult::Outcome::TargetExists) {
      if (!MayReplace(prompts, current, destination)) return false;
      result = file.Move(destination, naming::Replace::Yes);
    }
  } catch (const FileNotFound&) {
    Tell(prompts, U"Cannot move " + current + U" (it is gone or cannot be opened).\r\nNothing was moved.");
    return false;
  }
  switch (result.outcome) {
    // The entry takes the path the move reports, so later steps that read the list find the file
    // in its new place.
    case MoveResult::Outcome::Moved: m.TrackList().SetList(index, result.destination); return true;
    // Reached only when the second try reports it again; the user is not asked twice.
    case MoveResult::Outcome::TargetExists: return false;
    case MoveResult::Outcome::Failed: break;
  }
  Tell(prompts, U"Cannot move " + current + U" into " + destination + U" (" +
                    platform::FromUtf8(result.error.message()) + U").\r\nThe file stays where it is.");
  return false;
}

void MainWindowModel::ClickTo() {
  std::u32string folder = BrowseForFolder(services_.prompts, kDestinationTitle);
  // An empty result leaves the box as it was. The folder is not checked here but when a track is
  // moved.
  if (!folder.empty()) DestinationBox().SetText(std::move(folder));
}

}  // namespace quillmar::app
