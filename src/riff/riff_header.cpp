/*
 * Builds and reads the byte layout of an MP3 wrapped in a RIFF file: a 20-byte header, the audio,
 * then a LIST chunk of INFO texts that ends in the 128-byte tag block. BuildRiffHeader makes the
 * INFO body, ListChunkHead puts the LIST header before it, and FinishedLength gives the total for
 * the same two lengths. The three must agree on padding and on the block, which the sizes count
 * though it is not appended here.
 */
#include "riff/riff_header.h"

#include "tag/tag_block.h"

namespace quillmar::riff {
namespace {

// An unknown id gives the list's size, which is no valid index. Callers index with the result
// unchecked, so they may pass only ids from the list.
constexpr std::size_t FileIndexOf(std::string_view id) {
  for (std::size_t i = 0; i < kFileOrderInfoIds.size(); ++i)
    if (kFileOrderInfoIds[i] == id) return i;
  return kFileOrderInfoIds.size();
}

}  // namespace

void AppendLe32(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>((value >> 16) & 0xFF));
  out.push_back(static_cast<char>((value >> 24) & 0xFF));
}

std::uint32_t ReadLe32(std::string_view bytes) {
  // The step through unsigned char matters where char is signed: 0x80 would otherwise widen to
  // 0xFFFFFF80 and spoil the upper bytes.
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// "abc" gives size 4 and 4 + 4 + 3 + 1 = 12 bytes; "ab" gives size 3 and also 12 bytes, the last
// being the pad.
std::string TextChunk(std::string_view id, std::string_view bytes) {
  std::string image(id);
  // The full 32-bit size: a text past 254 bytes must not wrap into the low byte.
  AppendLe32(image, static_cast<std::uint32_t>(bytes.size() + 1));
  image += bytes;
  image.push_back('\0');
  if (bytes.size() % 2 == 0) image.push_back('\0');  // pad to an even image; the size does not count it
  return image;
}

RiffInfo BuildRiffHeader(const platform::Codec& codec, const InfoTexts& texts) {
  std::array<std::string, kInfoChunkCount> byFile;
  byFile[FileIndexOf("INAM")] = TextChunk("INAM", codec.Encode(texts.title));
  byFile[FileIndexOf("IART")] = TextChunk("IART", codec.Encode(texts.artist));
  byFile[FileIndexOf("IPRD")] = TextChunk("IPRD", codec.Encode(texts.album));
  byFile[FileIndexOf("ICMT")] = TextChunk("ICMT", codec.Encode(texts.comment));
  byFile[FileIndexOf("IGNR")] = TextChunk("IGNR", codec.Encode(texts.genre));
  byFile[FileIndexOf("ICRD")] = TextChunk("ICRD", codec.Encode(texts.year));
  for (std::size_t i = 0; i < kFileOrderInfoIds.size(); ++i) {
    const std::string_view id = kFileOrderInfoIds[i];
    // An empty slot means not yet set: TextChunk returns at least ten bytes, even for an empty
    // text.
    if (!byFile[i].empty()) continue;
    if (id == "ISFT") {
      byFile[i] = TextChunk(id, kSoftwareName);
    } else if (id == "IID3") {
      // Only the header: the 128-byte block follows as the file's last bytes.
      byFile[i] = std::string(id);
      AppendLe32(byFile[i], static_cast<std::uint32_t>(tag::kBlockSize));
    } else {
      byFile[i] = TextChunk(id, "");
    }
  }
  RiffInfo info;
  // The body must be joined before the next loop moves the images out of byFile.
  for (std::size_t i = 0; i < kFileOrderInfoIds.size(); ++i) info.body += byFile[i];
  for (std::size_t d = 0; d < kDeclaredInfoIds.size(); ++d)
    info.chunks[d] = std::move(byFile[FileIndexOf(kDeclaredInfoIds[d])]);
  return info;
}

std::string ListChunkHead(std::int64_t sourceLength, std::string_view body) {
  std::string head;
  if (sourceLength % 2 != 0) head.push_back('\0');  // the data chunk's pad byte: N = L - 128 is odd
  head += "LIST";
  // The 4 is "INFO". The pad byte belongs to the data chunk and is not counted.
  AppendLe32(head, static_cast<std::uint32_t>(4 + body.size() + tag::kBlockSize));
  head += "INFO";
  head += body;
  return head;
}

std::int64_t FinishedLength(std::int64_t sourceLength, std::size_t bodyLength) {
  const std::int64_t audio = sourceLength - tag::kBlockSize;
  // The 12 is "LIST", its size and "INFO". For a source of 1001 bytes and a body of 200: 20 + 873
  // + 1 + 12 + 200 + 128 = 1234.
  return static_cast<std::int64_t>(kRiffHeaderSize) + audio + (audio % 2) + 12 + static_cast<std::int64_t>(bodyLength) +
         tag::kBlockSize;
}

std::string RiffFileHeader(std::uint32_t riffSize, std::uint32_t dataSize) {
  std::string h = "RIFF";
  AppendLe32(h, riffSize);
  h += "RMP3data";
  AppendLe32(h, dataSize);
  return h;
}

std::optional<RiffFileHeaderFields> ParseRiffFileHeader(std::string_view bytes) {
  // The length is tested first, so the substr calls stay in range. The sizes themselves are not
  // judged here.
  if (bytes.size() < kRiffHeaderSize || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 8) != "RMP3data")
    return std::nullopt;
  return RiffFileHeaderFields{ReadLe32(bytes.substr(4, 4)), ReadLe32(bytes.substr(16, 4))};
}

}  // namespace quillmar::riff
