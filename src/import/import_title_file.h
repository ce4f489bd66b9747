#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/codec.h"

namespace quillmar::import {

/// The lines of an import file: artist, album, then one title a line. Lines
/// end at CR LF, CR or LF; a missing line is an empty text.
struct ImportTitleFile {
  std::u32string artist;
  std::u32string album;
  std::vector<std::u32string> titles;
};
/// A final line end does not start another line; UTF-8 or code page 932 as
/// the bytes show; bytes that do not decode become U+30FB.
ImportTitleFile ParseImportTitleFile(const platform::Codec& codec, std::string_view bytes);
/// A title file larger than this, or holding more titles than that, is refused.
inline constexpr std::size_t kTitleFileCap = std::size_t{64} << 20;
inline constexpr std::size_t kMaxTitles = 1000000;
/// The whole content of the file at `path`; sets `ec` when it cannot be read:
/// is_a_directory for a folder, invalid_argument for anything else that is
/// not a regular file, file_too_large past kTitleFileCap, value_too_large
/// past kMaxTitles titles (read no further than one line beyond).
std::string ReadImportTitleBytes(const std::filesystem::path& path, std::error_code& ec);

}  // namespace quillmar::import
