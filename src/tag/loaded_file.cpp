/*
 * Compares the file a path names now with the identity recorded at load, so that a write does not
 * land on a different file. CurrentIdentity looks by name, following a final link when the record
 * says one was followed at load; the write variant prefers to look through the descriptor it will
 * hand on. An empty error code means no objection was found, not that the file was seen.
 */
#include "tag/loaded_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/replace_file.h"
#include "platform/unique_fd.h"

namespace quillmar::tag {

std::u32string ChangedOnDiskMessage(const std::u32string& path) {
  return path + U" changed on disk since it was loaded.\r\nThe file was not changed.";
}

platform::FileIdentity CurrentIdentity(const std::filesystem::path& path, bool throughLink, std::error_code& ec) {
  if (!throughLink) return platform::PathIdentity(path, ec);
  // O_NONBLOCK keeps this open from waiting if the link now leads to a pipe.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.ok()) {
    ec = platform::LastError();
    return {};
  }
  return platform::FdIdentity(fd.get(), ec);
}

std::error_code CheckStillLoaded(const std::filesystem::path& path, const std::optional<platform::LoadedFile>& loaded,
                                 platform::FileIdentity* now) {
  if (now) *now = {};
  if (!loaded) return platform::NotExpectedFile();
  std::error_code ec;
  const auto seen = CurrentIdentity(path, loaded->throughLink, ec);
  // Gone or a folder: the write's own checks name that.
  if (ec == std::errc::too_many_symbolic_link_levels) return platform::NotExpectedFile();
  if (ec) return {};
  // Stored before the comparison, so the caller gets the identity of a mismatching file too.
  if (now) *now = seen;
  if (!platform::SameFile(seen, loaded->identity)) return platform::NotExpectedFile();
  return {};
}

std::error_code CheckStillLoadedForWrite(const std::filesystem::path& path,
                                         const std::optional<platform::LoadedFile>& loaded, platform::FileIdentity& now,
                                         platform::UniqueFd& open) {
  now = {};
  if (!loaded) return platform::NotExpectedFile();
  if (!loaded->throughLink) {
    platform::UniqueFd fd(
        platform::OpenKeepingAccessTime(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // A link where a file was loaded.
    if (!fd.ok() && errno == ELOOP) return platform::NotExpectedFile();
    struct stat st {};
    if (fd.ok() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
      now = platform::StatIdentity(st);
      if (!platform::SameFile(now, loaded->identity)) return platform::NotExpectedFile();
      // Handed over only after the identity matched, so `open` does not receive another file's
      // descriptor.
      open = std::move(fd);
      return {};
    }
  }
  return CheckStillLoaded(path, loaded, &now);
}

void TakeOwnChange(const std::filesystem::path& path, std::optional<platform::LoadedFile>& loaded) {
  if (!loaded) return;
  std::error_code ec;
  const auto now = CurrentIdentity(path, loaded->throughLink, ec);
  // On a different inode or length the old identity stays, so a replacement is not adopted as the
  // program's own change.
  if (!ec && platform::SameFile(now, loaded->identity) && now.size == loaded->identity.size) loaded->identity = now;
}

}  // namespace quillmar::tag
