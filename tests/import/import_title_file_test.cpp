/*
 * Checks the plain title file in two steps. ParseImportTitleFile splits bytes into an artist line,
 * an album line and a title for each further line, and its cases need no file on disk.
 * ReadImportTitleBytes fetches such bytes and hands them over unchanged, or gives back nothing and
 * sets an error code. Its tests share a temporary folder per test and go through missing files,
 * folders, pipes, both caps and lost permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "import/import_title_file.h"
#include "platform/posix/cp932_codec.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"

namespace quillmar::import {
namespace {

using testing::Utf8;

struct ParseCase {
  const char* name;
  std::string bytes;
  std::u32string artist;
  std::u32string album;
  std::vector<std::u32string> titles;
};

class ParseImportTitleFileTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseImportTitleFileTest, SplitsLinesIntoArtistAlbumAndTitles) {
  const ParseCase& c = GetParam();
  platform::Cp932Codec codec;
  const ImportTitleFile file = ParseImportTitleFile(codec, c.bytes);
  EXPECT_EQ(Utf8(file.artist), Utf8(c.artist));
  EXPECT_EQ(Utf8(file.album), Utf8(c.album));
  std::vector<std::string> got, want;
  for (const auto& t : file.titles) got.push_back(Utf8(t));
  for (const auto& t : c.titles) want.push_back(Utf8(t));
  EXPECT_EQ(got, want);
}

// A line end closes a line and does not open another. In "a\n\rb" there are two ends, so the empty
// line between them is the album and b the first title. After t2, CR LF CR LF closes t2 and then
// one empty line, which gives one empty title and not two. In InvalidBytesDecodeToMiddleDot 0x82
// is the first half of a double-byte character. It must not swallow the CR after it, or the last
// two lines would run together.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseImportTitleFileTest,
    ::testing::Values(
        ParseCase{
            "CrLf", "Artist\r\nAlbum\r\nOne\r\nTwo\r\nThree\r\n", U"Artist", U"Album", {U"One", U"Two", U"Three"}},
        ParseCase{"FinalLineEndAddsNoTitle", "a\r\nb\r\nt1\r\n", U"a", U"b", {U"t1"}},
        ParseCase{"NoFinalLineEnd", "a\r\nb\r\nt1\r\nt2", U"a", U"b", {U"t1", U"t2"}},
        ParseCase{"LfOnly", "a\nb\nt1\nt2\n", U"a", U"b", {U"t1", U"t2"}},
        ParseCase{"LoneCr", "a\rb\rt1\rt2\r", U"a", U"b", {U"t1", U"t2"}},
        ParseCase{"MixedEnds", "a\r\nb\nt1\rt2\r\nt3", U"a", U"b", {U"t1", U"t2", U"t3"}},
        // CR CR LF is a lone CR, then CR LF: an empty line between.
        ParseCase{"CrThenCrLf", "a\r\r\nt0\r\nt1", U"a", U"", {U"t0", U"t1"}},
        ParseCase{"LfThenCrIsTwoEnds", "a\n\rb", U"a", U"", {U"b"}},
        ParseCase{"EmptyLinesAreEmptyTitles", "a\r\nb\r\n\r\nt2\r\n\r\n", U"a", U"b", {U"", U"t2", U""}},
        ParseCase{"OneLine", "Solo", U"Solo", U"", {}}, ParseCase{"OneLineWithEnd", "Solo\r\n", U"Solo", U"", {}},
        ParseCase{"TwoLinesNoTitles", "a\r\nb\r\n", U"a", U"b", {}}, ParseCase{"EmptyFile", "", U"", U"", {}},
        ParseCase{"OnlyALineEnd", "\r\n", U"", U"", {}},
        ParseCase{"EmptyArtistLine", "\r\nb\r\nt\r\n", U"", U"b", {U"t"}},
        ParseCase{"SpacesKept", " a \r\n\tb\r\n t ", U" a ", U"\tb", {U" t "}},
        ParseCase{"ShiftJis",
                  "\x83\x65\x83\x58\x83\x67\r\n\xb1\xb2\xb3\r\n\x93\xfa\x96\x7b\r\n",
                  U"テスト",
                  U"ｱｲｳ",
                  {U"日本"}},
        // The same Japanese lines saved as UTF-8, with and without a byte-order mark.
        ParseCase{"Utf8", "テスト\nｱｲｳ\n日本\n", U"テスト", U"ｱｲｳ", {U"日本"}},
        ParseCase{"Utf8WithMark", "\xEF\xBB\xBFテスト\r\nｱｲｳ\r\n日本", U"テスト", U"ｱｲｳ", {U"日本"}},
        ParseCase{"InvalidBytesDecodeToMiddleDot",
                  "\xa0x\r\n\xff\r\n\x82\r\n\x82",
                  U"\u30fbx",
                  U"\u30fb",
                  {U"\u30fb", U"\u30fb"}},
        ParseCase{"NulKept", std::string("a\0b\r\nc", 6), std::u32string(U"a\0b", 3), U"c", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class ReadImportTitleBytesTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(ReadImportTitleBytesTest, ReadsEveryByte) {
  // The count of 5 keeps the NUL and the byte behind it; made from the bare literal, the string
  // would end before them.
  std::string bytes("a\r\n\0\xff", 5);
  bytes += std::string(200000, 'x');  // past one read
  testing::WriteFile(dir / "t.txt", bytes);
  std::error_code ec;
  EXPECT_EQ(ReadImportTitleBytes(dir / "t.txt", ec), bytes);
  EXPECT_FALSE(ec);
}

TEST_F(ReadImportTitleBytesTest, RefusesWhatCannotBeRead) {
  std::error_code ec;
  EXPECT_EQ(ReadImportTitleBytes(dir / "gone.txt", ec), "");
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);

  std::filesystem::create_directory(dir / "folder.txt");
  EXPECT_EQ(ReadImportTitleBytes(dir / "folder.txt", ec), "");
  EXPECT_EQ(ec, std::errc::is_a_directory);

  // A pipe nobody writes to must not block the window.
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  // An ordinary blocking open for reading would wait here for a writer, so a mistake shows as a
  // test that hangs and not as one that fails.
  EXPECT_EQ(ReadImportTitleBytes(dir / "pipe.txt", ec), "");
  EXPECT_EQ(ec, std::errc::invalid_argument);
}

TEST_F(ReadImportTitleBytesTest, RefusesAFileOverTheCapOrWithTooManyTitles) {
  const auto sparse = dir / "big.txt";
  testing::WriteFile(sparse, "Artist\r\n");
  // Growing the file adds zero bytes and no line ends, so only the size can get it refused.
  // Exactly kTitleFileCap bytes pass, one more does not.
  std::filesystem::resize_file(sparse, kTitleFileCap);
  std::error_code ec;
  EXPECT_EQ(ReadImportTitleBytes(sparse, ec).size(), kTitleFileCap);
  EXPECT_FALSE(ec);
  std::filesystem::resize_file(sparse, kTitleFileCap + 1);
  EXPECT_EQ(ReadImportTitleBytes(sparse, ec), "");
  EXPECT_EQ(ec, std::errc::file_too_large);

  std::string bytes = "Artist\r\nAlbum\r\n";
  // Every LF after the two header lines is one empty title, so this makes exactly kMaxTitles. With
  // a cap of 3, three LF give three titles, and the "x" added below starts a fourth even without a
  // line end of its own.
  for (std::size_t i = 0; i < kMaxTitles; ++i) bytes += "\n";
  testing::WriteFile(dir / "many.txt", bytes);
  EXPECT_EQ(ReadImportTitleBytes(dir / "many.txt", ec), bytes);
  // ec still held file_too_large from the read before, so a successful read has to clear it.
  EXPECT_FALSE(ec);
  testing::WriteFile(dir / "many.txt", bytes + "x");
  EXPECT_EQ(ReadImportTitleBytes(dir / "many.txt", ec), "");
  EXPECT_EQ(ec, std::errc::value_too_large);
}

TEST_F(ReadImportTitleBytesTest, RefusesAFileWithoutReadPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  testing::WriteFile(dir / "locked.txt", "a\r\n");
  // With no permission bits set, even the owner of the file may not read it.
  std::filesystem::permissions(dir / "locked.txt", std::filesystem::perms::none);
  std::error_code ec;
  EXPECT_EQ(ReadImportTitleBytes(dir / "locked.txt", ec), "");
  EXPECT_EQ(ec, std::errc::permission_denied);
}

}  // namespace
}  // namespace quillmar::import
