#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quillmar::riff {

/// Makes `path` the original track again: cut to `length` bytes and `block`
/// written as its last 128, then synced. The file must still hold the audio
/// (at least length - 128 bytes).
std::error_code RestoreOriginal(const std::filesystem::path& path, std::int64_t length, std::string_view block);

/// Up to `count` bytes from `offset` of the regular file `path`, read without following a link.
std::string ReadBytes(const std::filesystem::path& path, std::int64_t offset, std::size_t count, std::error_code& ec);

/// Length of the regular file `path` (not a link); -1 when there is none.
std::int64_t RegularFileLength(const std::filesystem::path& path);

/// True when something (a link included) stands at `path`.
bool Exists(const std::filesystem::path& path);

/// Unlinks `path`; a name that is already gone is no failure.
std::error_code Remove(const std::filesystem::path& path);

void SyncFolder(const std::filesystem::path& folder);

}  // namespace quillmar::riff
