/*
 * Compares two code page 932 converters on the same input, with the iconv one as the reference, so
 * no expected text is written out. One sweep covers the code points below 0x10000 and a few
 * special ones, another covers single bytes and byte pairs, and a last test mixes random bytes.
 * The fixture builds both converters anew for each test.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/posix/cp932_codec.h"
#include "platform/posix/cp932_table_codec.h"

namespace quillmar::platform {
namespace {

// The tables must convert exactly as iconv does through Cp932Codec.
class Cp932TableCodecTest : public ::testing::Test {
 protected:
  Cp932Codec iconv_;
  Cp932TableCodec table_;
};

TEST_F(Cp932TableCodecTest, EveryCharacterEncodesAndCountsAsThroughIconv) {
  int differ = 0;
  // The sweep includes the surrogates D800 to DFFF, and stops after five differences so that a
  // broken table does not flood the log.
  for (char32_t c = 0; c < 0x10000 && differ < 5; ++c) {
    // Beside a kanji, so that the conversion does not take the ASCII shortcut.
    const std::u32string text{U'漢', c};
    if (table_.Encode(text) != iconv_.Encode(text) || table_.IsDoubleByte(c) != iconv_.IsDoubleByte(c)) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
      ++differ;
    }
  }
  for (char32_t c : {U'\U0001F600', U'\U000E0041', char32_t{0x10FFFF}, char32_t{0x110000}, char32_t{0xD800}})
    EXPECT_EQ(table_.Encode(std::u32string{U'a', c}), iconv_.Encode(std::u32string{U'a', c}))
        << std::hex << static_cast<unsigned>(c);
}

TEST_F(Cp932TableCodecTest, EveryByteAndPairDecodesAsThroughIconv) {
  int differ = 0;
  for (int b = 0; b < 256 && differ < 5; ++b) {
    const std::string alone{static_cast<char>(b)};
    if (table_.Decode(alone) != iconv_.Decode(alone)) {
      ADD_FAILURE() << "byte " << b;
      ++differ;
    }
    for (int t = 0; t < 256 && differ < 5; ++t) {
      // After a double-byte character and before a letter, off the ASCII shortcut.
      const std::string bytes = "\x88\x9f" + std::string{static_cast<char>(b), static_cast<char>(t)} + "A";
      if (table_.Decode(bytes) != iconv_.Decode(bytes)) {
        ADD_FAILURE() << "bytes " << b << " " << t;
        ++differ;
      }
    }
  }
}

TEST_F(Cp932TableCodecTest, MixedTextsConvertAsThroughIconv) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(932);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int n = 0; n < 2000; ++n) {
    // Lengths run from 1 to 40 and start over: n = 39 gives 40 bytes, n = 40 gives 1.
    std::string bytes(1 + n % 40, '\0');
    for (char& b : bytes) b = static_cast<char>(byte(random));
    const std::u32string text = iconv_.Decode(bytes);
    ASSERT_EQ(table_.Decode(bytes), text);
    ASSERT_EQ(table_.Encode(text), iconv_.Encode(text));
    ASSERT_EQ(table_.ByteLength(text), iconv_.ByteLength(text));
  }
}

}  // namespace
}  // namespace quillmar::platform
