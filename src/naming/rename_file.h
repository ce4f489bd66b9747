#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files.h"

namespace quillmar::naming {

inline constexpr int kRenameTries = 20;
inline constexpr std::chrono::milliseconds kRenamePause{100};

/// What became of renaming a track within its folder.
struct RenameOutcome {
  enum class Kind {
    Renamed,    // the file now bears the new name (or already bore it)
    NotAName,   // the name is empty or would not stay one name in the folder
    Collision,  // another file bears the name; nothing changed
    Failed,     // the file system kept refusing; nothing changed
  } kind = Kind::Failed;
  std::u32string target;  // the new full path
  std::error_code error;  // Failed
};

/// Whatever a box let through, a new name must stay one name in its folder:
/// not empty, no separator (it would move the file elsewhere), no NUL (it
/// would cut the name short).
bool IsOneName(std::u32string_view name);

/// Where renaming `current` to `name` in its folder leads, before anything
/// changes.
struct RenamePlan {
  enum class Kind {
    NotAName,    // as RenameOutcome
    Unchanged,   // the file already bears the name
    Taken,       // something, a dangling link too, bears the name
    Free,        // nothing bears the name
    LookFailed,  // the name could not be looked up; the rename would say why
  } kind = Kind::NotAName;
  std::u32string target;  // the new full path, unless NotAName
  std::error_code error;  // LookFailed
};

/// Whether the new name is taken: the dry run shows it, the rename starts from it.
RenamePlan PlanRename(const std::u32string& current, const std::u32string& name);

/// Renames the file at `current` to `name` in the same folder, never
/// replacing another file; a failing rename is tried again after a pause,
/// up to kRenameTries times.
RenameOutcome RenameInFolder(platform::Files& files, const std::u32string& current, const std::u32string& name);

}  // namespace quillmar::naming
