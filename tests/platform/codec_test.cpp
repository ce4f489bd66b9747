/*
 * Tests conversion between UTF-32 and code page 932, and between UTF-32 and UTF-8. The code page
 * tests share one Cp932Codec and check that encoding, byte counts, character widths and HasForm
 * agree with each other; Cp932TableCodec must give the same HasForm answers. Text that cannot be
 * converted is replaced by a mark, except that invalid UTF-8 bytes are kept so that file names
 * survive.
 */
#include <gtest/gtest.h>

#include "platform/posix/cp932_codec.h"
#include "platform/posix/cp932_table_codec.h"
#include "platform/utf8.h"

namespace quillmar::platform {
namespace {

// Built on first use and then shared by all tests.
const Cp932Codec& Codec() {
  static const Cp932Codec codec;
  return codec;
}

struct EncodeCase {
  std::u32string text;
  std::string bytes;
};

class EncodeTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTable, EncodesAndCountsBytes) {
  const auto& c = GetParam();
  EXPECT_EQ(Codec().Encode(c.text), c.bytes);
  // The count must equal the length of the encoded text, with substitutes included: "a", U+00E9,
  // "b" counts 3.
  EXPECT_EQ(Codec().ByteLength(c.text), static_cast<std::int64_t>(c.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Cp932, EncodeTable,
                         ::testing::Values(EncodeCase{U"", ""}, EncodeCase{U"ABC", "ABC"},
                                           EncodeCase{U"漢字", "\x8A\xBF\x8E\x9A"},
                                           // Half-width katakana take one byte each.
                                           EncodeCase{U"ｱｲｳ", "\xB1\xB2\xB3"},
                                           // ソ's second byte is the backslash byte.
                                           EncodeCase{U"ソ", "\x83\x5C"},
                                           EncodeCase{U"２０００", "\x82\x51\x82\x4F\x82\x4F\x82\x4F"},
                                           // No code page 932 form: one '?' each, even outside the BMP.
                                           EncodeCase{U"a\u00E9b", "a?b"}, EncodeCase{U"\U0001F600", "?"},
                                           EncodeCase{std::u32string(U"x\0y", 3), std::string("x\0y", 3)}));

TEST(Codec, DoubleByteIsWhatTheEncodingTakesTwoBytesFor) {
  // The second list holds one-byte characters and others without a form, whose substitute '?'
  // takes one byte. The lone surrogate 0xD800 belongs to the latter.
  for (char32_t c : {U'漢', U'ア', U'Ａ', U'　', U'ソ', U'①'}) EXPECT_TRUE(Codec().IsDoubleByte(c)) << int(c);
  for (char32_t c : {U'A', U'ｱ', U'?', U'\u00E9', U'\U0001F600', char32_t{0xD800}})
    EXPECT_FALSE(Codec().IsDoubleByte(c)) << int(c);
}

TEST(Codec, DecodesAndMarksBytesThatDoNotDecode) {
  EXPECT_EQ(Codec().Decode("\x8A\xBF\x8E\x9A"), U"漢字");
  EXPECT_EQ(Codec().Decode("\x83\x5C"), U"ソ");
  EXPECT_EQ(Codec().Decode("\xB1"), U"ｱ");
  // A lead byte at the very end, and one followed by a byte that cannot trail it.
  EXPECT_EQ(Codec().Decode("ab\x82"), U"ab\u30FB");
  // Only the lead byte turns into the mark. The space after it is decoded on its own, so three
  // bytes give three characters.
  EXPECT_EQ(Codec().Decode("\x82\x20z"), U"\u30FB z");
  EXPECT_EQ(Codec().Decode(std::string("A\0B", 3)), std::u32string(U"A\0B", 3));
}

TEST(Codec, EveryDoubleByteSequenceRoundTripsOrDecodesToTheMark) {
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // Bytes 0xA0 to 0xDF do not start a pair; the half-width katakana lie there as single bytes.
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      std::u32string text = Codec().Decode(bytes);
      ASSERT_EQ(text.size(), 1u) << lead << " " << trail;
      // U+30FB is the mark but also a real character of the code page, so its own pair is passed
      // over here as well.
      if (text[0] != 0x30FB) {
        // Compares the length and not the bytes, because code page 932 holds some characters twice
        // and encoding may choose the other pair.
        EXPECT_EQ(Codec().ByteLength(text), 2) << lead << " " << trail;
      }
    }
  }
}

// A character has a form exactly when converting it alone gives something
// other than the substitute: both codecs, every character of the first plane.
TEST(Codec, HasFormIsWhatTheConversionGivesBesidesTheSubstitute) {
  const Cp932TableCodec table;
  for (char32_t c = 1; c < 0x10000; ++c) {
    // Surrogates are not characters by themselves, so they are left out.
    if (c >= 0xD800 && c < 0xE000) continue;
    const char32_t one[1] = {c};
    // '?' has a form and encodes to itself, so without the exception it would look like a
    // substitute.
    const bool substituted = c != U'?' && Codec().Encode(std::u32string_view(one, 1)) == "?";
    // ASSERT stops at the first difference; EXPECT could print tens of thousands of them.
    ASSERT_EQ(Codec().HasForm(c), !substituted) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(table.HasForm(c), !substituted) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Codec, HasFormOfTypicalCharacters) {
  const Cp932TableCodec table;
  struct Case {
    char32_t c;
    bool form;
  };
  for (const Case& k : {Case{U'a', true}, Case{U'?', true}, Case{U'漢', true}, Case{U'ｱ', true}, Case{U'〜', true},
                        Case{U'é', false}, Case{U'ö', false}, Case{U'한', false}, Case{U'\U0001F600', false},
                        Case{U'\U000E0041', false}, Case{U'\uFE0F', false}}) {
    EXPECT_EQ(Codec().HasForm(k.c), k.form) << std::hex << static_cast<unsigned>(k.c);
    EXPECT_EQ(table.HasForm(k.c), k.form) << std::hex << static_cast<unsigned>(k.c);
  }
}

TEST(Utf8, InvalidBytesSurviveTheRoundTrip) {
  // 0xFF and 0xFE never occur in valid UTF-8, yet both must come back unchanged, or the name would
  // no longer lead to its file.
  const std::string name = "caf\xC3\xA9-\xFF\xFE.mp3";
  const std::u32string text = FromUtf8(name);
  EXPECT_EQ(text.substr(0, 5), U"café-");
  EXPECT_EQ(ToUtf8(text), name);
  EXPECT_EQ(ToUtf8(U"曲名"), "\xE6\x9B\xB2\xE5\x90\x8D");
}

TEST(Utf8, EveryWidthAndWhatHasNoFormEncodeToTheirBytes) {
  struct Case {
    std::u32string text;
    std::string bytes;
  };
  // The rows cover one to four bytes. U+DC80 stands for the single raw byte 0x80, while another
  // lone surrogate and a value above U+10FFFF become U+FFFD, which is EF BF BD.
  for (const Case& k : {Case{U"", ""}, Case{U"a/b", "a/b"}, Case{U"\u00e9", "\xC3\xA9"},
                        Case{U"\u30fc\u6f22", "\xE3\x83\xBC\xE6\xBC\xA2"}, Case{U"\U0001F600", "\xF0\x9F\x98\x80"},
                        Case{U"\U0010FFFF", "\xF4\x8F\xBF\xBF"}, Case{std::u32string(1, char32_t{0xDC80}), "\x80"},
                        Case{std::u32string(1, char32_t{0xD800}), "\xEF\xBF\xBD"},
                        Case{std::u32string(1, char32_t{0x110000}), "\xEF\xBF\xBD"}}) {
    EXPECT_EQ(ToUtf8(k.text), k.bytes);
    // Starts with text in it, to show that AppendUtf8 adds to the string and keeps what was there.
    std::string out = "x/";
    AppendUtf8(k.text, out);
    EXPECT_EQ(out, "x/" + k.bytes);
  }
}

}  // namespace
}  // namespace quillmar::platform
