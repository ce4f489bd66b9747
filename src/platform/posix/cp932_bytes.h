// What both code page 932 codecs must agree on byte for byte: which bytes
// start and end a pair, the ASCII shortcut, and how much of an undecodable
// text one substitute character stands for.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillmar::platform::cp932 {

/// What an undecodable byte or pair reads as (KATAKANA MIDDLE DOT).
inline constexpr char32_t kUndecodable = 0x30FB;

inline bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

inline bool AllAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

inline bool AllAscii(std::u32string_view s) {
  for (char32_t c : s)
    if (c >= 0x80) return false;
  return true;
}

/// The bytes at the front of `rest` (not empty) that one substitute stands
/// for where iconv stops: the pair a lead byte starts, or the one byte.
inline std::size_t UndecodableLength(std::string_view rest) {
  return rest.size() >= 2 && IsLeadByte(static_cast<unsigned char>(rest[0])) &&
                 IsTrailByte(static_cast<unsigned char>(rest[1]))
             ? 2
             : 1;
}

}  // namespace quillmar::platform::cp932
