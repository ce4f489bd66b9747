// One character's code page 932 form, as glibc iconv gives it, for the
// build-time table generators.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>

/// Converts `cp` with `to932` (CP932 from UTF-32LE) into `out` (8 bytes);
/// the number of bytes, or -1 when iconv has no form for it.
inline int EncodeOne(iconv_t to932, std::uint32_t cp, unsigned char* out) {
  char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), static_cast<char>((cp >> 16) & 0xFF),
                static_cast<char>((cp >> 24) & 0xFF)};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  std::size_t inleft = sizeof in, outleft = 8;
  iconv(to932, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to932, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1)) return -1;
  return static_cast<int>(outp - reinterpret_cast<char*>(out));
}
