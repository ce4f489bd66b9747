// Fields said to come back as read must be exactly what the whole way
// (decode, show, assign, cut, encode, render) writes for them.
#include "tag/kept_fields.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/posix/cp932_codec.h"
#include "platform/posix/cp932_table_codec.h"
#include "tag/field_texts.h"

namespace quillmar::tag {
namespace {

// Pieces of field bytes: ASCII, spaces (leading, inner, trailing), zero
// bytes, controls, code page 932 pairs and half-width kana, a lone lead byte,
// bytes that do not decode, a would-be ID3v1.1 track number.
const std::vector<std::string> kPieces = {"A",        "z",    " ",       "  ",   std::string(1, '\0'),
                                          "\x01",     "\t",   "\x7F",    "~",    "\\",
                                          "\x82\xA0", "\xB1", "\x82",    "\xFF", "\x80",
                                          "\xA0",     "1995", "\x87\x90"};

template <typename Codec>
class FieldsThatComeBackTest : public ::testing::Test {
 protected:
  Codec codec_;
};
using Codecs = ::testing::Types<platform::Cp932TableCodec, platform::Cp932Codec>;
TYPED_TEST_SUITE(FieldsThatComeBackTest, Codecs);

TYPED_TEST(FieldsThatComeBackTest, AreWrittenByTheWholeWayExactlyAsRead) {
  std::mt19937 random(17);
  int cameBack = 0, didNot = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string block = "TAG";
    while (block.size() < 127) {
      // Mostly plain text, so that both kinds of field turn up often.
      const std::string& piece = random() % 3 ? kPieces[random() % 2] : kPieces[random() % kPieces.size()];
      block += piece;
    }
    block.resize(127);
    if (random() % 4 == 0) block.replace(97, 30, std::string(30, ' '));
    if (random() % 4 == 0) block[97] = ' ';
    block.push_back('\x0D');
    const FieldMask back = FieldsThatComeBack(block);

    TagBlock tag;
    tag.Identifier = U"TAG";
    AssignFields(tag, ShownTexts(this->codec_, ParseBlock(this->codec_, block)));
    CutFieldsToWidths(this->codec_, tag);
    const std::string written =
        KeepTrackNumber(this->codec_, tag, RenderBlock(this->codec_, tag, 13, "TAG"), TrackNumberOf(block));
    for (std::size_t f = 0; f < back.size(); ++f) {
      const FieldLayout l = kTextFields[f];
      if (!back[f]) {
        ++didNot;
        continue;
      }
      ++cameBack;
      ASSERT_EQ(written.substr(l.offset, l.width), block.substr(l.offset, l.width))
          << "round " << round << ", field " << f;
    }
  }
  // Both kinds were met often enough to mean something.
  EXPECT_GT(cameBack, 2000);
  EXPECT_GT(didNot, 2000);
}

TEST(FieldsThatComeBack, NameTheFieldsOfPlainTextOnly) {
  const std::string spaces = "TAG" + std::string(124, ' ') + "\xFF";
  EXPECT_EQ(FieldsThatComeBack(spaces), (FieldMask{true, true, true, true, true}));
  std::string b = spaces;
  b.replace(3, 5, "Hello");      // title: plain
  b[40] = '\0';                  // artist: a zero byte ends the text
  b.replace(63, 2, "\x82\xA0");  // album: a double-byte character
  b.replace(93, 4, "1995");      // year: plain
  b.replace(97, 4, " Yes");      // comment: a leading space is dropped when written
  EXPECT_EQ(FieldsThatComeBack(b), (FieldMask{true, false, false, true, false}));
  EXPECT_EQ(FieldsThatComeBack(b.substr(0, 100)), (FieldMask{}));
}

// Every byte of every field counts, and none of a neighbour's.
TEST(FieldsThatComeBack, SeeAByteAtEachPlaceOfEachField) {
  const std::string plain = "TAG" + std::string(124, 'x') + "\xFF";
  for (std::size_t f = 0; f < kTextFields.size(); ++f)
    for (std::size_t i = 0; i < kTextFields[f].width; ++i)
      for (const char c : {'\0', '\x80', '\xFF', '\x01', '\x7F'}) {
        std::string b = plain;
        b[kTextFields[f].offset + i] = c;
        FieldMask expected = {true, true, true, true, true};
        expected[f] = c != '\0' && static_cast<unsigned char>(c) < 0x80;
        ASSERT_EQ(FieldsThatComeBack(b), expected) << "field " << f << ", byte " << i << ", value " << int(c);
      }
}

}  // namespace
}  // namespace quillmar::tag
