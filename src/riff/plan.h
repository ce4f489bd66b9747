#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "platform/codec.h"
#include "riff/riff_header.h"
#include "riff/temp_folder.h"

namespace quillmar::riff {

/// A conversion worked out in memory before anything is written.
struct ConversionPlan {
  std::filesystem::path track;
  std::u32string trackText;  // the path as messages name it
  TempFiles temp;
  std::int64_t sourceLength = 0;
  std::string originalBlock;  // the track's last 128 bytes
  RiffInfo info;
  std::string listHead;  // what replaces the track from sourceLength - 128 on, before the new block
  std::int64_t finishedLength = 0;
};

/// Every check that can end a conversion of the track `trackText`, then the
/// plan; the message for the user when a check fails.
std::variant<ConversionPlan, std::u32string> PlanConversion(const platform::Codec& codec,
                                                            const std::u32string& trackText,
                                                            const std::filesystem::path& programFolder,
                                                            const InfoTexts& texts);

}  // namespace quillmar::riff
