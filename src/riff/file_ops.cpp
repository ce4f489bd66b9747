/*
 * Restores a converted track to its old length and last block, reads byte ranges of a file, and
 * queries, unlinks and syncs names. RestoreOriginal and ReadBytes open first and then run
 * RegularOrError on the descriptor, so the file that was checked is the file that is read or
 * written. The queries by name use lstat, so a link counts as itself and not as its target.
 */
#include "riff/file_ops.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillmar::riff {
namespace {

using platform::LastError;

std::error_code WriteAll(int fd, std::string_view bytes, std::int64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return LastError();
    // A write of nothing becomes an error here; retrying it could keep the loop going forever.
    if (w == 0) return std::make_error_code(std::errc::io_error);
    done += static_cast<std::size_t>(w);
  }
  return {};
}

std::error_code RegularOrError(int fd, struct stat& st) {
  if (::fstat(fd, &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  return {};
}

}  // namespace

std::error_code RestoreOriginal(const std::filesystem::path& path, std::int64_t length, std::string_view block) {
  platform::UniqueFd f(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!f.ok()) return LastError();
  struct stat st {};
  if (auto ec = RegularOrError(f.get(), st)) return ec;
  // With length 1000 and a block of 128, audio is 872. A file of 1300 bytes is cut to 1000; one of
  // 900 is extended, and the added zeros at 900 to 999 lie inside the range the block then
  // overwrites. Below 872 the extension would leave zeros in the audio, hence the refusal.
  const std::int64_t audio = length - static_cast<std::int64_t>(block.size());
  if (st.st_size < audio) return std::make_error_code(std::errc::io_error);  // the audio is not all there
  if (st.st_size != length && ::ftruncate(f.get(), static_cast<off_t>(length)) != 0) return LastError();
  if (auto ec = WriteAll(f.get(), block, audio)) return ec;
  if (::fsync(f.get()) != 0) return LastError();
  return f.Close();
}

std::string ReadBytes(const std::filesystem::path& path, std::int64_t offset, std::size_t count, std::error_code& ec) {
  ec.clear();
  std::string out;
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, so that RegularOrError gets
  // to reject it.
  platform::UniqueFd f(platform::OpenKeepingAccessTime(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!f.ok()) {
    ec = LastError();
    return out;
  }
  struct stat st {};
  if ((ec = RegularOrError(f.get(), st))) return out;
  out.resize(count);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t r =
        ::pread(f.get(), out.data() + done, count - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ec = LastError();
      return {};
    }
    // End of file is no error: the result is just shorter than `count` with `ec` clear, so a
    // caller that needs every byte must check the size.
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  out.resize(done);
  return out;
}

std::int64_t RegularFileLength(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool Exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::error_code Remove(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return LastError();
}

void SyncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder.
  platform::UniqueFd d(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.ok()) ::fsync(d.get());
}

}  // namespace quillmar::riff
