#include <gtest/gtest.h>

#include "platform/posix/cp932_codec.h"
#include "support/files_fixture.h"
#include "tag/field_texts.h"

namespace quillmar::tag {
namespace {

using testing::Block;

/// `n` times 漢 in code page 932.
std::string Kanji(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x8a\xbf";
  return s;
}

struct ShownCase {
  const char* name;
  std::string title;  // raw bytes of the title field, NUL-filled
  std::u32string shown;
};

class ShownTextsTest : public ::testing::TestWithParam<ShownCase> {
 protected:
  platform::Cp932Codec codec_;
};

// A block read just now and a held one show the same texts.
TEST_P(ShownTextsTest, ABlockReadNowShowsAsAHeldOne) {
  const TagBlock read = ParseBlock(codec_, Block(GetParam().title, "Artist", "", "99", "c", 0, '\0'));
  TagBlock moved = read;
  const FieldTexts held = ShownTexts(codec_, read);
  EXPECT_EQ(held.title, GetParam().shown);
  EXPECT_EQ(held, (FieldTexts{GetParam().shown, U"Artist", U"", U"99", U"c"}));
  EXPECT_EQ(ShownTexts(codec_, std::move(moved)), held);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownTextsTest,
    ::testing::Values(ShownCase{"Plain", "Blue", U"Blue"}, ShownCase{"SpacesBeforeZeros", "Blue  ", U"Blue  "},
                      ShownCase{"FifteenKanji", Kanji(15), std::u32string(15, U'漢')},
                      // Each 0x80 decodes to U+30FB, two bytes: 30 of them make 60.
                      ShownCase{"UndecodableBytes", std::string(30, '\x80'), std::u32string(15, U'\u30FB')},
                      // A kanji cut by another program at the last byte.
                      ShownCase{"CutKanji", std::string(29, 'a') + "\x88", std::u32string(29, U'a') + U"\u30FB"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmar::tag
