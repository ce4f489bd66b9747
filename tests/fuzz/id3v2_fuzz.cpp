// Any bytes as the ID3v2 tag at the front of a track: read without a crash,
// and a readable tag written with new texts reads back with exactly them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "id3v2/id3v2_texts.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace id3v2 = quillmar::id3v2;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // As the program reads it: as long as its header says.
  const std::uint64_t length = id3v2::Id3v2TagLength(bytes);
  const std::string tagBytes = bytes.substr(0, length <= bytes.size() ? static_cast<std::size_t>(length) : 0);
  const id3v2::Id3v2Reading reading = id3v2::ParseId3v2(bytes);
  const id3v2::Id3v2Reading exact = id3v2::ParseId3v2(tagBytes);
  if (length != bytes.size()) Check(reading.state != id3v2::Id3v2State::Readable);
  if (exact.state != id3v2::Id3v2State::Readable) return 0;
  Check(exact.version >= 2 && exact.version <= 4);

  id3v2::Id3v2Texts now = exact.texts;
  now.Title = U"新しい題";
  now.Genre = now.Genre.empty() ? U"JPop" : std::u32string();
  std::error_code ec;
  const std::string written = id3v2::RenderId3v2(tagBytes, now, ec);
  if (ec) {
    Check(written.empty());
    return 0;
  }
  Check(written.substr(0, 6) == tagBytes.substr(0, 6));
  Check(id3v2::Id3v2TagLength(written) == written.size());
  Check(written.size() >= tagBytes.size());
  const id3v2::Id3v2Reading again = id3v2::ParseId3v2(written);
  Check(again.state == id3v2::Id3v2State::Readable);
  Check(again.version == exact.version);
  Check(again.texts == now);
  return 0;
}
