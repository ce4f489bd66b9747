#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "platform/codec.h"
#include "platform/file_identity.h"
#include "riff/riff_header.h"
#include "state/state_folder.h"

namespace quillmar::riff {

/// A conversion worked out in memory before anything is written.
struct ConversionPlan {
  std::filesystem::path track;
  std::u32string trackText;         // the path as messages name it
  platform::FileIdentity identity;  // of the track as it was loaded
  std::int64_t sourceLength = 0;
  std::string originalBlock;  // the track's last 128 bytes
  RiffInfo info;
  std::string listHead;  // what follows the audio in the finished file, before the new block
  std::int64_t finishedLength = 0;
};

/// Every check that can end a conversion of the track `trackText` (loaded
/// as `loaded`; nothing when it was not), then the plan; the message for
/// the user when a check fails.
std::variant<ConversionPlan, std::u32string> PlanConversion(const platform::Codec& codec,
                                                            const std::u32string& trackText,
                                                            const std::optional<platform::LoadedFile>& loaded,
                                                            const state::StateFolder& state, const InfoTexts& texts);

}  // namespace quillmar::riff
