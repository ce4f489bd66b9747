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

namespace quillmar::app {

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

/// Move2.txt: one destination folder a line, empty lines included.
std::vector<std::u32string> ParseMove2(const platform::Codec& codec, std::string_view bytes);

/// What the shipped config.txt and Move2.txt hold; used when one cannot be read.
inline constexpr std::string_view kDefaultConfig = "00000000000000\r\n";
inline constexpr std::string_view kDefaultMove2 = "\r\n";

/// The whole of a settings file; sets `ec` when it is missing, not a regular
/// file or cannot be read.
std::string ReadSettingsFile(const std::filesystem::path& path, std::error_code& ec);

}  // namespace quillmar::app
