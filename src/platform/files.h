#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/replace_file.h"

namespace quillmar::platform {

/// Attribute bits as the program knows them.
namespace attr {
inline constexpr std::uint32_t ReadOnly = 1;
inline constexpr std::uint32_t Hidden = 2;
inline constexpr std::uint32_t System = 4;
inline constexpr std::uint32_t Directory = 16;
inline constexpr std::uint32_t Archive = 32;
}  // namespace attr

/// The steps of a move across file systems, in their order. At every point
/// the track is whole under its own name or, between SetAside and Place,
/// under two hidden names; an existing destination is replaced only after
/// the source has been set aside, which proves that it can be removed.
enum class MoveStep {
  OpenSource,    // the source opened, its name checked to be that file
  MakeCopy,      // an unnamed (or hidden) file beside the destination
  CopyBytes,     //
  CopyMetadata,  // owner, mode, ACL, extended attributes, times
  SyncCopy,      //
  NameCopy,      // the copy under a hidden name, its folder synced
  SetAside,      // the source renamed to a hidden name in its own folder
  Place,         // the copy renamed to the destination's name
  RemoveSource,  // the hidden source unlinked, its folder synced
};

/// File-system services beyond plain reads and writes. Every member is
/// virtual so that tests can make one of them fail.
class Files {
 public:
  virtual ~Files() = default;

  virtual void Sleep(std::chrono::milliseconds duration) = 0;

  /// Attribute word of `path` (see attr); sets `ec` when it cannot be read.
  virtual std::uint32_t GetAttributes(const std::filesystem::path& path, std::error_code& ec) = 0;
  /// Only the read-only bit can change here; the other bits are what the
  /// file's name and kind make them.
  virtual std::error_code SetAttributes(const std::filesystem::path& path, std::uint32_t attributes) = 0;

  /// Renames within one file system; never replaces an existing `to`.
  virtual std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  /// Moves `from` to `to`, across file systems too (see MoveStep). Replaces
  /// an existing `to` only when asked. Owner (where permitted), mode, ACL,
  /// extended attributes and access and modification times go with it.
  virtual std::error_code MoveFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                   bool replace) = 0;

  /// platform::ReplaceFile; tests step through or break its file steps.
  virtual std::error_code ReplaceFile(const std::filesystem::path& target, const FileIdentity& expected,
                                      const ReplaceWriter& write, const ReplaceOptions& options) {
    return platform::ReplaceFile(target, expected, write, options);
  }
  /// platform::CopyRange, for the same reason.
  virtual std::error_code CopyRange(int srcFd, std::uint64_t srcOffset, std::uint64_t length, int dstFd,
                                    std::uint64_t dstOffset) {
    return platform::CopyRange(srcFd, srcOffset, length, dstFd, dstOffset);
  }

  /// Names of the plain, non-hidden files in `folder` matching *.mp3 without
  /// regard to case, sorted by name without regard to case.
  virtual std::vector<std::string> ListMp3Files(const std::filesystem::path& folder, std::error_code& ec) = 0;
};

}  // namespace quillmar::platform
