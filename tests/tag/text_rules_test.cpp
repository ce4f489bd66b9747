/*
 * Tables of cases for the rules that turn text into tag fields and back: how many code page 932
 * bytes it takes, where it is cut, how a field is decoded and trimmed for display, and which
 * characters cannot be stored. The cutting and decoding cases centre on a limit that falls inside
 * a double-byte character. The last tests cover how unstorable characters are found, replaced and
 * listed, with a cap at both the search and the list.
 */
#include "tag/text_rules.h"

#include <gtest/gtest.h>

#include "platform/posix/cp932_codec.h"

namespace quillmar::tag {
namespace {

const platform::Cp932Codec& Codec() {
  static const platform::Cp932Codec codec;
  return codec;
}

std::u32string Repeat(std::u32string_view s, int n) {
  std::u32string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A string rather than a literal, since appending U"\0" as a pointer would stop at its zero and
// add nothing.
const std::u32string kNul(1, U'\0');

struct LenCase {
  std::u32string text;
  std::int32_t bytes;
};
class ByteLengthTable : public ::testing::TestWithParam<LenCase> {};
TEST_P(ByteLengthTable, CountsCodePage932Bytes) { EXPECT_EQ(ByteLength(Codec(), GetParam().text), GetParam().bytes); }
// Half-width kana count one byte and full-width digits two, so the mixed case is 1 + 2 + 1 = 4.
// The last character has no form in the code page and counts as the one byte of its substitute.
INSTANTIATE_TEST_SUITE_P(Cases, ByteLengthTable,
                         ::testing::Values(LenCase{U"", 0}, LenCase{U"abc", 3}, LenCase{U"漢字塔", 6},
                                           LenCase{U"ｱｲｳｴｵ", 5}, LenCase{U"２０００", 8}, LenCase{U"a漢ｱ", 4},
                                           LenCase{U"\u00E9", 1}));

struct TrimCase {
  const char* name;
  std::u32string text;
  std::int32_t limit;
  std::u32string result;
};
class CutToBytesTable : public ::testing::TestWithParam<TrimCase> {};
TEST_P(CutToBytesTable, CutsToTheLimit) {
  const auto& c = GetParam();
  EXPECT_EQ(CutToBytes(Codec(), c.text, c.limit), c.result);
  // Text over the limit must come out at exactly the limit, because a zero takes the place of a
  // character cut in half. Text within it comes back as it is, without padding.
  if (ByteLength(Codec(), c.text) > c.limit) {
    EXPECT_EQ(ByteLength(Codec(), CutToBytes(Codec(), c.text, c.limit)), c.limit);
  }
}
// Sixteen kanji are 32 bytes and split cleanly at 30. The year 199年 is 5 bytes: its last character
// would cover bytes 4 and 5, so a zero fills the fourth.
INSTANTIATE_TEST_SUITE_P(Cases, CutToBytesTable,
                         ::testing::Values(TrimCase{"SixteenKanji", Repeat(U"漢", 16), 30, Repeat(U"漢", 15)},
                                           TrimCase{"LetterThenFifteenKanji", U"A" + Repeat(U"漢", 15), 30,
                                                    U"A" + Repeat(U"漢", 14) + kNul},
                                           TrimCase{"ShortTextWhole", U"0123456789", 30, U"0123456789"},
                                           TrimCase{"FullWidthYear", U"２０００", 4, U"２０"},
                                           TrimCase{"ThirtyOneAscii", Repeat(U"a", 31), 30, Repeat(U"a", 30)},
                                           TrimCase{"YearWithKanjiAcross", U"199年", 4, U"199" + kNul},
                                           TrimCase{"HalfWidthKana", Repeat(U"ｱ", 31), 30, Repeat(U"ｱ", 30)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
  const char* name;
  std::u32string input;
  std::uint8_t limit;
  std::u32string output;
};
class DecodeFieldTable : public ::testing::TestWithParam<DecodeCase> {};
// The comparison is for equality, not for reaching or passing the limit, so a caller cannot rely
// on the result fitting into that many bytes.
TEST_P(DecodeFieldTable, StopsWhereTheCountMeetsTheLimit) {
  const auto& c = GetParam();
  EXPECT_EQ(DecodeField(Codec(), c.input, c.limit), c.output);
}
// In the cut year two full-width digits already make 4 bytes, so the padding spaces behind them
// are dropped. Thirty kanji-free letters meet the limit only at their end.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeFieldTable,
                         ::testing::Values(DecodeCase{"FifteenKanjiOfThirtyCharacters",
                                                      Repeat(U"漢", 15) + Repeat(U"x", 15), 30, Repeat(U"漢", 15)},
                                           // The count goes 29 -> 31 and never equals 30: the whole input comes back.
                                           DecodeCase{"LetterThenKanjiSkipsTheLimit", U"A" + Repeat(U"漢", 29), 30,
                                                      U"A" + Repeat(U"漢", 29)},
                                           DecodeCase{"ThirtyAsciiWhole", Repeat(U"b", 30), 30, Repeat(U"b", 30)},
                                           DecodeCase{"YearOfFourDigits", U"1999", 4, U"1999"},
                                           DecodeCase{"AssignedYearCutAfterFourBytes", U"２０  ", 4, U"２０"},
                                           DecodeCase{"Empty", U"", 30, U""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The order shows in the second case: the text ends in zeros, so no space is trailing when spaces
// are removed, and the two before the zeros survive. The ideographic space is not trimmed.
TEST(FieldDisplayText, RemovesTrailingSpacesThenEndsAtTheFirstNul) {
  EXPECT_EQ(FieldDisplayText(U"word" + std::u32string(26, U'\0')), U"word");
  EXPECT_EQ(FieldDisplayText(U"word  " + std::u32string(24, U'\0')), U"word  ");
  EXPECT_EQ(FieldDisplayText(U"word" + std::u32string(26, U' ')), U"word");
  EXPECT_EQ(FieldDisplayText(U"  lead"), U"  lead");
  EXPECT_EQ(FieldDisplayText(U"漢字　"), U"漢字　");
}

// With the flag set, spaces are also removed after the cut at the zero. The 22 spaces fill the
// 6-byte text to the 28 bytes a comment has beside a track number. Leading spaces stay in either
// mode.
TEST(FieldDisplayText, ACommentAlsoLosesTheSpacesBeforeItsZeros) {
  // An ID3v1.1 comment that its writer filled with spaces before the track number.
  EXPECT_EQ(FieldDisplayText(U"CD rip" + std::u32string(22, U' ') + U'\0' + U'\x07', true), U"CD rip");
  EXPECT_EQ(FieldDisplayText(U"CD rip" + std::u32string(22, U' ') + U'\0' + U'\x07'),
            U"CD rip" + std::u32string(22, U' '));
  EXPECT_EQ(FieldDisplayText(U"  lead  ", true), U"  lead");
  EXPECT_EQ(FieldDisplayText(U"note\0  more", true), U"note");
}

struct NoFormCase {
  const char* name;
  std::u32string text;
  std::u32string missing;      // CharsWithoutForm
  std::u32string substituted;  // WithSubstitutes
};
class NoFormTable : public ::testing::TestWithParam<NoFormCase> {};
// A question mark that was in the text to begin with is not reported. Missing characters are
// listed once, in order of first appearance, but replaced at each occurrence: é is listed once and
// substituted twice.
TEST_P(NoFormTable, FindsWhatWouldBecomeTheSubstitute) {
  const NoFormCase& c = GetParam();
  EXPECT_EQ(CharsWithoutForm(Codec(), c.text), c.missing);
  EXPECT_EQ(WithSubstitutes(Codec(), c.text), c.substituted);
  // What the tag gets reads back as the substituted text.
  EXPECT_EQ(Codec().Decode(Codec().Encode(c.text)), Codec().Decode(Codec().Encode(c.substituted)));
}
INSTANTIATE_TEST_SUITE_P(
    Texts, NoFormTable,
    ::testing::Values(NoFormCase{"Ascii", U"Plain? text", U"", U"Plain? text"},
                      NoFormCase{"Japanese", U"夜明けのｽｷｬｯﾄ〜", U"", U"夜明けのｽｷｬｯﾄ〜"},
                      NoFormCase{"AccentsEachOnce", U"Café Motörhead é", U"éö", U"Caf? Mot?rhead ?"},
                      NoFormCase{"Korean", U"한국", U"한국", U"??"}, NoFormCase{"Emoji", U"ok 😀", U"😀", U"ok ?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharsWithoutForm, AtMostTheFirstFew) {
  std::u32string hangul;
  // A hundred different characters, since repeated ones would be listed once and might never reach
  // the caps.
  for (char32_t c = 0xAC00; c < 0xAC00 + 100; ++c) hangul += c;
  EXPECT_EQ(CharsWithoutForm(Codec(), hangul), hangul.substr(0, 16));
  EXPECT_EQ(CharsWithoutForm(Codec(), hangul, 3), hangul.substr(0, 3));
  // Two caps act in turn: the search stops at 16 characters, and the list shows 12 of those and
  // marks the rest with an ellipsis.
  EXPECT_EQ(ListChars(CharsWithoutForm(Codec(), hangul)), U"가 각 갂 갃 간 갅 갆 갇 갈 갉 갊 갋 …");
}

TEST(ListChars, SpacesBetweenInvisibleOnesByCodeAndACap) {
  EXPECT_EQ(ListChars(U"éö"), U"é ö");
  // The selector and the joiner would leave nothing to see in a message, so they appear as code
  // points.
  EXPECT_EQ(ListChars(U"😀\uFE0F\u200D"), U"😀 U+FE0F U+200D");
  EXPECT_EQ(ListChars(U"abcd", 2), U"a b …");
  EXPECT_EQ(ListChars(U""), U"");
}

}  // namespace
}  // namespace quillmar::tag
