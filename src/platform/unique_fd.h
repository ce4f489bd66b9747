#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillmar::platform {

/// The error the last failed system call left in errno.
inline std::error_code LastError() { return {errno, std::generic_category()}; }

/// open(2) of a track whose tag is read: reading a tag is no use of the
/// music, so its access time stays as it was. Only the owner may ask that;
/// for anyone else the file is opened as usual.
inline int OpenKeepingAccessTime(const char* path, int flags) {
  const int fd = ::open(path, flags | O_NOATIME);
  if (fd >= 0 || errno != EPERM) return fd;
  return ::open(path, flags);
}

/// An open file descriptor, closed when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  /// Gives up ownership: the caller closes the descriptor.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  /// Closes now, reporting what close says (a delayed write error, say).
  std::error_code Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code{} : LastError();
  }

 private:
  int fd_;
};

}  // namespace quillmar::platform
