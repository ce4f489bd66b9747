#pragma once

#include <iconv.h>

#include "platform/codec.h"

namespace quillmar::platform {

/// Code page 932 through glibc iconv "CP932"; byte counting from a table
/// generated at build time from the same conversion.
class Cp932Codec final : public Codec {
 public:
  Cp932Codec();
  ~Cp932Codec() override;
  Cp932Codec(const Cp932Codec&) = delete;
  Cp932Codec& operator=(const Cp932Codec&) = delete;

  std::string Encode(std::u32string_view text) const override;
  std::u32string Decode(std::string_view bytes) const override;
  bool IsDoubleByte(char32_t c) const override;
  bool HasForm(char32_t c) const override;
  std::int64_t ByteLength(std::u32string_view text) const override;

 private:
  iconv_t to932_;
  iconv_t from932_;
};

}  // namespace quillmar::platform
