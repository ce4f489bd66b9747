#include "platform/posix/file_metadata.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/unique_fd.h"

namespace quillmar::platform {
namespace {

/// libacl's and libattr's copies, loaded at the first copy: most runs copy
/// no file, and two more libraries at start-up cost every run of the
/// command line about a tenth of a one-file `set`. Debian's coreutils need
/// both, so they are there; where one is not, its part is not copied.
struct CopyFunctions {
  decltype(&::perm_copy_fd) permissions = nullptr;
  decltype(&::attr_copy_fd) attributes = nullptr;
};

template <typename Function>
Function Load(const char* library, const char* name) {
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle ? reinterpret_cast<Function>(::dlsym(handle, name)) : nullptr;
}

const CopyFunctions& Copies() {
  static const CopyFunctions copies{Load<decltype(&::perm_copy_fd)>("libacl.so.1", "perm_copy_fd"),
                                    Load<decltype(&::attr_copy_fd)>("libattr.so.1", "attr_copy_fd")};
  return copies;
}

}  // namespace

std::error_code CopyMetadata(int fromFd, const struct stat& st, int toFd, const char* fromPath, const char* toPath) {
  // The owner first: a change of owner clears the set-id bits and file capabilities.
  if (::fchown(toFd, st.st_uid, st.st_gid) != 0) {
    if (errno != EPERM) return LastError();
    if (::fchown(toFd, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) return LastError();
  }
  if (::fchmod(toFd, st.st_mode & 07777) != 0) return LastError();
  // The ACL carries the mode's bits again; where it cannot be kept the mode above stands.
  const CopyFunctions& copies = Copies();
  if (!copies.permissions || copies.permissions(fromPath, fromFd, toPath, toFd, nullptr) != 0) {
    if (::fchmod(toFd, st.st_mode & 07777) != 0) return LastError();
  }
  // The attributes except the ACL's own (copied above) and those the
  // system's xattr.conf says never to copy; one the process may not write
  // (trusted.*, security.* for a user) or the file system cannot hold is
  // left behind, as mv leaves it.
  if (copies.attributes) (void)copies.attributes(fromPath, fromFd, toPath, toFd, nullptr, nullptr);
  return {};
}

std::error_code CopyTimes(int toFd, const struct stat& st, bool modification) {
  const struct timespec times[2] = {st.st_atim, modification ? st.st_mtim : timespec{0, UTIME_OMIT}};
  return ::futimens(toFd, times) == 0 ? std::error_code{} : LastError();
}

}  // namespace quillmar::platform
