#include "id3v2/put_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "id3v2/id3v2_write.h"
#include "platform/unique_fd.h"
#include "tag/tag_block.h"
#include "tag/tag_file.h"

namespace quillmar::id3v2 {
namespace {

using Outcome = PutBackResult::Outcome;
using platform::LastError;
using platform::UniqueFd;

/// Never through a link, and never waiting on a pipe that took the file's place.
int OpenForWriting(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool ReadAt(int fd, std::string& out, std::size_t n, std::int64_t offset) {
  out.assign(n, '\0');
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r =
        ::pread(fd, out.data() + done, n - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

/// Whether the regular file open on `fd`, `size` bytes long, ends in the 128 bytes `expected`.
bool EndsIn(int fd, std::uint64_t size, const std::string& expected) {
  if (size <= static_cast<std::uint64_t>(tag::kBlockSize)) return false;
  std::string end;
  return ReadAt(fd, end, tag::kBlockSize, static_cast<std::int64_t>(size) - tag::kBlockSize) && end == expected;
}

bool IsRiff(const std::filesystem::path& path) {
  std::error_code ec;
  const tag::TrackEnd end = tag::ReadTrackEnd(path, ec);
  return !ec && end.signature == "RIFF";
}

/// One positioned write: the file ends in the old block or in the new one.
/// `identity` becomes the file's identity after it.
std::error_code WriteEnd(UniqueFd& f, platform::FileIdentity& identity, const std::string& block) {
  const ssize_t w = ::pwrite(f.get(), block.data(), static_cast<std::size_t>(tag::kBlockSize),
                             static_cast<off_t>(identity.size) - tag::kBlockSize);
  if (w < 0) return LastError();
  if (w != tag::kBlockSize) return tag::TagFileError::ShortWrite;
  std::error_code ec;
  const platform::FileIdentity written = platform::FdIdentity(f.get(), ec);
  if (!ec) identity = written;
  return f.Close();
}

/// Whether the file open on `fd` begins with `expected` (anything, when it is empty).
bool BeginsWith(int fd, const std::string& expected) {
  std::string front;
  return expected.empty() || (ReadAt(fd, front, expected.size(), 0) && front == expected);
}

/// The old end, and the old ID3v2 tag in front when the Enter rewrote it.
std::error_code PutBackEnds(platform::Files& files, UniqueFd& f, const std::filesystem::path& at,
                            platform::FileIdentity& identity, const PutBackRequest& r) {
  if (r.id3v2Written.empty()) return WriteEnd(f, identity, r.previous);
  (void)f.Close();
  platform::FileIdentity after;
  if (auto failed = PutBackId3v2(files, at, identity, r.id3v2Written, r.id3v2Previous, r.written, r.previous, after))
    return failed;
  identity = after;
  return {};
}

}  // namespace

std::optional<platform::FileIdentity> IdentityAt(const std::filesystem::path& path) {
  std::error_code ec;
  const platform::FileIdentity identity = platform::PathIdentity(path, ec);
  if (ec) return std::nullopt;
  return identity;
}

PutBackResult PutBack(platform::Files& files, const PutBackRequest& r) {
  PutBackResult result;
  auto changed = [&] {
    result.outcome = Outcome::Changed;
    result.converted = !r.wasRiff && IsRiff(r.now);
    return result;
  };
  auto fail = [&](Outcome outcome, std::error_code ec = {}) {
    result.outcome = outcome;
    result.error = ec;
    return result;
  };
  if (r.written.size() != static_cast<std::size_t>(tag::kBlockSize) ||
      r.previous.size() != static_cast<std::size_t>(tag::kBlockSize))
    return changed();

  // Device and inode name the file; its size and change time tell that
  // nothing was done to it since (nor did a new file take a freed inode).
  if (IdentityAt(r.now) != r.identity) return changed();
  UniqueFd f(OpenForWriting(r.now));
  if (!f.ok()) {
    const std::error_code ec = LastError();
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::too_many_symbolic_link_levels) return changed();
    return fail(Outcome::Unwritable, ec);
  }
  std::error_code ec;
  platform::FileIdentity here = platform::FdIdentity(f.get(), ec);
  // Checked on the open file: what is written below is this file.
  if (ec || here != r.identity || !EndsIn(f.get(), here.size, r.written) || !BeginsWith(f.get(), r.id3v2Written))
    return changed();

  if (r.now == r.back) {
    result.identity = here;
    if (auto failed = PutBackEnds(files, f, r.now, result.identity, r)) return fail(Outcome::TagNotRestored, failed);
    result.outcome = Outcome::Done;
    return result;
  }

  struct stat there {};
  if (::lstat(r.back.c_str(), &there) == 0) return fail(Outcome::NameTaken);
  // A rename that never replaces, or across file systems a synced copy
  // placed without replacing and only then the original removed.
  if (auto failed = files.MoveFile(r.now, r.back, false)) {
    if (failed == std::errc::file_exists) return fail(Outcome::NameTaken);
    result.copyLeft = ::lstat(r.back.c_str(), &there) == 0;
    return fail(Outcome::MoveFailed, failed);
  }
  result.moved = true;
  (void)f.Close();

  // Across file systems this is a new file: opened and checked anew.
  UniqueFd g(OpenForWriting(r.back));
  if (!g.ok()) {
    const std::error_code failed = LastError();
    result.identity = IdentityAt(r.back).value_or(platform::FileIdentity{});
    return fail(Outcome::TagNotRestored, failed);
  }
  result.identity = platform::FdIdentity(g.get(), ec);
  if (ec) return fail(Outcome::TagNotRestored, ec);
  if (!EndsIn(g.get(), result.identity.size, r.written))
    return fail(Outcome::TagNotRestored, tag::TagFileError::NoTagBlock);
  if (!BeginsWith(g.get(), r.id3v2Written)) return fail(Outcome::TagNotRestored, tag::TagFileError::NoTagBlock);
  if (auto failed = PutBackEnds(files, g, r.back, result.identity, r)) return fail(Outcome::TagNotRestored, failed);
  result.outcome = Outcome::Done;
  return result;
}

}  // namespace quillmar::id3v2
