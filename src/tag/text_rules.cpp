#include "tag/text_rules.h"

#include <cstdio>

namespace quillmar::tag {

std::int32_t ByteLength(const platform::Codec& codec, std::u32string_view text) {
  return static_cast<std::int32_t>(codec.ByteLength(text));
}

std::u32string CutToBytes(const platform::Codec& codec, std::u32string_view text, std::int32_t limit) {
  std::int32_t count = 0;
  std::u32string_view result;
  // Bounded by the limit: past the end of the text each step counts one byte.
  for (std::int32_t j = 1; j <= limit; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    const bool inside = jj <= text.size();
    count += (inside && codec.IsDoubleByte(text[jj - 1])) ? 2 : 1;
    result = text.substr(0, inside ? jj : text.size());
    if (count == limit) return std::u32string(result);
    if (count == limit + 1) {
      std::u32string cut(text.substr(0, jj - 1));
      cut.push_back(U'\0');
      return cut;
    }
  }
  return std::u32string(result);
}

std::u32string CharsWithoutForm(const platform::Codec& codec, std::u32string_view text, std::size_t most) {
  std::u32string found;
  // Bounded: a pasted page of Korean must not cost a search per character.
  for (std::size_t i = 0; i < text.size() && found.size() < most; ++i) {
    const char32_t c = text[i];
    // ASCII always has its form: most keystrokes end here.
    if (c >= 0x80 && !codec.HasForm(c) && found.find(c) == std::u32string::npos) found.push_back(c);
  }
  return found;
}

std::u32string WithSubstitutes(const platform::Codec& codec, std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out)
    if (c >= 0x80 && !codec.HasForm(c)) c = U'?';
  return out;
}

std::u32string ListChars(std::u32string_view chars, std::size_t most) {
  // Marks, joiners, selectors and the like show nothing on their own.
  auto invisible = [](char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x300 && c < 0x370) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || (c >= 0xE0000 && c <= 0xE01EF);
  };
  std::u32string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (i == most) {
      out += U" …";
      break;
    }
    if (i) out.push_back(U' ');
    if (invisible(chars[i])) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(chars[i]));
      for (const char* p = code; *p; ++p) out.push_back(static_cast<char32_t>(*p));
    } else {
      out.push_back(chars[i]);
    }
  }
  return out;
}

std::u32string DecodeField(const platform::Codec& codec, std::u32string_view DecodeInput, std::uint8_t DecodeLimit) {
  // A text of at most the limit's bytes never meets the limit before its
  // last character: it comes back whole. One count instead of one a character.
  if (codec.ByteLength(DecodeInput) <= DecodeLimit) return std::u32string(DecodeInput);
  std::u32string DecodeOutput;
  DecodeOutput.reserve(DecodeInput.size());
  unsigned count = 0;
  for (char32_t c : DecodeInput) {
    DecodeOutput.push_back(c);
    count += codec.IsDoubleByte(c) ? 2 : 1;
    if (count == DecodeLimit) break;
  }
  return DecodeOutput;
}

namespace {

/// How many characters of `DecodeOutput` an edit box shows.
std::size_t DisplayLength(std::u32string_view DecodeOutput, bool comment) {
  std::size_t end = DecodeOutput.size();
  while (end > 0 && DecodeOutput[end - 1] == U' ') --end;
  const std::size_t nul = DecodeOutput.substr(0, end).find(U'\0');
  if (nul == std::u32string_view::npos) return end;
  end = nul;
  // A comment's zeros end an ID3v1.1 comment, whose writer may have filled
  // it with spaces before putting the track number into its last two bytes.
  while (comment && end > 0 && DecodeOutput[end - 1] == U' ') --end;
  return end;
}

}  // namespace

std::u32string FieldDisplayText(std::u32string_view DecodeOutput, bool comment) {
  return std::u32string(DecodeOutput.substr(0, DisplayLength(DecodeOutput, comment)));
}

void CutToDisplayText(std::u32string& DecodeOutput, bool comment) {
  DecodeOutput.resize(DisplayLength(DecodeOutput, comment));
}

}  // namespace quillmar::tag
