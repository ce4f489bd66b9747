/*
 * Renames each file of a run to a name built from its tag texts, a number and the texts given as
 * options. For each path the loop settles the number, loads the track, checks the name's parts and
 * plans the rename. A dry run prints the outcome of that plan; otherwise an undo step is opened
 * where needed and the rename is tried. A file that fails sets the status to 1 and the loop goes
 * on.
 */
#include <ostream>

#include "cli/commands.h"
#include "cli/track.h"
#include "cli/undo.h"
#include "naming/name_texts.h"
#include "naming/new_file_name.h"
#include "naming/rename_file.h"
#include "naming/track_number.h"
#include "platform/utf8.h"

namespace quillmar::cli {
namespace {

const char* PartName(naming::NamePart part) {
  switch (part) {
    case naming::NamePart::Title: return "title";
    case naming::NamePart::Artist: return "artist";
    case naming::NamePart::Album: return "album";
    case naming::NamePart::Prefix: return "number prefix";
    case naming::NamePart::Number: return "number";
    case naming::NamePart::Suffix: return "number suffix";
    case naming::NamePart::NameBox: return "name";
    case naming::NamePart::None: break;
  }
  return "";
}

// Returns a reference into `p`, so the result must not outlive the parts passed in.
const std::u32string& PartText(naming::NamePart part, const naming::NameParts& p) {
  switch (part) {
    case naming::NamePart::Title: return p.title;
    case naming::NamePart::Artist: return p.artist;
    case naming::NamePart::Album: return p.album;
    case naming::NamePart::Prefix: return p.prefix;
    case naming::NamePart::Number: return p.number;
    case naming::NamePart::Suffix: return p.suffix;
    default: return p.nameBox;
  }
}

/// `path` as the user wrote it, with its last part replaced by `name`.
std::string GivenWithName(const std::string& given, const std::u32string& name) {
  // The slash stays with the folder: "music/a.mp3" and "b.mp3" give "music/b.mp3", while a bare
  // "a.mp3" gives "b.mp3".
  const auto cut = given.rfind('/');
  return (cut == std::string::npos ? std::string() : given.substr(0, cut + 1)) + platform::ToUtf8(name);
}

}  // namespace

int Rename(Context& ctx, FileList& files, const RenameOptions& o) {
  const std::string kKeeps = "; the file keeps its name.";
  int status = 0;
  std::u32string number = o.number ? platform::FromUtf8(*o.number) : std::u32string();
  std::string given;
  for (std::size_t i = 0; files.Next(given); ++i) {
    // The number each file gets does not depend on how the others fared.
    if (!o.number) {
      number = naming::TrackNumberAt(static_cast<int>(i));
    } else if (o.startFrom && i > 0) {
      // Steps on from the previous file's number, so the first file gets the given one as it is.
      // When there is no next number, the current one is kept and used again. This works on the
      // loop's own copy, which the widening of the parts below does not touch.
      number = naming::NextTrackNumber(number).value_or(number);
    }
    auto track = LoadTrack(ctx, given);
    if (!track) {
      status = 1;
      continue;
    }
    // Option 5 is the one choice let through without a tag block.
    if (o.option != 5 && !track->hasTag) {
      ctx.Fail(given, "it has no tag block to take the name from" + kKeeps);
      status = 1;
      continue;
    }
    const std::u32string path = track->Path();
    naming::NameParts parts{track->texts.title,
                            track->texts.artist,
                            track->texts.album,
                            platform::FromUtf8(o.prefix),
                            number,
                            platform::FromUtf8(o.suffix),
                            o.name ? platform::FromUtf8(*o.name) : std::u32string()};
    // Must come before the check below, which judges the parts, and quotes them in its message, as
    // this step leaves them.
    if (o.fullWidth) parts = naming::WithFullWidthNames(o.option, std::move(parts));
    if (auto part = naming::FirstUnfitNamePart(o.option, parts); part != naming::NamePart::None) {
      ctx.Fail(given, "the " + std::string(PartName(part)) + " \"" + platform::ToUtf8(PartText(part, parts)) +
                          "\" holds a character that a file name may not hold (\\ / : , ; * ? \" < > |)" + kKeeps);
      status = 1;
      continue;
    }
    const std::u32string name = naming::NewFileName(o.option, parts);
    const naming::RenamePlan plan = naming::PlanRename(path, name);
    if (o.dryRun) {
      // Each `continue` in this switch goes on to the next path, so the line after it is printed
      // only for Unchanged and Free.
      switch (plan.kind) {
        case naming::RenamePlan::Kind::NotAName:
          ctx.Fail(given, "\"" + platform::ToUtf8(name) + "\" is not a file name" + kKeeps);
          status = 1;
          continue;
        // A name that cannot be looked up is reported as taken, as it always was.
        case naming::RenamePlan::Kind::Taken:
        case naming::RenamePlan::Kind::LookFailed:
          ctx.Fail(given, "a file named \"" + platform::ToUtf8(name) + "\" is already there" + kKeeps);
          status = 1;
          continue;
        case naming::RenamePlan::Kind::Unchanged:
        case naming::RenamePlan::Kind::Free: break;
      }
      ctx.out << given << " \u2192 " << GivenWithName(given, name) << '\n';
      continue;
    }
    // In the undo history before the rename; a name that stays needs no step.
    std::optional<RunStep> step;
    // A taken name, or one that could not be looked up, still opens a step, because the rename is
    // tried all the same and reports its own outcome.
    if (plan.kind != naming::RenamePlan::Kind::NotAName && plan.kind != naming::RenamePlan::Kind::Unchanged)
      step.emplace(ctx, track->file, track->End(), track->End().block, platform::ToUtf8(plan.target));
    const naming::RenameOutcome outcome = naming::RenameInFolder(ctx.files, path, name);
    switch (outcome.kind) {
      case naming::RenameOutcome::Kind::Renamed:
        // Records the target the rename reports, not the planned one the step was opened with.
        if (step) step->Done(platform::ToUtf8(outcome.target));
        break;
      case naming::RenameOutcome::Kind::NotAName:
        ctx.Fail(given, "\"" + platform::ToUtf8(name) + "\" is not a file name" + kKeeps);
        status = 1;
        break;
      case naming::RenameOutcome::Kind::Collision:
        ctx.Fail(given, "a file named \"" + platform::ToUtf8(name) + "\" is already there" + kKeeps);
        status = 1;
        break;
      case naming::RenameOutcome::Kind::Failed:
        ctx.Fail(given,
                 "cannot rename it to \"" + platform::ToUtf8(name) + "\" (" + outcome.error.message() + ")" + kKeeps);
        status = 1;
        break;
    }
  }
  return status;
}

}  // namespace quillmar::cli
