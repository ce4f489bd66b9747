/*
 * Finds, reads and parses the small text files that hold the user's settings. SettingsFilePath
 * picks the folder, ReadSettingsFile fetches the bytes, and the parsers work on bytes alone,
 * touching no file. The config parsers each decode the first line afresh and look at their own
 * positions in it.
 */
#include "settings/settings_files.h"

#include <filesystem>

#include "platform/text_file.h"

namespace quillmar::settings {

ConfigTicks ParseConfigLine(std::u32string_view line) {
  ConfigTicks ticks{};
  // A short line leaves the remaining boxes clear and anything past position 14 is ignored: "101"
  // ticks boxes 1 and 3 only.
  for (std::size_t i = 0; i < kConfigPositions && i < line.size(); ++i) ticks[i] = line[i] == U'1';
  return ticks;
}

ConfigTicks ParseConfig(const platform::Codec& codec, std::string_view bytes) {
  const auto lines = platform::DecodeTextLines(codec, bytes, 1);
  // Bytes that yield no line count as an empty one, so every box is clear.
  return ParseConfigLine(lines.empty() ? std::u32string() : lines.front());
}

bool ParseConfigAlsoWriteId3v2(const platform::Codec& codec, std::string_view bytes) {
  const auto lines = platform::DecodeTextLines(codec, bytes, 1);
  const std::u32string line = lines.empty() ? std::u32string() : lines.front();
  // Positions count from 1, so position 15 is index 14; the length test comes first to keep the
  // index in range.
  return line.size() >= kAlsoWriteId3v2Position && line[kAlsoWriteId3v2Position - 1] == U'1';
}

bool ParseConfigFullWidthNames(const platform::Codec& codec, std::string_view bytes) {
  const auto lines = platform::DecodeTextLines(codec, bytes, 1);
  const std::u32string line = lines.empty() ? std::u32string() : lines.front();
  return line.size() >= kFullWidthNamesPosition && line[kFullWidthNamesPosition - 1] == U'1';
}

std::vector<std::u32string> ParseMove2(const platform::Codec& codec, std::string_view bytes) {
  return platform::DecodeTextLines(codec, bytes);
}

std::string ReadSettingsFile(const std::filesystem::path& path, std::error_code& ec, std::size_t maxLines) {
  return platform::ReadTextFile(path, {.maxLines = maxLines, .maxBytes = kSettingsFileCap}, ec);
}

std::filesystem::path SettingsFilePath(std::string_view name, const std::filesystem::path& userFolder,
                                       const std::filesystem::path& programFolder) {
  // Joined to an empty folder, the name would become a relative path, looked up in the current
  // folder.
  if (!userFolder.empty()) {
    std::filesystem::path mine = userFolder / name;
    // A name there counts, a link to nothing too.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(mine, ec))) return mine;
  }
  return programFolder / name;
}

}  // namespace quillmar::settings
