/*
 * Checks how settings bytes become values: text is cut into lines, then read as a row of ticks or
 * as a list of folders. The splitting works on plain bytes, while both parsers are given the one
 * shared CP932 codec. The shipped files are compared with the built-in defaults, so changing one
 * without the other fails here.
 */
#include "settings/settings_files.h"

#include <gtest/gtest.h>

#include "platform/posix/cp932_codec.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"
#include "support/shipped_data.h"

namespace quillmar::settings {
namespace {

using testing::Utf8;

const platform::Cp932Codec& Codec() {
  static const platform::Cp932Codec codec;
  return codec;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};
class SplitLinesTable : public ::testing::TestWithParam<LinesCase> {};
TEST_P(SplitLinesTable, EndsLinesAtCrLfLoneCrAndLoneLf) { EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().lines); }
// In "a\n\rb" the LF ends "a", the CR ends an empty line, and "b" is the unfinished rest. The
// double-byte case has 0x5c, an ASCII backslash, as a second byte.
INSTANTIATE_TEST_SUITE_P(
    Files, SplitLinesTable,
    ::testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"OneEmptyLine", "\r\n", {""}},
                      LinesCase{"CrLf", "a\r\nb\r\n", {"a", "b"}}, LinesCase{"NoFinalEnd", "a\r\nb", {"a", "b"}},
                      LinesCase{"LoneCr", "a\rb\r", {"a", "b"}}, LinesCase{"LoneLf", "a\nb\n", {"a", "b"}},
                      LinesCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                      LinesCase{"EmptyLinesCount", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
                      LinesCase{"DoubleByteKeptWhole", "\x83\x5c\r\n\x95\x5c", {"\x83\x5c", "\x95\x5c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitLines, TakesNoMoreThanAsked) {
  EXPECT_EQ(SplitLines("a\nb\nc\n", 2), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb", 0), std::vector<std::string>{});
}

TEST(ParseConfig, OnlyAOneTicksAndOnlyTheFirstLineCounts) {
  // The first line has 15 characters: 1, x, space, 1, a full-width 1 (two bytes), seven zeros and
  // three ones. The full-width digit takes one place and does not tick, so the last ones fall on
  // places 12 and 13, and the fifteenth character is ignored.
  const ConfigTicks t = ParseConfig(Codec(),
                                    "1x 1\x82\x50"
                                    "0000000111\r\n11111111111111\r\n");
  const ConfigTicks want{true, false, false, true, false, false, false, false, false, false, false, false, true, true};
  EXPECT_EQ(t, want);
  EXPECT_EQ(ParseConfig(Codec(), ""), ConfigTicks{});
  EXPECT_EQ(ParseConfig(Codec(), "\r\n11111111111111"), ConfigTicks{});
}

TEST(ParseMove2, EveryLineIsAFolderInFileOrder) {
  const auto folders = ParseMove2(Codec(), "/music/b\r\n\r\n/music/\x89\xb9\x8a\x79\r\n/music/b");
  std::vector<std::string> got;
  for (const auto& f : folders) got.push_back(Utf8(f));
  EXPECT_EQ(got, (std::vector<std::string>{"/music/b", "", "/music/音楽", "/music/b"}));
}

TEST(ShippedSettings, EqualTheBuiltInDefaults) {
  EXPECT_EQ(testing::ShippedFile("config.txt"), kDefaultConfig);
  EXPECT_EQ(testing::ShippedFile("Move2.txt"), kDefaultMove2);
}

TEST(ReadSettingsFile, ReportsMissingAndFolders) {
  testing::TempDir dir;
  std::error_code ec;
  EXPECT_EQ(ReadSettingsFile(dir / "none.txt", ec), "");
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  std::filesystem::create_directory(dir / "config.txt");
  ReadSettingsFile(dir / "config.txt", ec);
  EXPECT_EQ(ec, std::errc::is_a_directory);
  // The length is given because the literal holds a zero byte. The error code still holds the
  // folder's error, so this read must also clear it.
  testing::WriteFile(dir / "x.txt", std::string("a\0b\r\n", 5));
  EXPECT_EQ(ReadSettingsFile(dir / "x.txt", ec), std::string("a\0b\r\n", 5));
  EXPECT_FALSE(ec);
}

}  // namespace
}  // namespace quillmar::settings
