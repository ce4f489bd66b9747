// Writes a bitmap of the code points whose code page 932 form is two bytes,
// as asked of glibc iconv, for the codec to count bytes without converting.
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "cp932_encode_one.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_cp932_table OUTPUT\n");
    return 2;
  }
  iconv_t cd = iconv_open("CP932", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open CP932");
    return 1;
  }
  std::array<std::uint8_t, 0x10000 / 8> bits{};
  for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    unsigned char out[8];
    if (EncodeOne(cd, cp, out) == 2) bits[cp / 8] |= static_cast<std::uint8_t>(1u << (cp % 8));
  }
  iconv_close(cd);
  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  for (std::size_t i = 0; i < bits.size(); ++i) std::fprintf(f, "%u,%s", bits[i], (i % 32 == 31) ? "\n" : "");
  return std::fclose(f) == 0 ? 0 : 1;
}
