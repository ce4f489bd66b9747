// Any six texts and any track length through the RIFF header builder, the
// finished file checked by a chunk parser of its own: sizes add up, pads
// stand where odd sizes need them, the 18 INFO ids come in file order with
// the texts whole, and the LIST size counts the 128-byte block to come.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/posix/cp932_codec.h"
#include "riff/riff_header.h"

namespace {

#define Check(ok) \
  ((ok) ? (void)0 : (std::fprintf(stderr, "invariant broken: %s (line %d)\n", #ok, __LINE__), std::abort()))

namespace riff = quillmar::riff;

std::uint32_t Le32(std::string_view b, std::size_t at) {
  Check(at + 4 <= b.size());
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

/// The input cut at 0xFF bytes into the six texts; within a text ASCII
/// stands for itself and any other byte pair for one character of the BMP,
/// so kanji, kana and characters without a code page 932 form all come.
std::array<std::u32string, 6> Texts(const std::uint8_t* data, std::size_t size) {
  std::array<std::u32string, 6> t;
  std::size_t k = 0;
  for (std::size_t i = 0; i < size && k < t.size(); ++i) {
    if (data[i] == 0xFF) {
      ++k;
    } else if (data[i] < 0x80 || i + 1 == size) {
      t[k].push_back(data[i]);
    } else {
      t[k].push_back(static_cast<char32_t>(data[i] << 8 | data[i + 1]));
      ++i;
    }
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quillmar::platform::Cp932Codec codec;
  if (size < 4) return 0;
  // A track of 129 bytes up to 4 GiB; the audio itself is never looked at,
  // so only its length matters.
  const std::int64_t length = 129 + (static_cast<std::int64_t>(Le32({reinterpret_cast<const char*>(data), 4}, 0)));
  const auto t = Texts(data + 4, size - 4);
  const riff::InfoTexts texts{t[0], t[1], t[2], t[3], t[4], t[5]};
  const riff::RiffInfo info = riff::BuildRiffHeader(codec, texts);
  const std::string head = riff::ListChunkHead(length, info.body);
  const std::int64_t finished = riff::FinishedLength(length, info.body.size());
  const std::int64_t audio = length - 128;

  // The file is the 20-byte header, the audio, then `head` and the block.
  Check(finished == 20 + audio + static_cast<std::int64_t>(head.size()) + 128);
  const std::string header =
      riff::RiffFileHeader(static_cast<std::uint32_t>(finished - 8), static_cast<std::uint32_t>(audio));
  Check(header.size() == 20);
  Check(header.substr(0, 4) == "RIFF" && header.substr(8, 8) == "RMP3data");
  Check(Le32(header, 4) == static_cast<std::uint32_t>(finished - 8));
  Check(Le32(header, 16) == static_cast<std::uint32_t>(audio));
  const auto parsed = riff::ParseRiffFileHeader(header);
  Check(parsed && parsed->riffSize == Le32(header, 4) && parsed->dataSize == Le32(header, 16));

  // The data chunk: its size N, then one pad byte when N is odd.
  std::size_t at = 0;
  if (audio % 2) {
    Check(head[0] == '\0');
    at = 1;
  }
  Check(head.substr(at, 4) == "LIST");
  const std::uint32_t listSize = Le32(head, at + 4);
  Check(head.substr(at + 8, 4) == "INFO");
  // "INFO", the sub-chunks here, and the 128-byte block still to come.
  Check(listSize == head.size() - (at + 8) + 128);
  Check(listSize % 2 == 0);
  at += 12;

  const std::u32string* textOf[] = {&texts.title,   &texts.artist, &texts.album,
                                    &texts.comment, &texts.genre,  &texts.year};
  const std::string_view textIds[] = {"INAM", "IART", "IPRD", "ICMT", "IGNR", "ICRD"};
  std::size_t chunks = 0;
  while (at < head.size()) {
    Check(chunks < riff::kFileOrderInfoIds.size());
    const std::string_view id = std::string_view(head).substr(at, 4);
    Check(id == riff::kFileOrderInfoIds[chunks]);
    const std::uint32_t n = Le32(head, at + 4);
    const std::size_t start = at;
    at += 8;
    if (id == "IID3") {
      // Its data is the block that follows the LIST head: the file's end.
      Check(n == 128);
      Check(at == head.size());
    } else {
      Check(at + n <= head.size());
      const std::string_view body = std::string_view(head).substr(at, n);
      std::string expected(1, '\0');
      for (std::size_t k = 0; k < 6; ++k)
        if (id == textIds[k]) expected = codec.Encode(*textOf[k]) + '\0';
      if (id == "ISFT") expected = std::string(riff::kSoftwareName) + '\0';
      Check(body == expected);
      at += n;
      if (n % 2) {
        Check(at < head.size() && head[at] == '\0');
        ++at;
      }
    }
    // The image of each id, as the declared-order array holds it.
    const std::string_view image = std::string_view(head).substr(start, at - start);
    for (std::size_t d = 0; d < riff::kDeclaredInfoIds.size(); ++d)
      if (riff::kDeclaredInfoIds[d] == id) Check(info.chunks[d] == image);
    ++chunks;
  }
  Check(chunks == 18);
  return 0;
}
