#pragma once

#include "platform/codec.h"

namespace quillmar::platform {

/// Code page 932 from tables that the build asks of the same glibc iconv
/// "CP932": converts as Cp932Codec does, without loading iconv's modules, so
/// that a short-lived program starts at once.
class Cp932TableCodec final : public Codec {
 public:
  std::string Encode(std::u32string_view text) const override;
  std::u32string Decode(std::string_view bytes) const override;
  bool IsDoubleByte(char32_t c) const override;
  bool HasForm(char32_t c) const override;
  std::int64_t ByteLength(std::u32string_view text) const override;
};

}  // namespace quillmar::platform
