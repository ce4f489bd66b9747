/*
 * Sets controls of the main window model and checks how others react: file-name options clearing
 * one another, the import window following Check6, length labels judging the text boxes, and a
 * list selection filling them. The fixture calls Startup in its constructor, so each test body
 * begins with a started model. Length limits count code page 932 bytes, not characters, which is
 * why the cases mix one-byte and two-byte text.
 */
#include <gtest/gtest.h>

#include <map>

#include "support/model_fixture.h"

namespace quillmar::app {
namespace {

using testing::Utf8;

// The leading :: is needed: inside quillmar, plain testing means the project's own helper
// namespace, which hides gtest's.
class ReactionsTest : public ::testing::Test, protected testing::ModelFixture {
 protected:
  ReactionsTest() { Model().Startup({}); }
  MainWindowModel& m() { return Model(); }
  /// Values of the five file-name options, 1 to 5.
  std::string Options() {
    std::string s;
    // The order of this list sets the order of the digits: with Check11 alone ticked the result is
    // 00100.
    for (CheckBox* b : {&m().Check2, &m().Check7, &m().Check11, &m().Check1, &m().Check15})
      s += std::to_string(b->Value());
    return s;
  }
};

TEST_F(ReactionsTest, TickingAnOptionClearsTheOthersAndClearingLeavesNone) {
  m().Check2.SetValue(1);
  // Check2 is still ticked at this point, so 00100 shows that it was cleared, not just that
  // Check11 was set.
  m().Check11.SetValue(1);
  EXPECT_EQ(Options(), "00100");
  m().Check11.SetValue(0);
  EXPECT_EQ(Options(), "00000");
  m().Check15.SetValue(1);
  m().Check7.SetValue(1);
  EXPECT_EQ(Options(), "01000");
}

TEST_F(ReactionsTest, UseTxtFileShowsAndHidesTheImportWindowWithItsContent) {
  m().Check6.SetValue(1);
  EXPECT_TRUE(m().Form2().Visible());
  m().Form2().List1.AddItem(U"Kept title");
  // Unticking hides the window without emptying it, so the title added above must still be at
  // index 0 when the window is shown again.
  m().Check6.SetValue(0);
  EXPECT_FALSE(m().Form2().Visible());
  m().Check6.SetValue(1);
  EXPECT_TRUE(m().Form2().Visible());
  EXPECT_EQ(Utf8(m().Form2().Title(0)), "Kept title");
}

TEST_F(ReactionsTest, ClosingTheImportWindowClearsUseTxtFile) {
  m().Check6.SetValue(1);
  // Closing, unlike unticking, discards the window: the next tick brings up a new one with no
  // titles.
  m().CloseForm2();
  EXPECT_EQ(m().Check6.Value(), 0);
  EXPECT_FALSE(m().Form2Exists());
  m().Check6.SetValue(1);
  EXPECT_TRUE(m().Form2().Visible());
  EXPECT_EQ(m().Form2().TitleCount(), 0);
}

// n counts repeats, not characters: a two-character s with n = 200 gives 400 characters. Zero or
// less gives an empty string.
std::u32string Repeat(std::u32string_view s, int n) {
  std::u32string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct LengthCase {
  const char* name;
  // Control name handed to Find, and also the key that picks the label judging this box.
  std::string box;
  std::u32string text;
  std::string caption;
};
class LengthIndicator : public ReactionsTest, public ::testing::WithParamInterface<LengthCase> {};
TEST_P(LengthIndicator, SaysOkUpToTheLimitInBytes) {
  const auto& c = GetParam();
  EditBox& box = *std::get<EditBox*>(m().Find(c.box));
  // The label numbers do not run in step with the box numbers (Text5 has Label12, Text6 has
  // Label10), so the pairs are spelled out.
  const std::map<std::string, Label*> indicators{{"Text2", &m().Label7},
                                                 {"Text3", &m().Label8},
                                                 {"Text4", &m().Label9},
                                                 {"Text5", &m().Label12},
                                                 {"Text6", &m().Label10}};
  box.SetText(c.text);
  EXPECT_EQ(Utf8(indicators.at(c.box)->Caption()), c.caption);
  for (const auto& [name, label] : indicators) {
    // The four other boxes were left alone, so a box wired to the wrong label fails here.
    if (name != c.box) {
      EXPECT_EQ(Utf8(label->Caption()), "ok") << name;
    }
  }
}
// A kanji or full-width digit takes two bytes, an ASCII letter or half-width katakana one. So 15
// kanji make 30 bytes and pass, and one letter more makes 31. The year allows 4 bytes, which four
// full-width digits exceed with 8.
INSTANTIATE_TEST_SUITE_P(
    Texts, LengthIndicator,
    ::testing::Values(LengthCase{"ThirtyAscii", "Text2", Repeat(U"a", 30), "ok"},
                      LengthCase{"ThirtyOneAscii", "Text2", Repeat(U"a", 31), "over!!"},
                      LengthCase{"FifteenKanji", "Text3", Repeat(U"漢", 15), "ok"},
                      LengthCase{"FifteenKanjiAndALetter", "Text3", Repeat(U"漢", 15) + U"a", "over!!"},
                      LengthCase{"ThirtyHalfWidthKatakana", "Text4", Repeat(U"ｱ", 30), "ok"},
                      LengthCase{"ThirtyOneHalfWidthKatakana", "Text4", Repeat(U"ｱ", 31), "over!!"},
                      LengthCase{"YearFourDigits", "Text5", U"2000", "ok"},
                      LengthCase{"YearFiveDigits", "Text5", U"20001", "over!!"},
                      LengthCase{"YearFullWidthDigits", "Text5", U"２０００", "over!!"},
                      LengthCase{"CommentPastedHundreds", "Text6", Repeat(U"長い", 200), "over!!"},
                      LengthCase{"CommentThirtyBytes", "Text6", Repeat(U"ab", 15), "ok"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReactionsTest, DeletingAnOverlongTextTurnsTheIndicatorBackToOk) {
  m().Text2.SetText(Repeat(U"x", 40));
  EXPECT_EQ(Utf8(m().Label7.Caption()), "over!!");
  m().Text2.SetText(U"");
  EXPECT_EQ(Utf8(m().Label7.Caption()), "ok");
}

// Caption and tooltip of the length indicator for texts with and without a
// code page 932 form for every character.
struct IndicatorCase {
  const char* name;
  std::u32string text;
  // The caption gains a ? when some character has no code page 932 form; the tooltip then names
  // those characters on a second line.
  std::u32string caption, toolTip;
};
class IndicatorText : public ReactionsTest, public ::testing::WithParamInterface<IndicatorCase> {};
TEST_P(IndicatorText, CaptionAndByteCount) {
  const auto& c = GetParam();
  m().Text3.SetText(c.text);
  EXPECT_EQ(m().Label8.Caption(), c.caption);
  EXPECT_EQ(m().Label8.ToolTip(), c.toolTip);
}
// A character without a code page 932 form counts as the single byte of the ? written for it:
// Pokémon is 7 bytes, and 30 letters plus an emoji are 31, which is over the limit and marked with
// ? as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, IndicatorText,
    ::testing::Values(IndicatorCase{"Empty", U"", U"ok", U"0 / 30 bytes"},
                      IndicatorCase{"Japanese", U"由紀さおり", U"ok", U"10 / 30 bytes"},
                      IndicatorCase{"Over", Repeat(U"漢", 16), U"over!!", U"32 / 30 bytes"},
                      IndicatorCase{"OneAccent", U"Pokémon", U"ok?",
                                    U"7 / 30 bytes\né has no code page 932 form and would be written as ?"},
                      IndicatorCase{"TwoAccents", U"Café Motörhead", U"ok?",
                                    U"14 / 30 bytes\né ö have no code page 932 form and would be written as ?"},
                      IndicatorCase{"OverWithEmoji", Repeat(U"x", 30) + U"😀", U"over!!?",
                                    U"31 / 30 bytes\n😀 has no code page 932 form and would be written as ?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReactionsTest, YearAndCommentGiveTheirOwnLimits) {
  m().Text5.SetText(U"１９");
  EXPECT_EQ(m().Label12.ToolTip(), U"4 / 4 bytes");
  m().Text6.SetText(U"CD rip");
  EXPECT_EQ(m().Label10.ToolTip(), U"6 / 30 bytes");
}

/// A block whose comment `comment` leaves the ID3v1.1 track number `track` in bytes 125-126.
std::string V11(const std::string& comment, std::uint8_t track) {
  std::string b = testing::Block("T", "", "", "", comment, 13, '\0');
  // ID3v1.1 marks a track number by a zero in byte 125 before a nonzero byte 126. The 30-byte
  // comment field starts at byte 97, so 28 bytes remain for text, and a longer comment would lose
  // its end here.
  b[125] = '\0';
  b[126] = static_cast<char>(track);
  return b;
}

TEST_F(ReactionsTest, ACommentBesideATrackNumberHasTwentyEightBytes) {
  m().List1.AddItem(AddFile("v11.mp3", testing::Mp3(200, V11("CD rip", 7))));
  // Same comment but no track number, so the two entries differ in the limit that applies, 28 or
  // 30.
  m().List1.AddItem(AddFile("v10.mp3", testing::Mp3(200, testing::Block("T", "", "", "", "CD rip"))));
  m().List1.SetListIndex(0);
  m().Check9.SetValue(1);  // the comment stays from track to track
  EXPECT_EQ(m().Text6.Text(), U"CD rip");
  EXPECT_EQ(m().Label10.ToolTip(), U"6 / 28 bytes\n28 bytes: this tag holds track number 7");
  m().Text6.SetText(Repeat(U"c", 28));
  EXPECT_EQ(m().Label10.Caption(), U"ok");
  m().Text6.SetText(Repeat(U"c", 29));
  EXPECT_EQ(m().Label10.Caption(), U"over!!");
  EXPECT_EQ(m().Label10.ToolTip(), U"29 / 28 bytes\n28 bytes: this tag holds track number 7");
  // The held comment comes back unchanged; its limit is the next tag's.
  m().Text6.SetText(U"CD rip");
  m().List1.SetListIndex(1);
  EXPECT_EQ(m().Text6.Text(), U"CD rip");
  EXPECT_EQ(m().Label10.ToolTip(), U"6 / 30 bytes");
}

TEST_F(ReactionsTest, SelectingAnEntryLoadsIt) {
  m().List1.AddItem(AddFile("a.mp3", testing::Mp3(200, testing::Block("Loaded"))));
  // Adding an entry does not select it; the tag is loaded by the SetListIndex that follows.
  EXPECT_EQ(m().List1.ListIndex(), -1);
  m().List1.SetListIndex(0);
  EXPECT_EQ(Utf8(m().Text2.Text()), "Loaded");
}

}  // namespace
}  // namespace quillmar::app
