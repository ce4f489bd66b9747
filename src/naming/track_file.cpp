/*
 * Works on one track file, named by fileName_: tests that it can be opened, reads and changes its
 * attribute bits, and moves it to another folder. The attribute methods and Move first call
 * Enabled and throw FileNotFound when it says no. Later failures of a move or an attribute write
 * come back as results instead.
 */
#include "naming/track_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "naming/path_parts.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"

namespace quillmar::naming {
namespace {

/// Whether anything, a dangling link included, stands at `path`.
bool SomethingAt(const std::filesystem::path& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

}  // namespace

FileNotFound::FileNotFound(std::u32string path)
    : std::runtime_error("file not found (error 53)"), path_(std::move(path)) {}

TrackFile::TrackFile(platform::Files& files) : files_(files) {}

std::filesystem::path TrackFile::Path() const { return platform::ToPath(fileName_); }

// The destination must not be empty, because back() needs a character; Move rules that out before
// calling.
std::u32string TrackFile::TargetIn(const std::u32string& destination) const {
  std::u32string target = destination;
  if (target.back() != kSeparator) target.push_back(kSeparator);
  return target + FileNamePart(fileName_);
}

bool TrackFile::Enabled() const {
  // A NUL would cut the name short on its way to the system.
  if (fileName_.empty() || fileName_.find(U'\0') != std::u32string::npos) return false;
  // Non-blocking, so that a pipe in the file's place cannot hang the window.
  const int fd = ::open(Path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  // Asking the open descriptor rather than the path tests the very file that was opened. Folders,
  // pipes and devices do not count as enabled.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

bool TrackFile::GetAttrBit(std::uint32_t mask) const {
  if (!Enabled()) throw FileNotFound(fileName_);
  std::error_code ec;
  const std::uint32_t attributes = files_.GetAttributes(Path(), ec);
  // An attribute read that fails is reported as a missing file too, so callers have one exception
  // to handle.
  if (ec) throw FileNotFound(fileName_);
  return (attributes & mask) != 0;
}

std::error_code TrackFile::SetAttrBit(std::uint32_t mask, bool value) {
  if (!Enabled()) throw FileNotFound(fileName_);
  std::error_code ec;
  const std::uint32_t attributes = files_.GetAttributes(Path(), ec);
  if (ec) throw FileNotFound(fileName_);
  const std::uint32_t wanted = value ? (attributes | mask) : (attributes & ~mask);
  // Nothing is written when the bits already stand as wanted, even for bits that could not be
  // changed.
  if (wanted == attributes) return {};
  // The exclusive or leaves just the bits that would change. If one besides ReadOnly is among
  // them, the whole request is refused and nothing is written.
  if ((wanted ^ attributes) & ~platform::attr::ReadOnly)
    return std::make_error_code(std::errc::operation_not_supported);
  return files_.SetAttributes(Path(), wanted);
}

bool TrackFile::ReadOnly() const { return GetAttrBit(platform::attr::ReadOnly); }
std::error_code TrackFile::SetReadOnly(bool value) { return SetAttrBit(platform::attr::ReadOnly, value); }

MoveResult TrackFile::Move(const std::u32string& destination, Replace replace) {
  if (!Enabled()) throw FileNotFound(fileName_);
  MoveResult result;
  // An empty destination would put the file into the root folder.
  if (destination.empty() || destination.find(U'\0') != std::u32string::npos) {
    result.error = std::make_error_code(std::errc::invalid_argument);
    return result;
  }
  const std::u32string target = TargetIn(destination);
  const std::filesystem::path from = Path();
  const std::filesystem::path to = platform::ToPath(target);

  bool replacing = false;
  struct stat there {};
  if (SomethingAt(to, there)) {
    struct stat here {};
    // Device and inode together identify a file, so the track is recognised even when the folder
    // is spelled differently, as "/music/." for "/music".
    if (!S_ISLNK(there.st_mode) && ::stat(from.c_str(), &here) == 0 && here.st_dev == there.st_dev &&
        here.st_ino == there.st_ino) {
      // Already in the destination: nothing to move.
      result.outcome = MoveResult::Outcome::Moved;
      result.destination = target;
      return result;
    }
    // A folder bearing the track's name is refused even with Replace::Yes.
    if (S_ISDIR(there.st_mode)) {
      result.error = std::make_error_code(std::errc::is_a_directory);
      return result;
    }
    if (replace != Replace::Yes) {
      result.outcome = MoveResult::Outcome::TargetExists;
      // The error stays empty here: this outcome asks for a decision, and Move can be called again
      // with Replace::Yes.
      return result;
    }
    replacing = true;
  }
  if (auto ec = files_.MoveFile(from, to, replacing)) {
    result.error = ec;
    return result;
  }
  result.outcome = MoveResult::Outcome::Moved;
  // fileName_ keeps the old path; the new one is handed back here.
  result.destination = target;
  return result;
}

}  // namespace quillmar::naming
