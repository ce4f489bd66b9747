#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/codec.h"

namespace quillmar::platform {

/// How the bytes of a settings, genre or title file are read.
enum class TextEncoding { Cp932, Utf8 };

/// UTF-8 when `bytes` start with the UTF-8 byte-order mark, or when they are
/// valid UTF-8 holding at least one multi-byte sequence; code page 932 otherwise.
TextEncoding DetectTextEncoding(std::string_view bytes);

/// Where line `maxLines` of `bytes` ends, its line end included; bytes.size()
/// when there are no more lines than that. Lines end at CR LF, a lone CR or a
/// lone LF; a last line without an end is a line.
std::size_t EndOfLines(std::string_view bytes, std::size_t maxLines);

/// The first `maxLines` lines of a text file's bytes as text. The encoding is
/// detected on those lines alone, and a byte-order mark is not part of the
/// first line. Code page 932 bytes that do not decode become U+30FB.
std::vector<std::u32string> DecodeTextLines(const Codec& codec, std::string_view bytes,
                                            std::size_t maxLines = std::numeric_limits<std::size_t>::max());

/// Limits of one read: lines past `maxLines` are never read; more than
/// `maxBytes` before them, or a file whose size passes `maxFileSize`, is refused.
struct TextFileLimits {
  std::size_t maxLines = std::numeric_limits<std::size_t>::max();
  std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
  std::size_t maxFileSize = std::numeric_limits<std::size_t>::max();
};

/// The bytes of the file at `path` up to the end of its line `limits.maxLines`
/// (the whole file when it has no more), read no further. Sets `ec` when it is
/// missing, a folder (is_a_directory), not a regular file (invalid_argument),
/// unreadable, or larger than the limits allow (file_too_large).
std::string ReadTextFile(const std::filesystem::path& path, const TextFileLimits& limits, std::error_code& ec);

}  // namespace quillmar::platform
