/*
 * Reads a title list in two separate steps: one fetches the raw bytes under size and line limits,
 * the other decodes them and deals the lines out by position.
 */
#include "import/import_title_file.h"
#include "platform/text_file.h"

namespace quillmar::import {

ImportTitleFile ParseImportTitleFile(const platform::Codec& codec, std::string_view bytes) {
  ImportTitleFile file;
  std::vector<std::u32string> lines = platform::DecodeTextLines(codec, bytes);
  if (lines.size() > 0) file.artist = std::move(lines[0]);
  if (lines.size() > 1) file.album = std::move(lines[1]);
  // Five lines give three titles; with two or fewer the list stays empty.
  if (lines.size() > 2)
    file.titles.assign(std::make_move_iterator(lines.begin() + 2), std::make_move_iterator(lines.end()));
  return file;
}

std::string ReadImportTitleBytes(const std::filesystem::path& path, std::error_code& ec) {
  // Artist, album, the titles and one line more, which tells a file that has too many.
  constexpr std::size_t kLines = kMaxTitles + 3;
  std::string bytes =
      platform::ReadTextFile(path, {.maxLines = kLines, .maxBytes = kTitleFileCap, .maxFileSize = kTitleFileCap}, ec);
  // Artist, album and 1,000,000 titles make 1,000,002 lines; bytes beyond their end belong to one
  // title too many.
  if (!ec && platform::EndOfLines(bytes, kLines - 1) < bytes.size()) {
    ec = std::make_error_code(std::errc::value_too_large);
    bytes.clear();
  }
  return bytes;
}

}  // namespace quillmar::import
