// Writes the code page 932 conversion as tables, asked of glibc iconv one
// character and one byte pair at a time, so that a program can convert
// without loading iconv's modules at start.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "cp932_encode_one.h"

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

/// The UTF-32 characters `in` decodes to, or kNone on EILSEQ, kNone - 1 on EINVAL.
std::uint32_t DecodeOne(iconv_t cd, const char* bytes, size_t n, size_t& consumed) {
  char in[2] = {bytes[0], n > 1 ? bytes[1] : '\0'};
  char out[16];
  char* inp = in;
  char* outp = out;
  size_t inleft = n, outleft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  consumed = n - inleft;
  if (r == static_cast<size_t>(-1) && consumed == 0) return errno == EINVAL ? kNone - 1 : kNone;
  if (outp - out != 4) return kNone;
  const auto* u = reinterpret_cast<const unsigned char*>(out);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_cp932_maps OUTPUT\n");
    return 2;
  }
  iconv_t to932 = iconv_open("CP932", "UTF-32LE");
  iconv_t from932 = iconv_open("UTF-32LE", "CP932");
  if (to932 == reinterpret_cast<iconv_t>(-1) || from932 == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open CP932");
    return 1;
  }
  // Encoding: 0 no form; 0x100 | b one byte; lead << 8 | trail two bytes;
  // 0xFFFF nothing at all (a character iconv drops).
  std::vector<std::uint16_t> encode(0x10000, 0);
  for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
    unsigned char o[8];
    const int n = EncodeOne(to932, cp, o);
    if (n < 0) continue;
    switch (n) {
      case 0: encode[cp] = 0xFFFF; break;
      case 1: encode[cp] = static_cast<std::uint16_t>(0x100 | o[0]); break;
      case 2:
        if (o[0] < 0x81) {
          std::fprintf(stderr, "U+%04X: unexpected two-byte form\n", cp);
          return 1;
        }
        encode[cp] = static_cast<std::uint16_t>(o[0] << 8 | o[1]);
        break;
      default: std::fprintf(stderr, "U+%04X: more than two bytes\n", cp); return 1;
    }
  }
  // Decoding: a byte alone, or 0xFFFFFFFF; a byte that needs a second one;
  // each pair that such a byte starts, or 0xFFFF.
  std::vector<std::uint32_t> single(256, kNone);
  std::vector<std::uint8_t> lead(256, 0);
  std::vector<std::uint16_t> pair(0x10000, 0xFFFF);
  for (int b = 0; b < 256; ++b) {
    const char one[1] = {static_cast<char>(b)};
    size_t consumed = 0;
    const std::uint32_t c = DecodeOne(from932, one, 1, consumed);
    if (c == kNone - 1) {
      lead[b] = 1;
      for (int t = 0; t < 256; ++t) {
        const char two[2] = {static_cast<char>(b), static_cast<char>(t)};
        const std::uint32_t p = DecodeOne(from932, two, 2, consumed);
        if (p >= 0xFFFF || consumed != 2) continue;
        pair[b << 8 | t] = static_cast<std::uint16_t>(p);
      }
    } else if (c != kNone && consumed == 1) {
      single[b] = c;
    }
  }
  iconv_close(to932);
  iconv_close(from932);

  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  auto table = [&](const char* decl, auto& values, const char* format) {
    std::fprintf(f, "%s = {\n", decl);
    for (std::size_t i = 0; i < values.size(); ++i)
      std::fprintf(f, format, static_cast<unsigned>(values[i]), (i % 16 == 15) ? "\n" : "");
    std::fprintf(f, "};\n");
  };
  table("constexpr std::uint16_t kEncode[0x10000]", encode, "%u,%s");
  table("constexpr std::uint32_t kSingle[256]", single, "%uu,%s");
  table("constexpr std::uint8_t kLead[256]", lead, "%u,%s");
  table("constexpr std::uint16_t kPair[0x10000]", pair, "%u,%s");
  return std::fclose(f) == 0 ? 0 : 1;
}
