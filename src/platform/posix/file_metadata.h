#pragma once

#include <system_error>

struct stat;

namespace quillmar::platform {

/// Gives the new file open on `toFd` what the file open on `fromFd` (whose
/// status is `st`) has besides its bytes, as `cp -a` keeps it: owner and
/// group where permitted (the group alone where only that is), mode, the
/// POSIX ACL, and every extended attribute this process may write and the
/// new file's file system can hold. Only a mode that cannot be set is an
/// error; the paths name the files in nothing but diagnostics.
std::error_code CopyMetadata(int fromFd, const struct stat& st, int toFd, const char* fromPath, const char* toPath);

/// Gives the file open on `toFd` the access time of `st`, and its
/// modification time too when `modification` (else it keeps its own).
std::error_code CopyTimes(int toFd, const struct stat& st, bool modification);

}  // namespace quillmar::platform
