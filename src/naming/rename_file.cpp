/*
 * Renames a file within its folder without replacing another. PlanRename only looks and reports,
 * while RenameInFolder acts, and both check the name and build the target the same way. The rename
 * itself decides whether the name is free, since a look beforehand could be out of date by then.
 */
#include "naming/rename_file.h"

#include "naming/new_file_name.h"
#include "naming/path_parts.h"
#include "platform/utf8.h"

namespace quillmar::naming {

bool IsOneName(std::u32string_view name) {
  return !name.empty() && name.find(kSeparator) == std::u32string_view::npos &&
         name.find(U'\0') == std::u32string_view::npos;
}

RenamePlan PlanRename(const std::u32string& current, const std::u32string& name) {
  RenamePlan plan;
  if (!IsOneName(name)) return plan;
  plan.target = InSameFolder(current, name);
  if (plan.target == current) {
    plan.kind = RenamePlan::Kind::Unchanged;
    return plan;
  }
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling one counts as taken.
  switch (std::filesystem::symlink_status(platform::ToPath(plan.target), ec).type()) {
    case std::filesystem::file_type::not_found: plan.kind = RenamePlan::Kind::Free; break;
    case std::filesystem::file_type::none:
      plan.kind = RenamePlan::Kind::LookFailed;
      plan.error = ec;
      break;
    default: plan.kind = RenamePlan::Kind::Taken; break;
  }
  return plan;
}

RenameOutcome RenameInFolder(platform::Files& files, const std::u32string& current, const std::u32string& name) {
  RenameOutcome out;
  if (!IsOneName(name)) {
    out.kind = RenameOutcome::Kind::NotAName;
    return out;
  }
  out.target = InSameFolder(current, name);
  // The file already bears this name, so success is reported without touching the disk.
  if (out.target == current) {
    out.kind = RenameOutcome::Kind::Renamed;
    return out;
  }
  const std::filesystem::path from = platform::ToPath(current);
  const std::filesystem::path to = platform::ToPath(out.target);
  // The rename never replaces: a taken name fails it at once, with nothing
  // changed, so it needs no look first. Another failure looks whether the
  // name is taken before it tries again.
  for (int attempt = 1;; ++attempt) {
    out.error = files.RenameNoReplace(from, to);
    if (!out.error) {
      out.kind = RenameOutcome::Kind::Renamed;
      return out;
    }
    // Only the first failure is followed by a look; later tries rely on file_exists alone.
    if (out.error == std::errc::file_exists ||
        (attempt == 1 && PlanRename(current, name).kind == RenamePlan::Kind::Taken)) {
      out.kind = RenameOutcome::Kind::Collision;
      // The look may have found the collision after a different error, and error is kept for
      // Failed.
      out.error.clear();
      return out;
    }
    // Leaving before the pause means 20 tries have 19 pauses between them, 1.9 seconds in all.
    if (attempt == kRenameTries) break;
    files.Sleep(kRenamePause);
  }
  out.kind = RenameOutcome::Kind::Failed;
  return out;
}

}  // namespace quillmar::naming
