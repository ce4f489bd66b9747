/*
 * Keeps one descriptor from the first read of a track to the write of its tag block, so a rename
 * in between cannot redirect the write. The constructor opens the file, refuses what is not
 * regular and fills `end_`; both write methods take their offset from the length stored there, not
 * from a new look. A successful write closes the descriptor, so an object serves for one write.
 */
#include "tag/open_track.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/attributes.h"
#include "platform/file_identity.h"
#include "platform/unique_fd.h"
#include "tag/tag_block.h"

namespace quillmar::tag {
namespace {

using platform::LastError;

}  // namespace

OpenTrack::OpenTrack(const std::string& path, bool forWriting, bool signature, std::error_code& ec) {
  // Non-blocking, so that a pipe in the track's place cannot hang the program.
  constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  fd_ = forWriting ? platform::OpenKeepingAccessTime(path.c_str(), O_RDWR | kFlags) : -1;
  // Taken before the read-only fallback below, which leaves it false; both write methods then
  // refuse.
  writable_ = fd_ >= 0;
  // A file that may not be written is still read, for the caller to say so.
  if (fd_ < 0 && forWriting && errno != EACCES && errno != EPERM && errno != EROFS && errno != EISDIR &&
      errno != ETXTBSY) {
    ec = LastError();
    return;
  }
  if (fd_ < 0) fd_ = platform::OpenKeepingAccessTime(path.c_str(), O_RDONLY | kFlags);
  if (fd_ < 0) {
    ec = LastError();
    return;
  }
  // Resetting `fd_` marks the track closed and keeps the destructor from closing the same number
  // twice.
  auto fail = [&](std::error_code why) {
    ::close(fd_);
    fd_ = -1;
    ec = why;
  };
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    fail(LastError());
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    fail(TagFileError::NotRegularFile);
    return;
  }
  attributes_ = platform::AttributesOf(st, path);
  end_.loaded.identity = platform::StatIdentity(st);
  // Whether the path was a link matters only to whoever opens it again.
  if (!forWriting) {
    struct stat ls {};
    end_.loaded.throughLink = ::lstat(path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode);
  }
  end_.length = st.st_size;
  // A file shorter than four bytes gives a shorter signature: 3 bytes yield 3, and an empty file
  // is not read.
  const std::size_t sig = static_cast<std::size_t>(std::min<std::int64_t>(4, end_.length));
  if (signature && sig > 0 && !ReadAt(fd_, end_.signature, sig, 0)) {
    fail(std::make_error_code(std::errc::io_error));
    return;
  }
  // Below 128 bytes the block stays empty without an error. A file of 1000 bytes is read from
  // offset 872.
  if (end_.length >= kBlockSize && !ReadAt(fd_, end_.block, kBlockSize, end_.length - kBlockSize)) {
    end_.block.clear();
    fail(std::make_error_code(std::errc::io_error));
    return;
  }
  ec.clear();
}

OpenTrack::~OpenTrack() {
  if (fd_ >= 0) ::close(fd_);
}

OpenTrack::OpenTrack(OpenTrack&& other) noexcept
    : fd_(other.fd_), end_(std::move(other.end_)), attributes_(other.attributes_), writable_(other.writable_) {
  // The source gives up the descriptor, so that only one destructor closes it.
  other.fd_ = -1;
}

std::error_code OpenTrack::Close() {
  const int fd = fd_;
  // Cleared before the call, so even a failing close is not tried again by the destructor.
  fd_ = -1;
  return ::close(fd) == 0 ? std::error_code{} : LastError();
}

std::error_code OpenTrack::WriteBlock(std::string_view block) {
  if (fd_ < 0 || !writable_) return std::make_error_code(std::errc::bad_file_descriptor);
  // A file of exactly 128 bytes is refused too, since it would be all tag and no audio. `block`
  // must hold at least 128 bytes, as the write takes that many whatever its size.
  if (end_.length <= kBlockSize) return TagFileError::TooShort;
  if (!HasIdentifier(end_.block)) return TagFileError::NoTagBlock;
  ssize_t w =
      ::pwrite(fd_, block.data(), static_cast<size_t>(kBlockSize), static_cast<off_t>(end_.length - kBlockSize));
  if (w < 0) return LastError();
  if (w != kBlockSize) return TagFileError::ShortWrite;
  std::error_code ec;
  // Must come before Close, which gives up the descriptor this looks through.
  written_ = platform::FdIdentity(fd_, ec);
  return Close();
}

std::error_code OpenTrack::AppendBlock(std::string_view block) {
  if (fd_ < 0 || !writable_) return std::make_error_code(std::errc::bad_file_descriptor);
  ssize_t w = ::pwrite(fd_, block.data(), block.size(), static_cast<off_t>(end_.length));
  if (w < 0) return LastError();
  if (static_cast<std::size_t>(w) != block.size()) {
    // Leave the file as it was rather than with part of a block.
    if (::ftruncate(fd_, end_.length) != 0) return LastError();
    return TagFileError::ShortWrite;
  }
  return Close();
}

}  // namespace quillmar::tag
