/*
 * Tests the swap of characters a file name may not hold for their full-width forms, first on plain
 * text and then on the NameParts that a naming option uses. Both tests hand the result to the name
 * checks, so swap and check must agree on the same characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "naming/name_check.h"
#include "naming/name_texts.h"
#include "platform/utf8.h"

namespace quillmar::naming {
namespace {

using platform::ToUtf8;

TEST(FullWidthNameChars, ReplacesTheElevenRefusedCharactersOnly) {
  EXPECT_EQ(ToUtf8(FullWidthNameChars(U"\\/:,;*?\"<>|")), "＼／：，；＊？＂＜＞｜");
  EXPECT_EQ(ToUtf8(FullWidthNameChars(U"Hello, Goodbye; at 10:30?")), "Hello， Goodbye； at 10：30？");
  // What a name may hold stays, Japanese text and full-width forms included.
  EXPECT_EQ(ToUtf8(FullWidthNameChars(U"(T01) & 夜明け！ ソ表 ＼ .mp3")), "(T01) & 夜明け！ ソ表 ＼ .mp3");
  EXPECT_EQ(ToUtf8(FullWidthNameChars(U"")), "");
  EXPECT_TRUE(CheckNameChars(FullWidthNameChars(U"a/b\\c:d,e;f*g?h\"i<j>k|")));
}

TEST(WithFullWidthNames, TouchesTheTextsTheOptionChecks) {
  // Each part has its own letter and one '?', so the joined text shows which parts changed. Option
  // 3 changes t, b and n only.
  const NameParts p{U"t?", U"a?", U"b?", U"p?", U"n?", U"s?", U"x?"};
  auto all = [](const NameParts& q) {
    return ToUtf8(q.title + U" " + q.artist + U" " + q.album + U" " + q.prefix + U" " + q.number + U" " + q.suffix +
                  U" " + q.nameBox);
  };
  EXPECT_EQ(all(WithFullWidthNames(0, p)), "t? a? b? p? n? s? x?");
  EXPECT_EQ(all(WithFullWidthNames(1, p)), "t？ a? b? p? n? s? x?");
  EXPECT_EQ(all(WithFullWidthNames(2, p)), "t？ a？ b? p? n? s? x?");
  EXPECT_EQ(all(WithFullWidthNames(3, p)), "t？ a? b？ p? n？ s? x?");
  EXPECT_EQ(all(WithFullWidthNames(4, p)), "t？ a? b? p？ n？ s？ x?");
  EXPECT_EQ(all(WithFullWidthNames(5, p)), "t? a? b? p? n? s? x？");
  // Option 0 counts too: nothing is swapped, yet no part is reported as unfit.
  for (int option = 0; option <= 5; ++option)
    EXPECT_EQ(FirstUnfitNamePart(option, WithFullWidthNames(option, p)), NamePart::None) << option;
}

}  // namespace
}  // namespace quillmar::naming
