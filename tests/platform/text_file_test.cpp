/*
 * Tests how a text file is read and split into lines when it may be UTF-8 or code page 932. The
 * tests follow the stages: guessing the encoding from bytes, decoding bytes into lines, finding
 * where a number of lines ends, and reading no more of a file than those lines under size limits.
 * All but the last stage work on byte strings in memory; the file tests write a real file into a
 * temporary folder.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"

namespace quillmar::platform {
namespace {

// One codec shared by the decoding tests, built at the first call.
const Cp932Codec& Codec() {
  static const Cp932Codec codec;
  return codec;
}

// The byte order mark U+FEFF as UTF-8 writes it.
const std::string kBom = "\xEF\xBB\xBF";

struct EncodingCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
};
class DetectEncoding : public ::testing::TestWithParam<EncodingCase> {};
TEST_P(DetectEncoding, Utf8OnlyWithAMarkOrValidWithAMultiByteSequence) {
  EXPECT_EQ(DetectTextEncoding(GetParam().bytes), GetParam().encoding);
}
// Bytes that merely look like UTF-8 must fall back to code page 932. C0 80 spells U+0000 in two
// bytes instead of one, ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000,
// one past the last code point. A single bad sequence after good ones decides for the whole text.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DetectEncoding,
    ::testing::Values(EncodingCase{"Empty", "", TextEncoding::Cp932},
                      EncodingCase{"Ascii", "Rock\r\n17\r\n", TextEncoding::Cp932},
                      EncodingCase{"MarkAlone", kBom, TextEncoding::Utf8},
                      EncodingCase{"MarkThenAscii", kBom + "Rock", TextEncoding::Utf8},
                      EncodingCase{"Japanese", "/music/\xE9\x9F\xB3\xE6\xA5\xBD", TextEncoding::Utf8},
                      EncodingCase{"FourByte", "\xF0\x9F\x8E\xB5", TextEncoding::Utf8},
                      EncodingCase{"Cp932Japanese", "/music/\x89\xb9\x8a\x79", TextEncoding::Cp932},
                      EncodingCase{"Cp932Katakana", "\x83\x65\x83\x58\x83\x67", TextEncoding::Cp932},
                      EncodingCase{"Utf8ThenOneCp932Character", "\xE9\x9F\xB3 \x89\xb9", TextEncoding::Cp932},
                      EncodingCase{"Overlong", "\xC0\x80", TextEncoding::Cp932},
                      EncodingCase{"OverlongThreeBytes", "\xE0\x80\xAF", TextEncoding::Cp932},
                      EncodingCase{"Surrogate", "\xED\xA0\x80", TextEncoding::Cp932},
                      EncodingCase{"PastU10FFFF", "\xF4\x90\x80\x80", TextEncoding::Cp932},
                      EncodingCase{"CutShortAtTheEnd", "\xE9\x9F", TextEncoding::Cp932},
                      EncodingCase{"LoneContinuation", "a\x80", TextEncoding::Cp932}),
    [](const auto& info) { return std::string(info.param.name); });

// The same Japanese lines, saved by a Windows editor and by a Linux one.
struct SameContentCase {
  const char* name;
  std::string bytes;
};
class SameContent : public ::testing::TestWithParam<SameContentCase> {};
TEST_P(SameContent, GivesTheSameLinesInEitherEncoding) {
  std::vector<std::string> lines;
  for (const auto& l : DecodeTextLines(Codec(), GetParam().bytes)) lines.push_back(testing::Utf8(l));
  EXPECT_EQ(lines, (std::vector<std::string>{"/music/音楽", "", "ｱｲｳ テスト", "Rock"}));
}
// The last case ends without a line end and still gives four lines, so a final line end starts no
// further line, while the empty line in the middle is kept.
INSTANTIATE_TEST_SUITE_P(
    Encodings, SameContent,
    ::testing::Values(
        SameContentCase{"Cp932", "/music/\x89\xb9\x8a\x79\r\n\r\n\xb1\xb2\xb3 \x83\x65\x83\x58\x83\x67\r\nRock\r\n"},
        SameContentCase{"Utf8", "/music/音楽\n\nｱｲｳ テスト\nRock\n"},
        SameContentCase{"Utf8WithMark", kBom + "/music/音楽\r\n\r\nｱｲｳ テスト\r\nRock"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeTextLines, TheEncodingIsTakenFromTheLinesUsedAlone) {
  // UTF-8 lines, then a code page 932 line: used, it makes the whole file code page 932.
  const std::string bytes = "音楽\r\nRock\r\n\x89\xb9\x8a\x79\r\n";
  // With a limit of two, the third line has no say, and the first two pass as UTF-8.
  EXPECT_EQ(DecodeTextLines(Codec(), bytes, 2), (std::vector<std::u32string>{U"音楽", U"Rock"}));
  // Now the third line is used and is not valid UTF-8, so the first line's bytes are read as code
  // page 932 too: E9 9F, B3, E6 A5 and BD become four wrong characters, while the third line comes
  // out right.
  EXPECT_EQ(DecodeTextLines(Codec(), bytes),
            (std::vector<std::u32string>{U"\u9afb\uff73\u8b8c\uff7d", U"Rock", U"音楽"}));
  // The mark is no character of the first line, and a mark alone is no line.
  EXPECT_EQ(DecodeTextLines(Codec(), kBom + "1000\r\n", 1), std::vector<std::u32string>{U"1000"});
  EXPECT_EQ(DecodeTextLines(Codec(), kBom), std::vector<std::u32string>{});
  EXPECT_EQ(DecodeTextLines(Codec(), "a\nb", 0), std::vector<std::u32string>{});
}

struct EndCase {
  const char* name;
  std::string bytes;
  std::size_t maxLines;
  // The offset just past the last line end counted, or the length of the bytes when there are
  // fewer lines.
  std::size_t end;
};
class EndOfLinesTable : public ::testing::TestWithParam<EndCase> {};
TEST_P(EndOfLinesTable, CountsCrLfLoneCrAndLoneLfAsOneEnd) {
  EXPECT_EQ(EndOfLines(GetParam().bytes, GetParam().maxLines), GetParam().end);
}
// In "a\r\nb\r\nc" two lines end at 6, each CR LF counting once. In "a\n\rb" the order is
// reversed, so LF and CR are two ends and the offset is 3.
INSTANTIATE_TEST_SUITE_P(Lines, EndOfLinesTable,
                         ::testing::Values(EndCase{"CrLf", "a\r\nb\r\nc", 2, 6}, EndCase{"LoneCr", "a\rb\rc", 2, 4},
                                           EndCase{"LoneLf", "a\nb\nc", 1, 2}, EndCase{"LfCr", "a\n\rb", 2, 3},
                                           EndCase{"FewerLines", "a\r\nb", 5, 4}, EndCase{"None", "a\r\n", 0, 0},
                                           EndCase{"EmptyLines", "\r\n\r\n\r\n", 2, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

class ReadTextFileTest : public ::testing::Test {
 protected:
  // Each call overwrites the same t.txt and returns its path.
  std::filesystem::path Write(const std::string& bytes) {
    testing::WriteFile(dir / "t.txt", bytes);
    return dir / "t.txt";
  }
  testing::TempDir dir;
  std::error_code ec;
};

TEST_F(ReadTextFileTest, StopsAtTheEndOfTheLastLineWanted) {
  // The second line's CR LF falls across the first 64 KiB read.
  const std::string first(65535, 'x');
  // The CR is byte 65535, the last of the first 64 KiB, and the LF is the first byte after it. A
  // reader that took the CR for a whole line end there would return one byte too few.
  const auto p = Write(first + "\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(ReadTextFile(p, {.maxLines = 1}, ec), first + "\r\n");
  EXPECT_FALSE(ec);
  EXPECT_EQ(ReadTextFile(p, {.maxLines = 2}, ec), first + "\r\nsecond\r\n");
  // Asking for more lines than there are is no error and gives the whole file.
  EXPECT_EQ(ReadTextFile(p, {.maxLines = 9}, ec), first + "\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(ReadTextFile(p, {}, ec), first + "\r\nsecond\r\nthird\r\n");
  EXPECT_FALSE(ec);
}

TEST_F(ReadTextFileTest, RefusesLinesOrFilesPastTheirLimits) {
  // The file has 10 + 2 + 100000 = 100012 bytes, and its second line has no end.
  const auto p = Write("0123456789\r\n" + std::string(100000, 'y'));
  // The lines wanted fit: what follows them does not matter.
  EXPECT_EQ(ReadTextFile(p, {.maxLines = 1, .maxBytes = 12}, ec), "0123456789\r\n");
  EXPECT_FALSE(ec);
  // The line end counts towards the limit: the first line needs 12 bytes, so 11 refuses it, and
  // nothing is returned instead of a part.
  EXPECT_EQ(ReadTextFile(p, {.maxLines = 1, .maxBytes = 11}, ec), "");
  EXPECT_EQ(ec, std::errc::file_too_large);
  EXPECT_EQ(ReadTextFile(p, {.maxLines = 2, .maxBytes = 65536}, ec), "");
  EXPECT_EQ(ec, std::errc::file_too_large);
  // This limit is on the whole file, even when the one line wanted is short: 100011 is one byte
  // too small, 100012 just enough.
  EXPECT_EQ(ReadTextFile(p, {.maxLines = 1, .maxFileSize = 100011}, ec), "");
  EXPECT_EQ(ec, std::errc::file_too_large);
  EXPECT_EQ(ReadTextFile(p, {.maxFileSize = 100012}, ec).size(), 100012u);
  // The error from the call before must be cleared by a success, since the tests reuse one ec.
  EXPECT_FALSE(ec);
}

TEST_F(ReadTextFileTest, RefusesWhatIsNoRegularFileWithoutBlocking) {
  EXPECT_EQ(ReadTextFile(dir / "gone.txt", {}, ec), "");
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  std::filesystem::create_directory(dir / "folder.txt");
  EXPECT_EQ(ReadTextFile(dir / "folder.txt", {}, ec), "");
  EXPECT_EQ(ec, std::errc::is_a_directory);
  // Opening a pipe for reading normally waits for a writer. None ever comes here, so a reader that
  // waits would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  EXPECT_EQ(ReadTextFile(dir / "pipe.txt", {}, ec), "");
  EXPECT_EQ(ec, std::errc::invalid_argument);
}

}  // namespace
}  // namespace quillmar::platform
