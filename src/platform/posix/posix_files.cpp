#include "platform/posix/posix_files.h"

#include "platform/attributes.h"
#include "platform/posix/file_metadata.h"
#include "platform/replace_file.h"
#include "platform/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace quillmar::platform {
namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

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
  // An append-only or immutable folder or file keeps its names, root's too.
  auto fixed = [](const std::filesystem::path& p) {
    UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    int flags = 0;
    return fd.ok() && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL));
  };
  if (fixed(folder) || fixed(path)) return {EPERM, std::generic_category()};
  return {};
}

constexpr std::string_view kMovePrefix = ".quillmar-move-";

/// A folder's descriptor and the last part of a path in it.
struct InFolder {
  explicit InFolder(const std::filesystem::path& path)
      : dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), name(path.filename().string()) {}
  static std::filesystem::path FolderOf(const std::filesystem::path& path) {
    auto folder = path.parent_path();
    return folder.empty() ? "." : folder;
  }
  UniqueFd dir;
  std::string name;
};

/// The copy in the making beside the destination: unnamed where the file
/// system allows it, so that a copy cut short by a kill leaves nothing
/// behind; else, and once complete, under a hidden name of its own, which
/// is removed again unless the copy was placed or must be kept.
class PartFile {
 public:
  explicit PartFile(int dir) : dir_(dir) {
    fd_ = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
      name_ = NewHiddenName(kMovePrefix);
      fd_ = ::openat(dir, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) name_.clear();
  }
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty() && !keep_) ::unlinkat(dir_, name_.c_str(), 0);
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  /// Gives an unnamed copy its hidden name.
  std::error_code Name() {
    if (!name_.empty()) return {};
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string name = NewHiddenName(kMovePrefix);
      if (::linkat(AT_FDCWD, self.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = std::move(name);
        return {};
      }
      if (errno != EEXIST) break;
    }
    return LastError();
  }
  /// The name now belongs to the destination (placed) or must stay (the
  /// source could not be put back).
  void Keep() { keep_ = true; }

 private:
  int dir_;
  int fd_ = -1;
  std::string name_;
  bool keep_ = false;
};

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/// A rename between names of one folder that never replaces; on a file
/// system without the flag, a test and then the rename.
int RenameNoReplaceIn(int dir, const char* from, const char* to) {
  if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat st {};
  if (::fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(dir, from, dir, to);
}

}  // namespace

std::error_code PosixFiles::CopyAcross(const std::filesystem::path& from, const std::filesystem::path& to,
                                       bool replace) {
  // A source that cannot be removed is refused before a byte is copied; the
  // rename below is what proves it.
  if (auto ec = CanRemove(from)) return ec;
  if (auto ec = BeforeMoveStep(MoveStep::OpenSource)) return ec;
  InFolder source(from), target(to);
  if (!source.dir.ok() || !target.dir.ok()) return LastError();
  struct stat named {};
  if (::fstatat(source.dir.get(), source.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  UniqueFd in(::openat(source.dir.get(), source.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!in.ok()) return LastError();
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return {EINVAL, std::generic_category()};
  // The name must still be the file opened (a link is moved as the file it names).
  if (!S_ISLNK(named.st_mode) && !SameInode(named, st)) return {ESTALE, std::generic_category()};

  if (auto ec = BeforeMoveStep(MoveStep::MakeCopy)) return ec;
  PartFile part(target.dir.get());
  if (part.fd() < 0) return LastError();
  if (auto ec = BeforeMoveStep(MoveStep::CopyBytes)) return ec;
  if (auto ec = CopyFd(in.get(), part.fd())) return ec;
  if (auto ec = BeforeMoveStep(MoveStep::CopyMetadata)) return ec;
  if (auto ec = CopyMetadata(in.get(), st, part.fd(), from.c_str(), to.c_str())) return ec;
  // The times last: every write above would change them.
  if (auto ec = CopyTimes(part.fd(), st, true)) return ec;
  if (auto ec = BeforeMoveStep(MoveStep::SyncCopy)) return ec;
  if (::fsync(part.fd()) != 0) return LastError();
  if (auto ec = BeforeMoveStep(MoveStep::NameCopy)) return ec;
  if (auto ec = part.Name()) return ec;
  // Some file systems cannot sync a folder; the copy itself is synced.
  (void)::fsync(target.dir.get());

  // The source goes to a hidden name beside it: a folder that refuses this
  // (append-only, sticky, read-only) would refuse the unlink too, and a
  // second mover finds no source and stops. Nothing was replaced yet.
  if (auto ec = BeforeMoveStep(MoveStep::SetAside)) return ec;
  std::string aside;
  for (int attempt = 0; attempt < 16 && aside.empty(); ++attempt) {
    std::string name = NewHiddenName(kMovePrefix);
    if (RenameNoReplaceIn(source.dir.get(), source.name.c_str(), name.c_str()) == 0) aside = std::move(name);
    else if (errno != EEXIST) return LastError();
  }
  if (aside.empty()) return {EEXIST, std::generic_category()};
  auto putBack = [&]() -> bool { return RenameNoReplaceIn(source.dir.get(), aside.c_str(), source.name.c_str()) == 0; };
  struct stat set {};
  if (::fstatat(source.dir.get(), aside.c_str(), &set, AT_SYMLINK_NOFOLLOW) != 0 || !SameInode(set, named)) {
    // Another file took the name since it was opened: it goes back untouched.
    if (!putBack()) part.Keep();
    return {ESTALE, std::generic_category()};
  }

  std::error_code placed = BeforeMoveStep(MoveStep::Place);
  if (!placed && (replace ? ::renameat(target.dir.get(), part.name().c_str(), target.dir.get(), target.name.c_str())
                          : RenameNoReplaceIn(target.dir.get(), part.name().c_str(), target.name.c_str())) != 0)
    placed = LastError();
  if (placed) {
    // The source comes back under its name; should even that fail, the
    // copy stays too, so that the track is whole under two hidden names.
    if (!putBack()) part.Keep();
    return placed;
  }
  part.Keep();
  (void)::fsync(target.dir.get());

  // The move is done; a hidden source that cannot be unlinked is a spare copy.
  if (BeforeMoveStep(MoveStep::RemoveSource)) return {};
  if (::unlinkat(source.dir.get(), aside.c_str(), 0) == 0) (void)::fsync(source.dir.get());
  return {};
}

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
