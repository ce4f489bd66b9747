/*
 * Checks what is asked before a tag block is entered and which 128 bytes are then written. AskedBy
 * is tested for texts over their byte limits and for characters without a code page 932 form,
 * WithSubstitutes for what replaces those characters. EnterBlock is held first against a layout
 * written out by hand, then against the tag block's separate steps over random texts with both
 * codecs.
 */
#include "edit/enter_plan.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/posix/cp932_codec.h"
#include "platform/posix/cp932_table_codec.h"
#include "support/fake_prompts.h"
#include "tag/field_texts.h"
#include "tag/tag_block.h"

namespace quillmar::edit {
namespace {

using testing::Utf8;

const platform::Cp932Codec& Codec() {
  static const platform::Cp932Codec codec;
  return codec;
}

// The result has n characters, which are n bytes only while c takes one byte: Bytes(16, U'曲') is
// 32 bytes.
std::u32string Bytes(std::size_t n, char32_t c = U'a') { return std::u32string(n, c); }

struct OverCase {
  // Becomes the end of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* name;
  tag::FieldTexts texts;
  std::uint8_t trackNumber;
  bool alsoId3v2;
  std::vector<std::tuple<Field, int, int>> over;  // field, bytes, limit
  // textOver stays false when only the year is over. onlyComment28 needs the comment to be the
  // sole entry and to fit 30 bytes without a track number: 29 bytes give true, 31 give false, and
  // so do 29 beside an artist that is over.
  bool textOver, onlyComment28;
};

class OverLimitTable : public ::testing::TestWithParam<OverCase> {};

TEST_P(OverLimitTable, NamesEachFieldOverItsLimit) {
  const OverCase& c = GetParam();
  const EnterQuestions q = AskedBy(Codec(), {c.texts, 255, c.trackNumber, c.alsoId3v2});
  // Comparing whole lists checks the order too: the artist has to come before the comment.
  std::vector<std::tuple<Field, int, int>> got;
  for (const OverLimit& o : q.overLimit) got.emplace_back(o.field, o.bytes, o.limit);
  EXPECT_EQ(got, c.over);
  EXPECT_EQ(q.TextOver(), c.textOver);
  EXPECT_EQ(q.OnlyCommentOver28(), c.onlyComment28);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverLimitTable,
    ::testing::Values(
        OverCase{"AllAtTheirLimits", {Bytes(30), Bytes(30), Bytes(30), U"1999", Bytes(30)}, 0, false, {}, false, false},
        // A kanji takes two bytes: 16 of them are 32.
        OverCase{"TitleOfSixteenKanji",
                 {Bytes(16, U'曲'), U"", U"", U"", U""},
                 0,
                 false,
                 {{Field::Title, 32, 30}},
                 true,
                 false},
        OverCase{"CommentOf29BesideATrackNumber",
                 {U"", U"", U"", U"", Bytes(29)},
                 7,
                 false,
                 {{Field::Comment, 29, 28}},
                 true,
                 true},
        OverCase{"CommentOf31BesideATrackNumber",
                 {U"", U"", U"", U"", Bytes(31)},
                 7,
                 false,
                 {{Field::Comment, 31, 28}},
                 true,
                 false},
        OverCase{"CommentOver28AndTheArtist",
                 {U"", Bytes(31), U"", U"", Bytes(29)},
                 7,
                 false,
                 {{Field::Artist, 31, 30}, {Field::Comment, 29, 28}},
                 true,
                 false},
        OverCase{"YearAlone", {U"", U"", U"", U"19999", U""}, 0, false, {{Field::Year, 5, 4}}, false, false},
        // The ID3v2 tag takes the whole texts: only the year stays a question.
        OverCase{"AlsoId3v2LeavesOnlyTheYear",
                 {Bytes(31), U"", U"", U"19999", Bytes(31)},
                 0,
                 true,
                 {{Field::Year, 5, 4}},
                 false,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoFormQuestion, NamesTheFieldsAndTheirCharactersInFieldOrder) {
  const EnterQuestions q = AskedBy(Codec(), {{U"aébé", U"ok", U"", U"", U"😀"}, 255, 0, false});
  // The artist has no entry because all its characters have a form, and the é that stands twice in
  // the title is listed once.
  ASSERT_EQ(q.noForm.size(), 2u);
  EXPECT_EQ(q.noForm[0].field, Field::Title);
  EXPECT_EQ(Utf8(q.noForm[0].chars), "é");
  EXPECT_EQ(q.noForm[1].field, Field::Comment);
  EXPECT_EQ(Utf8(q.noForm[1].chars), "😀");
  const tag::FieldTexts written = WithSubstitutes(Codec(), {U"aébé", U"ok", U"", U"", U"😀"});
  EXPECT_EQ(Utf8(written.title), "a?b?");
  EXPECT_EQ(Utf8(written.comment), "?");
}

TEST(EnterBlockBytes, CutsEachFieldAndKeepsTheTrackNumberBesideA28ByteComment) {
  // The title is one byte over its 30. The comment would fit 30, but track number 5 takes its last
  // two places, so 28 bytes stay, followed by a zero and the number. Genre 17 is the final byte,
  // 0x11.
  const std::string block = EnterBlock(Codec(), {Bytes(31, U'T'), U"Art", U"Alb", U"1999", Bytes(30, U'c')}, 17, 5);
  ASSERT_EQ(block.size(), 128u);
  EXPECT_EQ(block.substr(0, 3), "TAG");
  EXPECT_EQ(block.substr(3, 30), std::string(30, 'T'));
  EXPECT_EQ(block.substr(33, 30), "Art" + std::string(27, ' '));
  EXPECT_EQ(block.substr(93, 4), "1999");
  EXPECT_EQ(block.substr(97, 28), std::string(28, 'c'));
  EXPECT_EQ(block[125], '\0');
  EXPECT_EQ(block[126], '\x05');
  EXPECT_EQ(block[127], '\x11');
}

/// The block as the tag block's own steps make it, one after the other: each
/// text fixed to its field's width, cut to its bytes, rendered, the track
/// number kept behind the comment.
std::string BlockByTheSteps(const platform::Codec& codec, const tag::FieldTexts& texts, std::uint8_t genre,
                            std::uint8_t trackNumber) {
  tag::TagBlock tag;
  tag.Identifier = U"TAG";
  tag::AssignFields(tag, texts);
  // The cut needs the texts already assigned and has to precede rendering. Its comment width
  // depends on the track number: 28 bytes beside one, 30 without.
  tag::CutFieldsToWidths(codec, tag, tag::CommentWidth(trackNumber));
  return tag::KeepTrackNumber(codec, tag, tag::RenderBlock(codec, tag, genre, "TAG"), trackNumber);
}

TEST(EnterBlockBytes, AreTheBytesOfTheTagBlocksOwnStepsForAnyTexts) {
  // ASCII at its edges, spaces, half-width kana, kana and kanji (two bytes),
  // characters without a form, a zero, a tab, the yen sign.
  std::u32string alphabet = U"aZ ~\\!ｱﾟあ漢・éü😀\t¥ ";
  // Added apart because a zero inside the literal would end the string there.
  alphabet.push_back(U'\0');
  const platform::Cp932Codec iconv;
  const platform::Cp932TableCodec table;
  // The fixed seed gives the same texts on every run, so the case number in a failure message can
  // be reproduced.
  std::mt19937 random(20261226);
  auto text = [&] {
    // Lengths run from 0 to 40 characters, so empty texts come as well as texts past every field's
    // width.
    std::u32string t(random() % 41, U' ');
    for (char32_t& c : t) c = alphabet[random() % alphabet.size()];
    return t;
  };
  for (int i = 0; i < 10000; ++i) {
    // Braces evaluate the five calls from left to right, which keeps the random sequence tied to
    // the same fields.
    const tag::FieldTexts texts{text(), text(), text(), text(), text()};
    const std::uint8_t track = std::array<std::uint8_t, 3>{0, 7, 255}[random() % 3];
    const auto genre = static_cast<std::uint8_t>(random() % 256);
    // Each codec is compared with itself along both ways, not with the other codec. The casts give
    // the list's two pointers one common type, without which the loop would not compile.
    for (const platform::Codec* codec :
         {static_cast<const platform::Codec*>(&iconv), static_cast<const platform::Codec*>(&table)}) {
      const std::string expected = BlockByTheSteps(*codec, texts, genre, track);
      const std::string block = EnterBlock(*codec, texts, genre, track);
      ASSERT_EQ(block, expected) << "case " << i << ": " << Utf8(texts.title) << " | " << Utf8(texts.artist) << " | "
                                 << Utf8(texts.album) << " | " << Utf8(texts.year) << " | " << Utf8(texts.comment)
                                 << " | track " << int(track);
    }
  }
}

}  // namespace
}  // namespace quillmar::edit
