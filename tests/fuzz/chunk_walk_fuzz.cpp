// Any bytes through the RIFF MP3 chunk walker. A file it takes has chunks
// that tile it from offset 12 to its end; rewritten with new texts and a
// new block it walks again, with the same chunks outside the INFO list and
// the texts and block it was given; its plain MP3 is the data and the block.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "riff/chunk_walk.h"

namespace {

#define Check(ok) \
  ((ok) ? (void)0 : (std::fprintf(stderr, "invariant broken: %s (line %d)\n", #ok, __LINE__), std::abort()))

namespace riff = quillmar::riff;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto walked = riff::WalkRiffMp3(bytes);
  if (auto* refused = std::get_if<riff::WalkRefusal>(&walked)) {
    Check(!refused->why.empty());
    return 0;
  }
  const riff::RiffMp3& r = std::get<riff::RiffMp3>(walked);
  Check(r.length == static_cast<std::int64_t>(size));
  std::int64_t at = 12;
  for (const riff::Chunk& c : r.chunks) {
    Check(c.offset == at && c.end >= c.DataEnd() && c.end <= r.length);
    at = c.end;
  }
  Check(at == r.riffEnd);
  Check(r.length == r.riffEnd + (r.trailingBlock.empty() ? 0 : 128));
  Check(r.chunks.at(r.data).id == "data");

  // Texts of the input's own bytes, an odd and an even one among them.
  const std::array<std::string, 6> texts{std::string(bytes.substr(0, size % 7)),        "",    "ab", "abc",
                                         std::string(bytes.substr(size / 2, size % 5)), "1999"};
  std::string block = "TAG" + std::string(bytes.substr(0, std::min<std::size_t>(size, 125)));
  block.resize(128, 'x');
  const std::string rewritten = riff::JoinPieces(bytes, riff::RewriteInfo(r, texts, block));
  auto again = riff::WalkRiffMp3(rewritten);
  if (auto* refused = std::get_if<riff::WalkRefusal>(&again)) {
    std::fprintf(stderr, "rewritten file refused: %s\n", refused->why.c_str());
    std::abort();
  }
  const riff::RiffMp3& a = std::get<riff::RiffMp3>(again);
  // The block goes where the file keeps it: IID3, or after the RIFF chunk.
  if (r.trailingBlock.empty() || r.iid3) Check(a.Iid3Block() == block);
  Check(a.trailingBlock.empty() == r.trailingBlock.empty());
  if (!a.trailingBlock.empty()) Check(a.trailingBlock == block);
  const auto read = riff::InfoTextBytes(a);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    // A text holding a zero byte reads back up to it.
    const std::string& t = texts[k];
    Check(read[k] && *read[k] == t.substr(0, t.find('\0')));
  }
  // Outside the INFO list every chunk comes back byte for byte, in order.
  std::size_t j = 0;
  for (std::size_t i = 0; i < r.chunks.size(); ++i) {
    if (r.info && i == *r.info) continue;
    while (j < a.chunks.size() && a.info && j == *a.info) ++j;
    Check(j < a.chunks.size());
    const riff::Chunk& c = r.chunks[i];
    const riff::Chunk& d = a.chunks[j];
    Check(c.id == d.id && c.size == d.size);
    Check(bytes.substr(static_cast<std::size_t>(c.offset), static_cast<std::size_t>(c.DataEnd() - c.offset)) ==
          std::string_view(rewritten).substr(static_cast<std::size_t>(d.offset),
                                             static_cast<std::size_t>(d.DataEnd() - d.offset)));
    ++j;
  }
  // Rewriting with the texts it now has changes nothing but the block.
  if (riff::OnlyBlockChanges(a, texts)) {
    const std::string other = "TAG" + std::string(125, 'y');
    const std::string twice = riff::JoinPieces(rewritten, riff::RewriteInfo(a, texts, other));
    Check(twice.size() == rewritten.size());
    Check(twice.substr(0, twice.size() - 128) == rewritten.substr(0, rewritten.size() - 128));
    Check(twice.substr(twice.size() - 128) == other);
    Check(riff::OnlyBlockChanges(std::get<riff::RiffMp3>(riff::WalkRiffMp3(twice)), texts));
  }
  const std::string plain = riff::JoinPieces(bytes, riff::PlainMp3(r, block));
  const riff::Chunk& d = r.chunks[r.data];
  Check(plain == std::string(bytes.substr(static_cast<std::size_t>(d.DataOffset()), d.size)) + block);
  return 0;
}
