#include "tag/text_rules.h"

namespace quillmar::tag {

std::int32_t lenlen(const platform::Codec& codec, std::u32string_view text) {
  return static_cast<std::int32_t>(codec.ByteLength(text));
}

std::u32string trimin(const platform::Codec& codec, std::u32string_view text, std::int32_t limit) {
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
std::size_t DisplayLength(std::u32string_view DecodeOutput) {
  std::size_t end = DecodeOutput.size();
  while (end > 0 && DecodeOutput[end - 1] == U' ') --end;
  const std::size_t nul = DecodeOutput.substr(0, end).find(U'\0');
  return nul == std::u32string_view::npos ? end : nul;
}

}  // namespace

std::u32string FieldDisplayText(std::u32string_view DecodeOutput) {
  return std::u32string(DecodeOutput.substr(0, DisplayLength(DecodeOutput)));
}

void CutToDisplayText(std::u32string& DecodeOutput) { DecodeOutput.resize(DisplayLength(DecodeOutput)); }

}  // namespace quillmar::tag
