#pragma once

// How the lines of a settings, genre or title file read, worked out apart
// from the reader: UTF-8 when the lines start with the byte-order mark, or
// when every line decodes as UTF-8 without an escaped byte and one of them
// holds a character past ASCII; code page 932 otherwise. Line ends are ASCII,
// so the lines alone decide.
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"
#include "platform/split_lines.h"
#include "platform/utf8.h"

namespace quillmar::fuzz {

/// Lines 1 to `maxLines` of a file's bytes, as text; the mark is no part of the text.
inline std::vector<std::u32string> ReferenceLines(const platform::Codec& codec, std::string_view bytes,
                                                  std::size_t maxLines = std::numeric_limits<std::size_t>::max()) {
  std::vector<std::string> lines = platform::SplitLines(bytes, maxLines);
  const bool mark = bytes.starts_with("\xEF\xBB\xBF");
  bool valid = true, wide = false;
  for (const auto& line : lines)
    for (char32_t c : platform::FromUtf8(line)) {
      valid &= !(c >= 0xDC80 && c <= 0xDCFF);  // how FromUtf8 keeps a byte that is not UTF-8
      wide |= c >= 0x80;
    }
  const bool utf8 = mark || (valid && wide);
  if (mark) lines = platform::SplitLines(bytes.substr(3), maxLines);
  std::vector<std::u32string> out;
  for (const auto& line : lines) out.push_back(utf8 ? platform::FromUtf8(line) : codec.Decode(line));
  return out;
}

}  // namespace quillmar::fuzz
