#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codec.h"

namespace quillmar::riff {

/// The six texts the INFO chunks carry, as the edit boxes hold them.
struct InfoTexts {
  std::u32string title;    // Text2
  std::u32string artist;   // Text3
  std::u32string album;    // Text4
  std::u32string comment;  // Text6
  std::u32string genre;    // Combo1, the name shown
  std::u32string year;     // Text5
};

inline constexpr std::size_t kInfoChunkCount = 18;
/// The sub-chunk ids in the order RiffInfoChunks holds them.
inline constexpr std::array<std::string_view, kInfoChunkCount> kDeclaredInfoIds = {
    "INAM", "IART", "IPRD", "ICMT", "ICRD", "IGNR", "ICOP", "ISBJ", "IENG",
    "ISRC", "ISFT", "IMP3", "IKEY", "ITCH", "ILYC", "ICMS", "IMED", "IID3"};
/// The same ids in the order they stand in the file.
inline constexpr std::array<std::string_view, kInfoChunkCount> kFileOrderInfoIds = {
    "INAM", "IART", "IPRD", "ICMT", "IGNR", "ICRD", "ICOP", "IENG", "ISRC",
    "ISFT", "IKEY", "ITCH", "ICMS", "IMED", "ISBJ", "IMP3", "ILYC", "IID3"};

inline constexpr std::string_view kSoftwareName = "MaplewoodTuner Ver 1.02";
inline constexpr std::size_t kRiffHeaderSize = 20;

/// The INFO sub-chunks: each image in declared order, and all of them joined
/// in file order (the run ends with the 8-byte IID3 header).
struct RiffInfo {
  std::array<std::string, kInfoChunkCount> chunks;
  std::string body;
};

void AppendLe32(std::string& out, std::uint32_t value);
std::uint32_t ReadLe32(std::string_view bytes);

/// One text sub-chunk: id, size n + 1, the bytes, a zero, and a pad zero when n is even.
std::string TextChunk(std::string_view id, std::string_view bytes);

/// The INFO sub-chunks for `texts`, each text whole in code page 932.
RiffInfo BuildRiffHeader(const platform::Codec& codec, const InfoTexts& texts);

/// What replaces a file of `sourceLength` bytes from offset sourceLength - 128
/// on: the data chunk's pad byte when the audio is odd, "LIST", its size
/// (counting the 128-byte block still to come), "INFO" and `body`.
std::string ListChunkHead(std::int64_t sourceLength, std::string_view body);

/// Length of the finished RIFF file made from a file of `sourceLength` bytes.
std::int64_t FinishedLength(std::int64_t sourceLength, std::size_t bodyLength);

/// The 20 bytes "RIFF", RIFF size, "RMP3", "data", data size.
std::string RiffFileHeader(std::uint32_t riffSize, std::uint32_t dataSize);

struct RiffFileHeaderFields {
  std::uint32_t riffSize = 0;
  std::uint32_t dataSize = 0;
};
/// The sizes of a RIFF MP3 header, or nothing when `bytes` is not one.
std::optional<RiffFileHeaderFields> ParseRiffFileHeader(std::string_view bytes);

}  // namespace quillmar::riff
