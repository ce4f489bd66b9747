/*
 * Reads a file's status by path or by descriptor and turns it into an identity, for regular files
 * only. Both entries end in Checked, so they refuse the same kinds with the same errors, and a
 * failure returns an all-zero identity beside the error.
 */
#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/unique_fd.h"

namespace quillmar::platform {
namespace {

FileIdentity FromStat(const struct stat& st) {
  // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

FileIdentity Checked(const struct stat& st, std::error_code& ec) {
  if (S_ISLNK(st.st_mode)) {
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
  }
  if (S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  // Cleared on success, so a caller may reuse an ec that holds an earlier error.
  ec.clear();
  return FromStat(st);
}

}  // namespace

FileIdentity PathIdentity(const std::filesystem::path& path, std::error_code& ec) {
  struct stat st {};
  // lstat reports a final link itself, which lets Checked refuse it.
  if (::lstat(path.c_str(), &st) != 0) {
    ec = LastError();
    return {};
  }
  return Checked(st, ec);
}

FileIdentity FdIdentity(int fd, std::error_code& ec) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ec = LastError();
    return {};
  }
  return Checked(st, ec);
}

}  // namespace quillmar::platform
