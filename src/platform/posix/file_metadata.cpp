#include "platform/posix/file_metadata.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/unique_fd.h"

namespace quillmar::platform {

std::error_code CopyMetadata(int fromFd, const struct stat& st, int toFd, const char* fromPath, const char* toPath) {
  // The owner first: a change of owner clears the set-id bits and file capabilities.
  if (::fchown(toFd, st.st_uid, st.st_gid) != 0) {
    if (errno != EPERM) return LastError();
    if (::fchown(toFd, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) return LastError();
  }
  if (::fchmod(toFd, st.st_mode & 07777) != 0) return LastError();
  // The ACL carries the mode's bits again; where it cannot be kept the mode above stands.
  if (::perm_copy_fd(fromPath, fromFd, toPath, toFd, nullptr) != 0) {
    if (::fchmod(toFd, st.st_mode & 07777) != 0) return LastError();
  }
  // The attributes except the ACL's own (copied above) and those the
  // system's xattr.conf says never to copy; one the process may not write
  // (trusted.*, security.* for a user) or the file system cannot hold is
  // left behind, as mv leaves it.
  (void)::attr_copy_fd(fromPath, fromFd, toPath, toFd, nullptr, nullptr);
  return {};
}

std::error_code CopyTimes(int toFd, const struct stat& st, bool modification) {
  const struct timespec times[2] = {st.st_atim, modification ? st.st_mtim : timespec{0, UTIME_OMIT}};
  return ::futimens(toFd, times) == 0 ? std::error_code{} : LastError();
}

}  // namespace quillmar::platform
