#include "tag/tag_file.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/attributes.h"
#include "platform/replace_file.h"
#include "tag/tag_block.h"

namespace quillmar::tag {
namespace {

using platform::LastError;

class TagFileCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "tag file"; }
  std::string message(int e) const override {
    switch (static_cast<TagFileError>(e)) {
      case TagFileError::NotRegularFile: return "it is not a regular file";
      case TagFileError::TooShort: return "it is 128 bytes long or shorter";
      case TagFileError::NoTagBlock: return "it does not end in a TAG block";
      case TagFileError::ShortWrite: return "the write was cut short";
    }
    return "unknown error";
  }
};

}  // namespace

bool ReadAt(int fd, std::string& out, std::size_t n, std::int64_t offset) {
  out.assign(n, '\0');
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, out.data() + done, n - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

const std::error_category& TagFileCategory() {
  static const TagFileCategoryImpl category;
  return category;
}

std::error_code make_error_code(TagFileError e) { return {static_cast<int>(e), TagFileCategory()}; }

TrackEnd ReadTrackEnd(const std::filesystem::path& path, std::error_code& ec) {
  TrackEnd end;
  // Opened without following a link first: a name that is no link (the
  // usual case) then needs no lstat, and one that is opens again through it.
  int fd = platform::OpenKeepingAccessTime(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) {
    end.loaded.throughLink = true;
    fd = platform::OpenKeepingAccessTime(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  platform::UniqueFd f(fd);
  if (!f.ok()) {
    ec = LastError();
    return end;
  }
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) {
    ec = LastError();
    return end;
  }
  if (!S_ISREG(st.st_mode)) {
    ec = TagFileError::NotRegularFile;
    return end;
  }
  end.length = st.st_size;
  end.loaded.identity = platform::StatIdentity(st);
  end.attributes = platform::AttributesOf(st, path.native());
  const std::size_t sig = static_cast<std::size_t>(std::min<std::int64_t>(4, end.length));
  if (sig > 0 && !ReadAt(f.get(), end.signature, sig, 0)) {
    ec = std::make_error_code(std::errc::io_error);
    return end;
  }
  if (end.length >= kBlockSize && !ReadAt(f.get(), end.block, kBlockSize, end.length - kBlockSize)) {
    ec = std::make_error_code(std::errc::io_error);
    end.block.clear();
    return end;
  }
  ec.clear();
  return end;
}

namespace {

/// The write of WriteBlockAtEnd and WriteBlockThrough into the open `f`:
/// still a regular file longer than a block whose last bytes begin with
/// "TAG", still `expected` when given, and still ending in `read` when that
/// is given; then one positioned write, so that the file holds the old block
/// or the new one.
std::error_code WriteOver(platform::UniqueFd& f, std::string_view block, std::string_view read, std::int64_t& length,
                          platform::LoadedFile* expected) {
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return TagFileError::NotRegularFile;
  length = st.st_size;
  if (length <= kBlockSize) return TagFileError::TooShort;
  // The bytes the write replaces: the whole block when they must be those
  // read (a write in the same clock tick leaves the change time as it was).
  std::string old;
  if (!ReadAt(f.get(), old, read.empty() ? 3 : kBlockSize, length - kBlockSize)) return LastError();
  if (!HasIdentifier(old)) return TagFileError::NoTagBlock;
  // The status read above is the open file's: nothing but a read came between.
  if (expected && platform::StatIdentity(st) != expected->identity) return platform::NotExpectedFile();
  if (!read.empty() && old != read) return platform::NotExpectedFile();
  ssize_t w = ::pwrite(f.get(), block.data(), static_cast<size_t>(kBlockSize), static_cast<off_t>(length - kBlockSize));
  if (w < 0) return LastError();
  if (w != kBlockSize) return TagFileError::ShortWrite;
  if (expected) {
    std::error_code ec;
    const auto after = platform::FdIdentity(f.get(), ec);
    if (!ec) expected->identity = after;
  }
  return f.Close();
}

}  // namespace

std::error_code WriteBlockAtEnd(const std::filesystem::path& path, std::string_view block, std::int64_t& length,
                                platform::LoadedFile* expected) {
  const int nofollow = expected && !expected->throughLink ? O_NOFOLLOW : 0;
  platform::UniqueFd f(platform::OpenKeepingAccessTime(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | nofollow));
  if (!f.ok()) return expected && errno == ELOOP ? platform::NotExpectedFile() : LastError();
  return WriteOver(f, block, {}, length, expected);
}

std::error_code WriteBlockThrough(platform::UniqueFd& open, std::string_view block, std::string_view read,
                                  std::int64_t& length, platform::LoadedFile& expected) {
  platform::UniqueFd f(std::move(open));
  // A file too short to have had a block read is told so by the write's checks.
  return WriteOver(f, block, read.size() == static_cast<std::size_t>(kBlockSize) ? read : std::string_view(), length,
                   &expected);
}

std::error_code AppendBlock(const std::filesystem::path& path, std::string_view block) {
  platform::UniqueFd f(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK));
  if (!f.ok()) return LastError();
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return TagFileError::NotRegularFile;
  ssize_t w = ::write(f.get(), block.data(), block.size());
  if (w < 0) return LastError();
  if (static_cast<std::size_t>(w) != block.size()) {
    // Leave the file as it was rather than with part of a block.
    if (::ftruncate(f.get(), st.st_size) != 0) return LastError();
    return TagFileError::ShortWrite;
  }
  return {};
}

}  // namespace quillmar::tag
