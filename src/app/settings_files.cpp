/*
 * Turns the bytes of settings files into lines and ticks, and picks the copy of a settings file to
 * use: one in the user's folder hides the one in the program folder.
 */
#include "app/settings_files.h"

#include <sys/stat.h>

#include "platform/text_file.h"

namespace quillmar::app {

std::vector<std::string> SplitLines(std::string_view bytes, std::size_t maxLines) {
  // CR and LF never occur inside a double-byte character of code page 932,
  // so the bytes can be split before they are decoded.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size() && lines.size() < maxLines) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one break, so "a\r\nb" gives two lines, while "a\n\nb" keeps the empty line
    // between. A break at the very end adds no empty line.
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

ConfigTicks ParseConfigLine(std::u32string_view line) {
  ConfigTicks ticks{};
  // Only '1' ticks a position. A short line leaves the remaining positions unticked, and
  // characters past kConfigPositions are ignored.
  for (std::size_t i = 0; i < kConfigPositions && i < line.size(); ++i) ticks[i] = line[i] == U'1';
  return ticks;
}

ConfigTicks ParseConfig(const platform::Codec& codec, std::string_view bytes) {
  const auto lines = platform::DecodeTextLines(codec, bytes, 1);
  return ParseConfigLine(lines.empty() ? std::u32string() : lines.front());
}

std::vector<std::u32string> ParseMove2(const platform::Codec& codec, std::string_view bytes) {
  return platform::DecodeTextLines(codec, bytes);
}

std::string ReadSettingsFile(const std::filesystem::path& path, std::error_code& ec, std::size_t maxLines) {
  return platform::ReadTextFile(path, {.maxLines = maxLines, .maxBytes = kSettingsFileCap}, ec);
}

std::filesystem::path SettingsFilePath(std::string_view name, const std::filesystem::path& userFolder,
                                       const std::filesystem::path& programFolder) {
  if (!userFolder.empty()) {
    std::filesystem::path mine = userFolder / name;
    struct stat st {};
    // lstat does not follow links, so even a dangling symbolic link in the user's folder wins over
    // the program's file.
    if (::lstat(mine.c_str(), &st) == 0) return mine;
  }
  return programFolder / name;
}

}  // namespace quillmar::app
