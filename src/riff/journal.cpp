/*
 * Turns a Journal into bytes and back, so that a half-written or altered record is turned down as
 * a whole. The fields stand in a fixed order, and the path and the block are preceded by their
 * sizes, because both may contain newlines. RenderJournal and ParseJournal must change together.
 */
#include "riff/journal.h"

#include <charconv>

#include "tag/tag_block.h"

namespace quillmar::riff {
namespace {

constexpr std::string_view kMagic = "quillmar conversion journal 1\n";
// Stands right after the raw block; a journal cut short lacks it and is not accepted.
constexpr std::string_view kEnd = "\nend\n";

/// Reads "<key> <decimal>\n" from the front of `in`.
std::optional<std::int64_t> Number(std::string_view& in, std::string_view key) {
  // From "path 4\n/a/b" with the key "path" this returns 4 and leaves "/a/b" in `in`. The size
  // test comes before the index so that a bare key is not read past its end.
  if (!in.starts_with(key) || in.size() <= key.size() || in[key.size()] != ' ') return std::nullopt;
  in.remove_prefix(key.size() + 1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(in.data(), in.data() + in.size(), v);
  // from_chars accepts a minus sign, so negative values are turned down here. `end` is compared
  // with the end of the input before it is dereferenced.
  if (ec != std::errc() || v < 0 || end == in.data() + in.size() || *end != '\n') return std::nullopt;
  in.remove_prefix(static_cast<std::size_t>(end - in.data()) + 1);
  return v;
}

}  // namespace

std::string RenderJournal(const Journal& j) {
  const std::string path = j.track.string();
  std::string out(kMagic);
  out += "original-length " + std::to_string(j.originalLength) + "\n";
  out += "finished-length " + std::to_string(j.finishedLength) + "\n";
  out += "path " + std::to_string(path.size()) + "\n" + path + "\n";
  out += "block " + std::to_string(j.originalBlock.size()) + "\n" + j.originalBlock;
  out += kEnd;
  return out;
}

std::optional<Journal> ParseJournal(std::string_view in) {
  if (!in.starts_with(kMagic)) return std::nullopt;
  in.remove_prefix(kMagic.size());
  Journal j;
  const auto original = Number(in, "original-length");
  // Each number is read only if the one before it was, so testing pathSize alone covers all three.
  const auto finished = original ? Number(in, "finished-length") : std::nullopt;
  const auto pathSize = finished ? Number(in, "path") : std::nullopt;
  if (!pathSize || *pathSize == 0 || in.size() < static_cast<std::size_t>(*pathSize) + 1 ||
      in[static_cast<std::size_t>(*pathSize)] != '\n')
    return std::nullopt;
  j.track = std::string(in.substr(0, static_cast<std::size_t>(*pathSize)));
  in.remove_prefix(static_cast<std::size_t>(*pathSize) + 1);
  const auto blockSize = Number(in, "block");
  // What remains must be exactly the 128-byte block and the 5 bytes of kEnd, 133 in all, so
  // trailing bytes are refused too.
  if (!blockSize || *blockSize != tag::kBlockSize || in.size() != static_cast<std::size_t>(*blockSize) + kEnd.size() ||
      !in.ends_with(kEnd))
    return std::nullopt;
  j.originalBlock = std::string(in.substr(0, static_cast<std::size_t>(*blockSize)));
  j.originalLength = *original;
  j.finishedLength = *finished;
  // A conversion adds to a track that is longer than its block; lengths of 1000 and 1200 pass,
  // 1000 and 1000 do not.
  if (j.originalLength <= tag::kBlockSize || j.finishedLength <= j.originalLength) return std::nullopt;
  return j;
}

}  // namespace quillmar::riff
