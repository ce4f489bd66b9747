#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/codec.h"
#include "platform/split_lines.h"

namespace quillmar::settings {

// The settings files are split into lines as every text file is.
using platform::SplitLines;

/// config.txt: position n (1 to 14) of the first line ticks box n when it is "1".
inline constexpr std::size_t kConfigPositions = 14;
using ConfigTicks = std::array<bool, kConfigPositions>;
ConfigTicks ParseConfigLine(std::u32string_view line);
ConfigTicks ParseConfig(const platform::Codec& codec, std::string_view bytes);
/// config.txt position 15: "1" ticks "Also write ID3v2"; absent or anything else leaves it clear.
inline constexpr std::size_t kAlsoWriteId3v2Position = 15;
bool ParseConfigAlsoWriteId3v2(const platform::Codec& codec, std::string_view bytes);
/// config.txt position 16: "1" ticks "Full-width Characters in Names"; anything else leaves it clear.
inline constexpr std::size_t kFullWidthNamesPosition = 16;
bool ParseConfigFullWidthNames(const platform::Codec& codec, std::string_view bytes);

/// Move2.txt: one destination folder a line, empty lines included.
std::vector<std::u32string> ParseMove2(const platform::Codec& codec, std::string_view bytes);

/// What the shipped config.txt and Move2.txt hold; used when one cannot be read.
inline constexpr std::string_view kDefaultConfig = "00000000000000\r\n";
inline constexpr std::string_view kDefaultMove2 = "\r\n";

/// No settings file is read past this many bytes.
inline constexpr std::size_t kSettingsFileCap = std::size_t{1} << 20;

/// A settings file's bytes up to the end of its line `maxLines`, read no
/// further; sets `ec` when it is missing, not a regular file, cannot be read,
/// or when those lines pass kSettingsFileCap (file_too_large).
std::string ReadSettingsFile(const std::filesystem::path& path, std::error_code& ec,
                             std::size_t maxLines = std::numeric_limits<std::size_t>::max());

/// The settings files, in the order start-up reads them.
inline constexpr std::string_view kSettingsFileNames[] = {"genrestr.txt", "genrenum.txt", "Move2.txt", "config.txt"};

/// Where the settings file `name` is read from: `userFolder`/name when
/// anything stands there under that name (a link, even a broken one, counts),
/// else `programFolder`/name. An empty `userFolder` is not looked in.
std::filesystem::path SettingsFilePath(std::string_view name, const std::filesystem::path& userFolder,
                                       const std::filesystem::path& programFolder);

}  // namespace quillmar::settings
