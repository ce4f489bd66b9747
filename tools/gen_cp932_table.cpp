// Writes bitmaps of the code points whose code page 932 form is two bytes,
// and of those that have a form at all, as asked of glibc iconv, for the
// codec to count bytes and find unconvertible characters without converting.
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "cp932_encode_one.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_cp932_table DOUBLE_BYTE_OUTPUT HAS_FORM_OUTPUT\n");
    return 2;
  }
  iconv_t cd = iconv_open("CP932", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open CP932");
    return 1;
  }
  std::array<std::uint8_t, 0x10000 / 8> bits{}, form{};
  for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    unsigned char out[8];
    const int n = EncodeOne(cd, cp, out);
    const auto bit = static_cast<std::uint8_t>(1u << (cp % 8));
    if (n == 2) bits[cp / 8] |= bit;
    // A character iconv drops (no bytes at all) has no form either.
    if (n > 0) form[cp / 8] |= bit;
  }
  iconv_close(cd);
  auto write = [](const char* path, const std::array<std::uint8_t, 0x10000 / 8>& values) {
    FILE* f = std::fopen(path, "w");
    if (!f) {
      std::perror(path);
      return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) std::fprintf(f, "%u,%s", values[i], (i % 32 == 31) ? "\n" : "");
    return std::fclose(f) == 0;
  };
  return write(argv[1], bits) && write(argv[2], form) ? 0 : 1;
}
