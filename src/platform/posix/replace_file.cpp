/*
 * Replaces a file by building a complete new one beside it and renaming that over the old name, so
 * a reader opening the name finds either the old content or the new. ReplaceFile drives it: it
 * opens folder and source, checks the identity, lets the caller's writer fill a NewFile, then
 * copies metadata, syncs, names, checks again and renames. NewFile owns the descriptor and hidden
 * name, so an early return cleans up by itself. CopyRange, WriteAt and ReadAt work at explicit
 * offsets and leave the descriptors' own positions alone.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>

#include "platform/posix/file_metadata.h"
#include "platform/unique_fd.h"

namespace quillmar::platform {
namespace {

constexpr std::string_view kNameLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kNameTail = 8;

}  // namespace

std::string NewHiddenName(std::string_view prefix) {
  unsigned char raw[kNameTail] = {};
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    // No randomness: the exclusive create still refuses a name that is taken.
    const auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::time(nullptr));
    // The shift grows to 21 bits at the last byte, within the width of the seed, so neighbouring
    // bytes overlap but differ in most cases.
    for (std::size_t i = 0; i < kNameTail; ++i) raw[i] = static_cast<unsigned char>(seed >> (i * 3));
  }
  std::string name(prefix);
  // The remainder picks one of 36 characters: byte 200 gives 200 % 36 = 20, the letter u.
  for (unsigned char c : raw) name += kNameLetters[c % kNameLetters.size()];
  return name;
}

namespace {

/// The new file beside the target: created unnamed or under a hidden name,
/// removed again unless it was renamed into place.
class NewFile {
 public:
  // Leaves either an open descriptor or an error. An unnamed file keeps name_ empty, which is how
  // Name() and the destructor tell the two kinds apart.
  NewFile(int folderFd, const std::filesystem::path& folder, const ReplaceOptions& options)
      : folderFd_(folderFd), folder_(folder), options_(options) {
    const bool allowUnnamed = options.allowUnnamed;
    if (allowUnnamed) {
      fd_ = ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      if (fd_ >= 0) return;
      // These errors can mean that unnamed files are not supported here, so a named one is tried;
      // others, such as a full disk, end the attempt.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT && errno != EINVAL) {
        error_ = LastError();
        return;
      }
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string name = NewHiddenName(kNewFilePrefix);
      if (options_.beforeNaming) {
        // The hook runs before the file exists, so a record made there covers a process killed
        // right after the create.
        if (auto ec = options_.beforeNaming(folder_ / name)) {
          error_ = ec;
          return;
        }
      }
      fd_ = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd_ >= 0) {
        name_ = std::move(name);
        return;
      }
      // Only a taken name is worth another draw; the loop gives up after 16.
      if (errno != EEXIST) break;
    }
    error_ = LastError();
  }
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    // A file that never got a name needs no unlink, since closing its last descriptor frees it.
    if (!name_.empty() && !placed_) ::unlinkat(folderFd_, name_.c_str(), 0);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_; }
  std::error_code error() const { return error_; }

  /// Gives an unnamed file its hidden name, so that it can be renamed.
  std::error_code Name() {
    if (!name_.empty()) return {};
    // linkat follows the /proc link to the open file itself and gives it a directory entry; like
    // O_EXCL it fails with EEXIST rather than replace one.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string name = NewHiddenName(kNewFilePrefix);
      if (options_.beforeNaming)
        if (auto ec = options_.beforeNaming(folder_ / name)) return ec;
      if (::linkat(AT_FDCWD, self.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = std::move(name);
        return {};
      }
      if (errno != EEXIST) break;
    }
    return LastError();
  }
  const std::string& name() const { return name_; }
  void Placed() { placed_ = true; }

 private:
  int folderFd_;
  std::filesystem::path folder_;
  // Held by reference, so the options must outlive this object.
  const ReplaceOptions& options_;
  int fd_ = -1;
  std::string name_;
  bool placed_ = false;
  std::error_code error_;
};

/// Identity of `name` in the folder, no link followed.
bool IsExpectedAt(int folderFd, const std::string& name, const FileIdentity& expected) {
  struct stat st {};
  if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  // The change time is one count of nanoseconds: 2 s and 5 ns become 2000000005. It reveals a
  // write in place that left inode and size as they were.
  const FileIdentity seen{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::uint64_t>(st.st_size),
                          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
  return seen == expected;
}

}  // namespace

bool IsReplaceLeftoverName(std::string_view name) {
  if (!name.starts_with(kNewFilePrefix) || name.size() != kNewFilePrefix.size() + kNameTail) return false;
  for (char c : name.substr(kNewFilePrefix.size()))
    if (kNameLetters.find(c) == std::string_view::npos) return false;
  return true;
}

std::error_code ReplaceFile(const std::filesystem::path& target, const FileIdentity& expected,
                            const ReplaceWriter& write, const ReplaceOptions& options) {
  auto folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return std::make_error_code(std::errc::invalid_argument);

  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return LastError();
  // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW turns a link into ELOOP.
  // Going through the folder's descriptor keeps later steps in this folder even if its path is
  // renamed.
  UniqueFd source(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!source.ok()) return errno == ELOOP ? NotExpectedFile() : LastError();
  struct stat original {};
  if (::fstat(source.get(), &original) != 0) return LastError();
  std::error_code ec;
  if (FdIdentity(source.get(), ec) != expected || ec) return NotExpectedFile();

  auto step = [&] {
    if (options.onStep) options.onStep();
  };
  NewFile fresh(dir.get(), folder, options);
  if (fresh.fd() < 0) return fresh.error();
  step();
  if (auto e = write(source.get(), fresh.fd())) return e;
  step();
  // What the old file had besides its bytes; a new content gets a new
  // modification time, as a write in place would.
  if (auto e = CopyMetadata(source.get(), original, fresh.fd(), target.c_str(), target.c_str())) return e;
  if (auto e = CopyTimes(fresh.fd(), original, false)) return e;
  step();
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fresh.fd()) != 0) return LastError();
  step();
  if (auto e = fresh.Name()) return e;
  step();

  if (options.beforeRename) options.beforeRename();
  // The name must still stand for the file that was read, as it was.
  if (!IsExpectedAt(dir.get(), name, expected)) return NotExpectedFile();
  if (FdIdentity(source.get(), ec) != expected || ec) return NotExpectedFile();
  if (::renameat(dir.get(), fresh.name().c_str(), dir.get(), name.c_str()) != 0) return LastError();
  // From here the hidden name is no longer ours, so the destructor must not unlink it.
  fresh.Placed();
  step();
  // The rename is done; a folder that cannot be synced changes nothing the user can act on.
  ::fsync(dir.get());
  step();
  // release() passes ownership, so the callback has to close the descriptor; otherwise UniqueFd
  // does so on return.
  if (options.takeOldFile) options.takeOldFile(source.release());
  return {};
}

std::error_code CopyRange(int srcFd, std::uint64_t srcOffset, std::uint64_t length, int dstFd,
                          std::uint64_t dstOffset) {
  auto in = static_cast<off_t>(srcOffset);
  auto out = static_cast<off_t>(dstOffset);
  std::uint64_t left = length;
  // Source and destination at different places within their pages (the
  // audio behind a RIFF header is 20 bytes off): no file system can share
  // blocks then, and the kernel's copy is slower than a large buffer's.
  constexpr std::uint64_t kPage = 4096;
  // Offsets 44 and 64 differ within the page, so a long copy goes straight to the buffer; 44 and
  // 4140 agree (4140 - 4096 = 44) and go to the kernel. Less than a page always tries the kernel
  // first.
  bool plain = srcOffset % kPage != dstOffset % kPage && length >= kPage;
  while (left > 0 && !plain) {
    const std::size_t chunk = left > (1u << 30) ? (1u << 30) : static_cast<std::size_t>(left);
    // The kernel advances both offsets by what it copied, so a fallback halfway resumes at the
    // right byte.
    const ssize_t n = ::copy_file_range(srcFd, &in, dstFd, &out, chunk, 0);
    if (n > 0) {
      left -= static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0) return std::make_error_code(std::errc::no_message_available);
    if (errno == EINTR) continue;
    // These errors can mean that the kernel cannot copy between these two files; anything else is
    // a real failure.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
      return LastError();
    plain = true;
  }
  if (left == 0) return {};
  // 1 MiB a step: a 64 KiB buffer is no faster than the kernel's copy.
  static constexpr std::size_t kBuffer = 1 << 20;
  const std::size_t size = left > kBuffer ? kBuffer : static_cast<std::size_t>(left);
  const std::unique_ptr<char[]> buffer(new char[size]);
  while (left > 0) {
    // With 2.5 MiB left the steps are 1, 1 and 0.5 MiB. A short read is fine, since the offsets
    // move by what arrived.
    const std::size_t want = left > size ? size : static_cast<std::size_t>(left);
    const ssize_t n = ::pread(srcFd, buffer.get(), want, in);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) return std::make_error_code(std::errc::no_message_available);
    if (auto ec = WriteAt(dstFd, static_cast<std::uint64_t>(out), std::string_view(buffer.get(), n))) return ec;
    in += n;
    out += n;
    left -= static_cast<std::uint64_t>(n);
  }
  return {};
}

// Takes ownership of the descriptor: the caller must not use or close it afterwards. If no thread
// can be started, the close happens here.
void CloseOffThread(int fd) {
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

std::error_code WriteAt(int fd, std::uint64_t offset, std::string_view bytes) {
  auto at = static_cast<off_t>(offset);
  while (!bytes.empty()) {
    // pwrite may take only part: if 6 of 10 bytes are written, the next turn writes the other 4 at
    // offset + 6.
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return {};
}

std::error_code ReadAt(int fd, std::uint64_t offset, std::size_t count, std::string& out) {
  out.assign(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, out.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) {
      // On an early end the output keeps just the bytes read: asking for 100 where 30 remain gives
      // 30 and the error.
      out.resize(done);
      return std::make_error_code(std::errc::no_message_available);
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace quillmar::platform
