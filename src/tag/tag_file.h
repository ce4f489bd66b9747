#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_identity.h"
#include "platform/unique_fd.h"

namespace quillmar::tag {

/// Reads `n` bytes at `offset` of the open file `fd` into `out`, however many
/// reads it takes; false when the file ends first or a read fails.
bool ReadAt(int fd, std::string& out, std::size_t n, std::int64_t offset);

/// Why a track's file is not fit for reading or writing its tag block.
enum class TagFileError { NotRegularFile = 1, TooShort, NoTagBlock, ShortWrite };
const std::error_category& TagFileCategory();
std::error_code make_error_code(TagFileError e);

/// What the tag engine reads of a track: its length, its first four bytes
/// (fewer for a shorter file) and its last 128 bytes (empty for a file of
/// fewer than 128 bytes).
struct TrackEnd {
  std::int64_t length = 0;
  std::string signature;
  std::string block;
  platform::LoadedFile loaded;   // the file read, and whether its path was a link
  std::uint32_t attributes = 0;  // platform::attr, as the file had them when read
};

/// Reads a track's ends in one open; sets `ec` (NotRegularFile for a folder).
TrackEnd ReadTrackEnd(const std::filesystem::path& path, std::error_code& ec);

/// Writes `block` (128 bytes) over the file's last 128 bytes in one positioned
/// write, after checking that the file is still a regular file longer than
/// 128 bytes whose last 128 bytes begin with "TAG". Returns the file's length in `length`.
/// With `expected`, the file is opened the way it was loaded (through a link
/// only when it was one) and must still be that file (else
/// platform::NotExpectedFile()); its identity after the write goes back into it.
std::error_code WriteBlockAtEnd(const std::filesystem::path& path, std::string_view block, std::int64_t& length,
                                platform::LoadedFile* expected = nullptr);

/// As WriteBlockAtEnd, through `open`, the file opened for writing when it
/// was found still as loaded (CheckStillLoadedForWrite); closed after. The
/// file must still be `expected` and still end in `read`, the 128 bytes read
/// when it was loaded (else platform::NotExpectedFile()).
std::error_code WriteBlockThrough(platform::UniqueFd& open, std::string_view block, std::string_view read,
                                  std::int64_t& length, platform::LoadedFile& expected);

/// Appends `block` after the file's last byte in one write; a regular file only.
std::error_code AppendBlock(const std::filesystem::path& path, std::string_view block);

}  // namespace quillmar::tag

template <>
struct std::is_error_code_enum<quillmar::tag::TagFileError> : std::true_type {};
