#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quillmar::platform {

/// What makes a file the one that was seen: where it lives, how long it was
/// and when its inode last changed (any write, chmod, rename or link).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t changeTimeNs = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// A file as it was when the program read it: its identity, and whether
/// its path was a symbolic link then (which later steps may follow again).
struct LoadedFile {
  FileIdentity identity;
  bool throughLink = false;
};

/// The same inode, whatever has happened to its content since.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

/// Identity of the regular file `path` itself, a final symbolic link not
/// followed; sets `ec` (ELOOP for a link, EISDIR for a folder...) otherwise.
FileIdentity PathIdentity(const std::filesystem::path& path, std::error_code& ec);

/// Identity of the open file `fd`.
FileIdentity FdIdentity(int fd, std::error_code& ec);

}  // namespace quillmar::platform
