#include "tag/kept_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillmar::tag {
namespace {

/// No byte is zero or above 0x7F. A batch asks this of every field of every
/// file, so eight bytes go at a time; the last eight may overlap the others.
bool AllPlain(std::string_view bytes) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
  if (bytes.size() < 8)
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b == 0 || b >= 0x80;
    });
  for (std::size_t at = 0;; at = std::min(at + 8, bytes.size() - 8)) {
    std::uint64_t x;
    std::memcpy(&x, bytes.data() + at, 8);
    // A high bit, or a zero byte (which borrows into its own high bit).
    if (((x | ((x - kOnes) & ~x)) & kHigh) != 0) return false;
    if (at == bytes.size() - 8) return true;
  }
}

}  // namespace

FieldMask FieldsThatComeBack(std::string_view block) {
  FieldMask back{};
  if (block.size() != static_cast<std::size_t>(kBlockSize)) return back;
  for (std::size_t f = 0; f < kTextFields.size(); ++f) {
    const std::string_view bytes = block.substr(kTextFields[f].offset, kTextFields[f].width);
    // ASCII decodes and encodes as itself; a box drops only trailing spaces,
    // which the fixed width puts back; a zero byte would end the text.
    bool plain = AllPlain(bytes);
    // The comment is written without its leading spaces.
    if (plain && kTextFields[f].offset == kCommentField.offset && bytes.front() == ' ')
      plain = bytes.find_first_not_of(' ') == std::string_view::npos;
    back[f] = plain;
  }
  return back;
}

}  // namespace quillmar::tag
