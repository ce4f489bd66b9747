#include "naming/rename_file.h"

#include "naming/new_file_name.h"
#include "naming/path_parts.h"
#include "platform/utf8.h"

namespace quillmar::naming {

bool IsOneName(std::u32string_view name) {
  return !name.empty() && name.find(kSeparator) == std::u32string_view::npos &&
         name.find(U'\0') == std::u32string_view::npos;
}

RenameOutcome RenameInFolder(platform::Files& files, const std::u32string& current, const std::u32string& name) {
  RenameOutcome out;
  if (!IsOneName(name)) {
    out.kind = RenameOutcome::Kind::NotAName;
    return out;
  }
  out.target = InSameFolder(current, name);
  if (out.target == current) {
    out.kind = RenameOutcome::Kind::Renamed;
    return out;
  }
  const std::filesystem::path from = platform::ToPath(current);
  const std::filesystem::path to = platform::ToPath(out.target);
  // The rename that never replaces is the collision test as well: a name
  // that is taken fails it at once, with nothing changed.
  for (int attempt = 1;; ++attempt) {
    out.error = files.RenameNoReplace(from, to);
    if (!out.error) {
      out.kind = RenameOutcome::Kind::Renamed;
      return out;
    }
    if (out.error == std::errc::file_exists) {
      out.kind = RenameOutcome::Kind::Collision;
      return out;
    }
    if (attempt == kRenameTries) break;
    files.Sleep(kRenamePause);
  }
  out.kind = RenameOutcome::Kind::Failed;
  return out;
}

}  // namespace quillmar::naming
