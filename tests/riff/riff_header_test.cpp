/*
 * Checks the bytes that wrap an MP3 into a RIFF file: the file header, the head of the LIST chunk
 * and the run of INFO sub-chunks. BuildRiffHeader gives that run twice, as body in file order and
 * as chunks in declared order, and the two orders differ. The run for empty boxes serves as the
 * base, and the other tests work out their expected bytes and lengths from it. The ID3v1 block is
 * not part of the run, but the sizes already count it.
 */
#include "riff/riff_header.h"

#include <gtest/gtest.h>

#include "platform/posix/cp932_codec.h"

namespace quillmar::riff {
namespace {

using namespace std::string_literals;

/// An empty text sub-chunk: size 1, the zero, the pad.
std::string Empty(const char* id) { return std::string(id) + "\x01\0\0\0\0\0"s; }

// The size 0x18 is 24: 23 characters and the zero. That is even, so no pad follows and the whole
// sub-chunk takes 32 bytes.
const std::string kSoftwareChunk = "ISFT\x18\0\0\0MaplewoodTuner Ver 1.02\0"s;

/// The 200 bytes of the INFO run when all six boxes are empty.
const std::string kEmptyBody = Empty("INAM") + Empty("IART") + Empty("IPRD") + Empty("ICMT") + Empty("IGNR") +
                               Empty("ICRD") + Empty("ICOP") + Empty("IENG") + Empty("ISRC") + kSoftwareChunk +
                               Empty("IKEY") + Empty("ITCH") + Empty("ICMS") + Empty("IMED") + Empty("ISBJ") +
                               Empty("IMP3") + Empty("ILYC") + "IID3\x80\0\0\0"s;

class RiffHeaderTest : public ::testing::Test {
 protected:
  platform::Cp932Codec codec;
};

// The 200 bytes are 16 empty sub-chunks of 10 bytes, the 32 of ISFT and the 8-byte head of IID3,
// whose 128 data bytes come later.
TEST_F(RiffHeaderTest, AllBoxesEmptyGiveTheFixedTwoHundredByteRun) {
  const RiffInfo info = BuildRiffHeader(codec, {});
  ASSERT_EQ(kEmptyBody.size(), 200u);
  EXPECT_EQ(info.body, kEmptyBody);
  EXPECT_EQ(info.chunks[10], kSoftwareChunk);
  EXPECT_EQ(info.chunks[10].size(), 32u);
  EXPECT_EQ(info.chunks[17], "IID3\x80\0\0\0"s);
  for (std::size_t i = 0; i < kInfoChunkCount; ++i) EXPECT_EQ(info.chunks[i].substr(0, 4), kDeclaredInfoIds[i]);
}

TEST_F(RiffHeaderTest, EachBoxGoesIntoItsOwnChunkInFileOrder) {
  // A genre name typed by the user is carried as it stands.
  const RiffInfo info = BuildRiffHeader(codec, {U"t", U"ar", U"alb", U"comm", U"Kraut Jazz", U"1999"});
  // The sizes count the closing zero but not the pad: "ar" has size 3 and takes 4 bytes. The year
  // is a separate literal because \0 followed by 1 would be read as one octal escape.
  const std::string expected = "INAM\x02\0\0\0t\0"s + "IART\x03\0\0\0ar\0\0"s + "IPRD\x04\0\0\0alb\0"s +
                               "ICMT\x05\0\0\0comm\0\0"s + "IGNR\x0B\0\0\0Kraut Jazz\0\0"s +
                               "ICRD\x05\0\0\0"
                               "1999\0\0"s;
  EXPECT_EQ(info.body.substr(0, expected.size()), expected);
  // The six boxes fill the first 60 bytes of the empty run, 10 each; what follows must not depend
  // on them.
  EXPECT_EQ(info.body.substr(expected.size()), kEmptyBody.substr(60));
  // Declared order keeps the year before the genre.
  EXPECT_EQ(info.chunks[4],
            "ICRD\x05\0\0\0"
            "1999\0\0"s);
  EXPECT_EQ(info.chunks[5], "IGNR\x0B\0\0\0Kraut Jazz\0\0"s);
  EXPECT_EQ(info.chunks[3], "ICMT\x05\0\0\0comm\0\0"s);
}

// A title and the whole INAM sub-chunk expected for it, with head, closing zero and any pad.
struct TitleCase {
  const char* name;
  std::u32string title;
  std::string image;
};

class TitleChunkTest : public RiffHeaderTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleChunkTest, TitleImage) {
  InfoTexts texts;
  texts.title = GetParam().title;
  const RiffInfo info = BuildRiffHeader(codec, texts);
  EXPECT_EQ(info.chunks[0], GetParam().image);
  EXPECT_EQ(info.body.substr(0, GetParam().image.size()), GetParam().image);
  // 190 is the empty run without its 10-byte INAM, so the title's length must change nothing else.
  EXPECT_EQ(info.body.size(), 190 + GetParam().image.size());
}

// The size counts encoded bytes, not characters: 150 double-byte characters and the zero make 301,
// or 0x012D, stored as 2D 01 00 00. As 301 is odd, a pad follows.
INSTANTIATE_TEST_SUITE_P(Titles, TitleChunkTest,
                         ::testing::Values(TitleCase{"OneByte", U"A", "INAM\x02\0\0\0A\0"s},
                                           TitleCase{"OneDoubleByte", U"あ", "INAM\x03\0\0\0\x82\xA0\0\0"s},
                                           // Not cut to the ID3v1 width: all 40 bytes, size 41.
                                           TitleCase{"FortyBytes", std::u32string(40, U'x'),
                                                     "INAM\x29\0\0\0"s + std::string(40, 'x') + "\0\0"s},
                                           // Past 254 bytes the size takes a second byte instead of wrapping.
                                           TitleCase{"ThreeHundredBytes", std::u32string(150, U'漢'),
                                                     "INAM\x2D\x01\0\0"s +
                                                         [] {
                                                           std::string s;
                                                           for (int i = 0; i < 150; ++i) s += "\x8A\xBF";
                                                           return s;
                                                         }() +
                                                         "\0\0"s}),
                         [](const auto& info) { return std::string(info.param.name); });

// The LIST size 0x14C is 332: "INFO" (4), the run (200) and the block (128). The pad for odd audio
// comes before "LIST" and is not counted in it.
TEST_F(RiffHeaderTest, ListChunkHeadCountsTheBlockStillToComeAndPadsOddAudio) {
  EXPECT_EQ(ListChunkHead(1000, kEmptyBody), "LIST\x4C\x01\0\0INFO"s + kEmptyBody);
  EXPECT_EQ(ListChunkHead(1001, kEmptyBody), "\0LIST\x4C\x01\0\0INFO"s + kEmptyBody);
  // The MP3 length includes its block: 20 for the file header, 1000, 12 for the LIST head and 200
  // make 1232. One more byte of audio also brings a pad, hence 1234.
  EXPECT_EQ(FinishedLength(1000, 200), 1232);
  EXPECT_EQ(FinishedLength(1001, 200), 1234);
}

TEST_F(RiffHeaderTest, FileHeaderBytesAndTheirReading) {
  EXPECT_EQ(RiffFileHeader(1224, 872), "RIFF\xC8\x04\0\0RMP3data\x68\x03\0\0"s);
  // Four different bytes show the byte order, and the largest size shows that all 32 bits are
  // kept.
  EXPECT_EQ(RiffFileHeader(0xFFFFFFFFu, 0x01020304u), "RIFF\xFF\xFF\xFF\xFFRMP3data\x04\x03\x02\x01"s);
  const auto read = ParseRiffFileHeader("RIFF\xC8\x04\0\0RMP3data\x68\x03\0\0"s);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->riffSize, 1224u);
  EXPECT_EQ(read->dataSize, 872u);
  EXPECT_FALSE(ParseRiffFileHeader("RIFF\xC8\x04\0\0WAVEdata\x68\x03\0\0"s));
  // Two bytes short of the 20-byte header, so the data size cannot be read.
  EXPECT_FALSE(ParseRiffFileHeader("RIFF\xC8\x04\0\0RMP3data\x68\x03"s));
}

}  // namespace
}  // namespace quillmar::riff
