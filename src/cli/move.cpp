/*
 * Moves each file of a run into one folder and records the move for undo. For each track the
 * folder is checked, or created when that is allowed, then an undo step is opened, the move is
 * tried, and the step is completed once the file sits at another path.
 */
#include "cli/cli_prompts.h"
#include "cli/commands.h"
#include "cli/track.h"
#include "cli/undo.h"
#include "naming/ensure_folder.h"
#include "naming/track_file.h"
#include "platform/utf8.h"

namespace quillmar::cli {

int Move(Context& ctx, FileList& files, const MoveOptions& o) {
  const std::string kStays = "; the file stays where it is.";
  // The undo step's target is joined from this: "/music" and a track a.mp3 give "/music/a.mp3",
  // and "/music/" gets no second slash.
  const std::u32string destination = platform::FromUtf8(o.to);
  return ForEachTrack(ctx, files, Use::Other, [&](const std::string& given, Track& track) {
    const naming::FolderCheck check = naming::CheckFolder(destination);
    // Holds the error of the check or, for a missing folder, that of creating it; either one ends
    // this track before an undo step is opened.
    std::error_code notMade = check.error;
    if (check.state == naming::FolderCheck::State::Missing) {
      if (!o.create) {
        ctx.Fail(given, "the folder " + o.to + " does not exist (--create creates it)" + kStays);
        return false;
      }
      notMade = naming::CreateFolder(destination);
    }
    if (notMade) {
      ctx.Fail(given, OneLine(naming::CannotCreateFolderText(destination, notMade)));
      return false;
    }
    naming::TrackFile file(ctx.files);
    file.SetFileName(track.Path());
    naming::MoveResult result;
    // In the undo history before the move.
    RunStep step(ctx, track.file, track.End(), track.End().block,
                 platform::ToUtf8(destination + (destination.back() == U'/' ? U"" : U"/") +
                                  platform::FromUtf8(std::filesystem::path(track.file).filename().string())));
    // Each failure from here on returns without calling Done on the step.
    try {
      result = file.Move(destination, o.replace ? naming::Replace::Yes : naming::Replace::No);
    } catch (const naming::FileNotFound&) {
      ctx.Fail(given, "cannot open it" + kStays);
      return false;
    }
    switch (result.outcome) {
      case naming::MoveResult::Outcome::Moved:
        // Already there: nothing moved, nothing to undo.
        if (result.destination != track.Path()) step.Done(platform::ToUtf8(result.destination));
        break;
      case naming::MoveResult::Outcome::TargetExists:
        ctx.Fail(given, "a file of that name is already in " + o.to + " (--replace replaces it)" + kStays);
        return false;
      case naming::MoveResult::Outcome::Failed:
        ctx.Fail(given, "cannot move it into " + o.to + " (" + result.error.message() + ")" + kStays);
        return false;
    }
    return true;
  });
}

}  // namespace quillmar::cli
