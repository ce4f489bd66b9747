#include "tag/put_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"
#include "tag/tag_block.h"
#include "tag/tag_file.h"

namespace quillmar::tag {
namespace {

using Outcome = PutBackResult::Outcome;
using platform::LastError;
using platform::UniqueFd;

FileId IdOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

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

/// Whether the regular file open on `fd` ends in the 128 bytes `expected`.
bool EndsIn(int fd, const struct stat& st, const std::string& expected) {
  if (!S_ISREG(st.st_mode) || st.st_size <= kBlockSize) return false;
  std::string end;
  return ReadAt(fd, end, kBlockSize, st.st_size - kBlockSize) && end == expected;
}

bool IsRiff(const std::filesystem::path& path) {
  std::error_code ec;
  const TrackEnd end = ReadTrackEnd(path, ec);
  return !ec && end.signature == "RIFF";
}

/// One positioned write: the file ends in the old block or in the new one.
std::error_code WriteEnd(UniqueFd& f, const struct stat& st, const std::string& block) {
  const ssize_t w = ::pwrite(f.get(), block.data(), static_cast<std::size_t>(kBlockSize),
                             static_cast<off_t>(st.st_size - kBlockSize));
  if (w < 0) return LastError();
  if (w != kBlockSize) return TagFileError::ShortWrite;
  return f.Close();
}

}  // namespace

std::optional<FileId> IdentityAt(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return IdOf(st);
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
  if (r.written.size() != static_cast<std::size_t>(kBlockSize) ||
      r.previous.size() != static_cast<std::size_t>(kBlockSize))
    return changed();

  if (IdentityAt(r.now) != r.identity) return changed();
  UniqueFd f(OpenForWriting(r.now));
  if (!f.ok()) {
    const std::error_code ec = LastError();
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::too_many_symbolic_link_levels)
      return changed();
    return fail(Outcome::Unwritable, ec);
  }
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) return fail(Outcome::Unwritable, LastError());
  // Checked on the open file: what is written below is this file.
  if (IdOf(st) != r.identity || !EndsIn(f.get(), st, r.written)) return changed();

  if (r.now == r.back) {
    result.identity = IdOf(st);
    if (auto ec = WriteEnd(f, st, r.previous)) return fail(Outcome::TagNotRestored, ec);
    result.outcome = Outcome::Done;
    return result;
  }

  struct stat there {};
  if (::lstat(r.back.c_str(), &there) == 0) return fail(Outcome::NameTaken);
  // A rename that never replaces, or across file systems a synced copy
  // placed without replacing and only then the original removed.
  if (auto ec = files.MoveFile(r.now, r.back, false)) {
    if (ec == std::errc::file_exists) return fail(Outcome::NameTaken);
    result.copyLeft = ::lstat(r.back.c_str(), &there) == 0;
    return fail(Outcome::MoveFailed, ec);
  }
  result.moved = true;
  f.Close();

  // Across file systems this is a new file: opened and checked anew.
  UniqueFd g(OpenForWriting(r.back));
  if (!g.ok()) {
    const std::error_code ec = LastError();
    result.identity = IdentityAt(r.back).value_or(FileId{});
    return fail(Outcome::TagNotRestored, ec);
  }
  if (::fstat(g.get(), &st) != 0) return fail(Outcome::TagNotRestored, LastError());
  result.identity = IdOf(st);
  if (!EndsIn(g.get(), st, r.written)) return fail(Outcome::TagNotRestored, TagFileError::NoTagBlock);
  if (auto ec = WriteEnd(g, st, r.previous)) return fail(Outcome::TagNotRestored, ec);
  result.outcome = Outcome::Done;
  return result;
}

}  // namespace quillmar::tag
