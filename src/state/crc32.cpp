#include "state/crc32.h"

#include <array>

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#include <immintrin.h>
#if defined(__clang__)
// The C library's header spells bool the C way, which clang's C++ does not know.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define QUILLMAR_CRC_FOLDS 1
#endif

namespace quillmar::state {
namespace {

// Not zlib's own: the command line links statically, and Debian's zlib for
// that is not built to go into a position-independent program.
const std::array<std::array<std::uint32_t, 256>, 8>& Tables() {
  static const auto table = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
      for (std::size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
    return t;
  }();
  return table;
}

#if QUILLMAR_CRC_FOLDS
// Sixteen bytes at a time by carry-less multiplication: a block is folded
// into the next by multiplying its halves by x^191 and x^127 modulo the
// polynomial (x^575 and x^511 across four blocks), each constant as a
// bit-reflected 64-bit lane; the product carries one more factor of x.
// What is left is a 16-byte message worth the same, which the table finishes.
// No table: the records checked between system calls find it out of cache.
__attribute__((target("pclmul"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

inline __m128i Load(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

__attribute__((target("pclmul"))) std::uint32_t Crc32Folded(std::uint32_t crc, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  const __m128i one = _mm_set_epi64x(static_cast<long long>(0x9ba54c6f00000000ull),
                                     static_cast<long long>(0x65673b4600000000ull));
  __m128i x;
  if (n >= 64) {
    const __m128i four = _mm_set_epi64x(static_cast<long long>(0xcad38e8f00000000ull),
                                        static_cast<long long>(0x653d982200000000ull));
    __m128i a = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i b = Load(p + 16), c = Load(p + 32), d = Load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
      a = Fold(a, four, Load(p));
      b = Fold(b, four, Load(p + 16));
      c = Fold(c, four, Load(p + 32));
      d = Fold(d, four, Load(p + 48));
    }
    x = Fold(Fold(Fold(a, one, b), one, c), one, d);
  } else {
    x = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    p += 16;
    n -= 16;
  }
  for (; n >= 16; p += 16, n -= 16) x = Fold(x, one, Load(p));
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  const std::uint32_t r =
      Crc32ByTable(0, std::string_view(reinterpret_cast<const char*>(rest), sizeof rest));
  return Crc32ByTable(r, std::string_view(reinterpret_cast<const char*>(p), n));
}
#endif

}  // namespace

std::uint32_t Crc32ByTable(std::uint32_t crc, std::string_view bytes) {
  const auto& table = Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    const std::uint32_t lo = crc ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                    static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    crc = table[7][lo & 0xff] ^ table[6][(lo >> 8) & 0xff] ^ table[5][(lo >> 16) & 0xff] ^ table[4][lo >> 24] ^
          table[3][p[4]] ^ table[2][p[5]] ^ table[1][p[6]] ^ table[0][p[7]];
  }
  for (; n > 0; --n, ++p) crc = table[0][(crc ^ *p) & 0xff] ^ (crc >> 8);
  return crc;
}

std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) {
#if QUILLMAR_CRC_FOLDS
  // What the C library found at start-up: asking the processor again costs
  // more under a hypervisor than a whole record.
  static const bool folds = CPU_FEATURE_ACTIVE(PCLMULQDQ);
  if (folds && bytes.size() >= 16) return Crc32Folded(crc, bytes);
#endif
  return Crc32ByTable(crc, bytes);
}

}  // namespace quillmar::state
