#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_identity.h"

namespace quillmar::platform {

/// Writes the whole content of the new file into `newFd` (empty, opened for
/// reading and writing), reading what it needs from `sourceFd` (the target,
/// opened read-only); any error ends the replace with the target untouched.
using ReplaceWriter = std::function<std::error_code(int sourceFd, int newFd)>;

struct ReplaceOptions {
  /// An unnamed new file (O_TMPFILE) where the file system has them; when
  /// false, or where it has none, a hidden name made exclusively.
  bool allowUnnamed = true;
  /// Runs just before the final identity check and rename; lets tests
  /// change the folder at the last moment.
  std::function<void()> beforeRename;
  /// Runs with the full path of the hidden name before it is made; an
  /// error ends the replace (a caller keeps a record of it, say).
  std::function<std::error_code(const std::filesystem::path& hidden)> beforeNaming;
  /// Runs after each file step (new file made, written, owner, mode and attributes,
  /// synced, named, renamed, folder synced).
  std::function<void()> onStep;
  /// Takes the descriptor of the replaced file after the rename; its last
  /// close frees the old blocks, which the caller may do off the user's wait.
  /// Without it the descriptor is closed before ReplaceFile returns.
  std::function<void(int fd)> takeOldFile;
};

/// What ReplaceFile returns when `target` is not the expected file (another
/// inode, another size or change time, a link, gone ...).
inline std::error_code NotExpectedFile() { return {ESTALE, std::generic_category()}; }

/// Hidden names ReplaceFile gives its new files before the rename: a
/// leftover of one that was killed in between starts with this.
inline constexpr std::string_view kNewFilePrefix = ".quillmar-new-";

/// `prefix` and 8 random letters or digits: a name for a file in the making.
std::string NewHiddenName(std::string_view prefix);

/// True for a name that ReplaceFile makes (kNewFilePrefix and 8 letters or digits).
bool IsReplaceLeftoverName(std::string_view name);

/// Replaces `target` (never through a link) by a new file built by `write`
/// in the same folder, in one rename: checks that `target` is `expected`,
/// gives the new file the old one's owner (where permitted), mode, ACL,
/// extended attributes and access time (see CopyMetadata), syncs it,
/// checks the identity again and renames it over `target`, then syncs the
/// folder. On any failure the new file is removed and `target` is untouched.
/// Other names (hard links) of the old file keep the old content.
std::error_code ReplaceFile(const std::filesystem::path& target, const FileIdentity& expected,
                            const ReplaceWriter& write, const ReplaceOptions& options = {});

/// Copies `length` bytes from `srcOffset` of `srcFd` to `dstOffset` of
/// `dstFd` in the kernel (copy_file_range), with plain reads and writes
/// where that is not possible. Fails with ENODATA when the source ends first.
std::error_code CopyRange(int srcFd, std::uint64_t srcOffset, std::uint64_t length, int dstFd, std::uint64_t dstOffset);

/// Closes `fd` on a thread of its own: the last close of a replaced file
/// frees its blocks, which takes a while for a large file.
void CloseOffThread(int fd);

/// Writes all of `bytes` at `offset` of `fd`.
std::error_code WriteAt(int fd, std::uint64_t offset, std::string_view bytes);

/// Reads exactly `count` bytes at `offset` of `fd` into `out`; ENODATA when the file ends first.
std::error_code ReadAt(int fd, std::uint64_t offset, std::size_t count, std::string& out);

}  // namespace quillmar::platform
