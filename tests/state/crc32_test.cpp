// The undo history's checksum: the standard CRC-32 check value, and the
// folded path giving the table's result at every length and register, since
// a record checked one way and written the other would read as damage.
#include "state/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quillmar::testing {
namespace {

using state::Crc32;
using state::Crc32ByTable;

TEST(Crc32, GivesTheCheckValueOfZlibsPolynomialBothWays) {
  EXPECT_EQ(~Crc32(~0u, "123456789"), 0xCBF43926u);
  EXPECT_EQ(~Crc32ByTable(~0u, "123456789"), 0xCBF43926u);
  EXPECT_EQ(~Crc32(~0u, std::string(64, '\0')), 0x758D6336u);
}

TEST(Crc32, FoldedAndTableAgreeAtEveryLengthAndStartingRegister) {
  std::string bytes;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 1100; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(seed >> 16));
  }
  // Lengths around each path's edges: under one block, one to four blocks,
  // four-block runs with every remainder, and a record of a step's size.
  for (const std::uint32_t start : {0u, ~0u, 0x12345678u}) {
    for (std::size_t n = 0; n <= 300; ++n) {
      const std::string_view part(bytes.data(), n);
      ASSERT_EQ(Crc32(start, part), Crc32ByTable(start, part)) << "length " << n << " from " << start;
    }
    for (const std::size_t n : {511u, 512u, 513u, 610u, 1024u, 1100u})
      ASSERT_EQ(Crc32(start, std::string_view(bytes.data(), n)), Crc32ByTable(start, std::string_view(bytes.data(), n)))
          << "length " << n;
  }
  // Carried on in pieces, as a record's head and payload are.
  const std::string_view all(bytes.data(), 610);
  EXPECT_EQ(Crc32(Crc32(~0u, all.substr(0, 6)), all.substr(6)), Crc32ByTable(~0u, all));
  // An unaligned start.
  EXPECT_EQ(Crc32(~0u, std::string_view(bytes.data() + 3, 200)), Crc32ByTable(~0u, std::string_view(bytes.data() + 3, 200)));
}

}  // namespace
}  // namespace quillmar::testing
