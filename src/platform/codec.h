#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar::platform {

/// Conversion between program text (one char32_t per character) and code page 932 bytes.
class Codec {
 public:
  virtual ~Codec() = default;

  /// A character without a code page 932 form becomes the one-byte substitute '?'.
  virtual std::string Encode(std::u32string_view text) const = 0;
  /// Bytes that do not decode become U+30FB.
  virtual std::u32string Decode(std::string_view bytes) const = 0;
  virtual bool IsDoubleByte(char32_t c) const = 0;
  /// True when Encode gives `c` a code page 932 form of its own rather than
  /// the substitute: what a round trip of `c` through the conversion shows.
  virtual bool HasForm(char32_t c) const = 0;
  /// What Encode(text).size() would be, without converting.
  virtual std::int64_t ByteLength(std::u32string_view text) const = 0;
};

}  // namespace quillmar::platform
