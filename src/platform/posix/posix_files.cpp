#include "platform/posix/posix_files.h"

#include "platform/attributes.h"
#include "platform/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace quillmar::platform {
namespace {

std::error_code SyncFolderOf(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  if (folder.empty()) folder = ".";
  UniqueFd d(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d.ok()) return LastError();
  ::fsync(d.get());
  return {};
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

/// A copy in the making beside `to`: a file without a name where the file
/// system allows it, so that a copy cut short by a kill leaves nothing
/// behind; else a hidden name, a stale one of which is removed first.
class PartFile {
 public:
  explicit PartFile(const std::filesystem::path& to) : to_(to) {
    auto folder = to.parent_path();
    if (folder.empty()) folder = ".";
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    named_ = true;
    ::unlink(Name().c_str());  // a name only this code makes: a leftover of a copy that was stopped
    fd_ = ::open(Name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (named_ && !placed_) ::unlink(Name().c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  int fd() const { return fd_; }
  /// Gives the complete, synced copy its name `to`.
  std::error_code Place(bool replace) {
    if (!named_) {
      // An unnamed file gets its name by a link, which never replaces.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (!replace) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to_.c_str(), AT_SYMLINK_FOLLOW) != 0) return LastError();
        placed_ = true;
        return {};
      }
      named_ = true;
      ::unlink(Name().c_str());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, Name().c_str(), AT_SYMLINK_FOLLOW) != 0) return LastError();
    }
    const int r = replace ? ::rename(Name().c_str(), to_.c_str())
                          : ::renameat2(AT_FDCWD, Name().c_str(), AT_FDCWD, to_.c_str(), RENAME_NOREPLACE);
    if (r != 0) return LastError();
    placed_ = true;
    return {};
  }

 private:
  std::filesystem::path Name() const {
    std::string name(1, '.');
    name += to_.filename().string();
    name += ".quillmar-part";
    return to_.parent_path() / name;
  }

  std::filesystem::path to_;
  int fd_ = -1;
  bool named_ = false;
  bool placed_ = false;
};

/// Whether this process may unlink `path`: a writable folder, and in a
/// sticky one a file or folder of its own.
std::error_code CanRemove(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return LastError();
  struct stat dir {
  }, file{};
  if (::stat(folder.c_str(), &dir) != 0 || ::lstat(path.c_str(), &file) != 0) return LastError();
  const uid_t me = ::geteuid();
  if ((dir.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && dir.st_uid != me)
    return {EPERM, std::generic_category()};
  return {};
}

std::error_code CopyAcross(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) {
  // A source that cannot be removed afterwards would leave two files behind.
  if (auto ec = CanRemove(from)) return ec;
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.ok()) return LastError();
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return LastError();
  // The copy is renamed into place only when it is complete and synced.
  PartFile part(to);
  if (part.fd() < 0) return LastError();
  if (auto ec = CopyFd(in.get(), part.fd())) return ec;
  if (::fchmod(part.fd(), st.st_mode & 07777) != 0) return LastError();
  if (::fsync(part.fd()) != 0) return LastError();
  if (auto ec = part.Place(replace)) return ec;
  SyncFolderOf(to);
  if (::unlink(from.c_str()) != 0) {
    // The move did not happen: the copy goes again, the source stays.
    const auto ec = LastError();
    ::unlink(to.c_str());
    SyncFolderOf(to);
    return ec;
  }
  return {};
}

}  // namespace

std::error_code CopyFd(int in, int out) {
  bool plain = false;
  for (;;) {
    if (!plain) {
      ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return {};
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
        return LastError();
      plain = true;
    }
    char buf[1 << 16];
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) return {};
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      done += w;
    }
  }
}

void PosixFiles::Sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::uint32_t PosixFiles::GetAttributes(const std::filesystem::path& path, std::error_code& ec) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    ec = LastError();
    return 0;
  }
  ec.clear();
  return AttributesOf(st, path.native());
}

std::error_code PosixFiles::SetAttributes(const std::filesystem::path& path, std::uint32_t attributes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return LastError();
  mode_t mode = st.st_mode & 07777;
  mode_t want = (attributes & attr::ReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR)) : (mode | S_IWUSR);
  if (want == mode) return {};
  return ::chmod(path.c_str(), want) == 0 ? std::error_code{} : LastError();
}

std::error_code PosixFiles::RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return LastError();
  // A file system without the no-replace flag: test, then rename.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return {EEXIST, std::generic_category()};
  return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : LastError();
}

std::error_code PosixFiles::MoveFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) {
  if (replace) {
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    if (errno != EXDEV) return LastError();
  } else {
    auto ec = RenameNoReplace(from, to);
    if (ec != std::errc::cross_device_link) return ec;
  }
  return CopyAcross(from, to, replace);
}

std::vector<std::string> PosixFiles::ListMp3Files(const std::filesystem::path& folder, std::error_code& ec) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    ec = LastError();
    return names;
  }
  ec.clear();
  const int dfd = ::dirfd(dir);
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.' || name.size() < 4) continue;
    if (Lower(name.substr(name.size() - 4)) != ".mp3") continue;
    if (e->d_type != DT_REG) {
      struct stat st {};
      if (::fstatat(dfd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& n : names) keyed.emplace_back(Lower(n), std::move(n));
  std::sort(keyed.begin(), keyed.end());
  names.clear();
  for (auto& k : keyed) names.push_back(std::move(k.second));
  return names;
}

}  // namespace quillmar::platform
