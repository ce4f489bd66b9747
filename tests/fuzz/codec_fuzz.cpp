// The code page 932 codec over any bytes and any characters: what ByteLength
// counts is what Encode writes, and decoding never loses a character.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/cp932_codec.h"

namespace {

// Names the broken invariant, then stops the run.
#define Check(ok) \
  ((ok) ? (void)0 : (std::fprintf(stderr, "invariant broken: %s (line %d)\n", #ok, __LINE__), std::abort()))

/// Characters from the input: two bytes each (the whole of the BMP, where
/// code page 932 lives), or, when the first byte is odd, three bytes each so
/// that values past U+FFFF and past U+10FFFF come too.
std::u32string Characters(const std::uint8_t* data, std::size_t size) {
  std::u32string text;
  if (size == 0) return text;
  const std::size_t step = (data[0] & 1) ? 3 : 2;
  for (std::size_t i = 1; i + step <= size; i += step) {
    char32_t c = data[i] | (static_cast<char32_t>(data[i + 1]) << 8);
    if (step == 3) c |= static_cast<char32_t>(data[i + 2] & 0x3F) << 16;
    text.push_back(c);
  }
  return text;
}

bool ValidCharacter(char32_t c) { return c < 0x110000 && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quillmar::platform::Cp932Codec codec;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Decoding: never more characters than bytes, never fewer than half of
  // them, every one a real character; encoding it again gives exactly as
  // many bytes as the byte count says, and decodes to the same text.
  const std::u32string decoded = codec.Decode(bytes);
  Check(decoded.size() <= bytes.size());
  Check(decoded.size() * 2 >= bytes.size());
  for (char32_t c : decoded) Check(ValidCharacter(c));
  const std::string reencoded = codec.Encode(decoded);
  Check(static_cast<std::int64_t>(reencoded.size()) == codec.ByteLength(decoded));
  Check(codec.Decode(reencoded) == decoded);
  // Encoding any characters: one or two bytes each, as IsDoubleByte says;
  // a character without a form becomes "?" and comes back as "?".
  const std::u32string text = Characters(data, size);
  const std::string encoded = codec.Encode(text);
  Check(static_cast<std::int64_t>(encoded.size()) == codec.ByteLength(text));
  const std::u32string back = codec.Decode(encoded);
  Check(back.size() == text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (back[i] == text[i]) continue;
    // Only characters code page 932 lacks (shown as "?") or spells through
    // another character (a compatibility form such as U+00A5 -> 0x5C) differ;
    // either way the byte count of the original is what was written.
    Check(codec.IsDoubleByte(text[i]) == codec.IsDoubleByte(back[i]) || back[i] == U'?');
    Check(back[i] == U'?' ? !codec.IsDoubleByte(text[i]) : true);
  }
  return 0;
}
