#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar::riff {

/// What start-up needs to put a track back after a conversion that did not
/// finish: where it lives and how to make its original bytes again.
struct Journal {
  std::filesystem::path track;
  std::int64_t originalLength = 0;
  std::string originalBlock;  // the track's last 128 bytes before the conversion
  std::int64_t finishedLength = 0;

  bool operator==(const Journal&) const = default;
};

std::string RenderJournal(const Journal& journal);
/// Nothing when `bytes` is not a complete journal.
std::optional<Journal> ParseJournal(std::string_view bytes);

}  // namespace quillmar::riff
