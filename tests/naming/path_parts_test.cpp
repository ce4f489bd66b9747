/*
 * Tests splitting a path into folder and file name at its last separator, and the check for
 * characters that a file name may not hold. The same kind of table runs once with the backslash
 * and once with the default slash, and in each run the other character counts as ordinary text.
 */
#include "naming/path_parts.h"

#include <gtest/gtest.h>

#include "naming/name_check.h"

namespace quillmar::naming {
namespace {

// The separator at the split belongs to neither part: "C:\Music\a.mp3" gives "a.mp3" and
// "C:\Music".
struct PathCase {
  std::u32string path;
  std::u32string file;
  std::u32string folder;
};

// Passes the backslash explicitly. SlashPaths omits the argument and so also pins down the
// default.
class BackslashPaths : public ::testing::TestWithParam<PathCase> {};
TEST_P(BackslashPaths, SplitAtTheLastSeparator) {
  EXPECT_EQ(FileNamePart(GetParam().path, U'\\'), GetParam().file);
  EXPECT_EQ(FolderPart(GetParam().path, U'\\'), GetParam().folder);
}
// A path that ends in the separator has an empty file name. The folder of "C:\a.mp3" is "C:"
// without its backslash, so it is not the root path itself.
INSTANTIATE_TEST_SUITE_P(Table, BackslashPaths,
                         ::testing::Values(PathCase{U"C:\\Music\\a.mp3", U"a.mp3", U"C:\\Music"},
                                           PathCase{U"C:\\a.mp3", U"a.mp3", U"C:"},
                                           PathCase{U"C:\\Music\\", U"", U"C:\\Music"},
                                           PathCase{U"a.mp3", U"a.mp3", U""}, PathCase{U"", U"", U""},
                                           // ソ is one character, whatever its bytes.
                                           PathCase{U"C:\\ソ\\表.mp3", U"表.mp3", U"C:\\ソ"},
                                           // The forward slash is no separator there.
                                           PathCase{U"C:\\a/b.mp3", U"a/b.mp3", U"C:"}));

class SlashPaths : public ::testing::TestWithParam<PathCase> {};
TEST_P(SlashPaths, SplitAtTheLastSeparator) {
  EXPECT_EQ(FileNamePart(GetParam().path), GetParam().file);
  EXPECT_EQ(FolderPart(GetParam().path), GetParam().folder);
}
// "/a.mp3" and "a.mp3" both give an empty folder, so the folder part alone does not tell a file in
// the root from a path without any folder.
INSTANTIATE_TEST_SUITE_P(Table, SlashPaths,
                         ::testing::Values(PathCase{U"/home/u/Music/a.mp3", U"a.mp3", U"/home/u/Music"},
                                           PathCase{U"/a.mp3", U"a.mp3", U""},
                                           PathCase{U"/home/u/Music/", U"", U"/home/u/Music"},
                                           PathCase{U"a.mp3", U"a.mp3", U""}, PathCase{U"", U"", U""},
                                           PathCase{U"/音楽/ソ.mp3", U"ソ.mp3", U"/音楽"},
                                           PathCase{U"/m/a\\b.mp3", U"a\\b.mp3", U"/m"}));

struct NameCase {
  std::u32string text;
  bool ok;
};
class NameChars : public ::testing::TestWithParam<NameCase> {};
// Only the characters are judged. An empty text passes, so a caller that needs a real name has to
// test for that itself.
TEST_P(NameChars, RefuseTheElevenForbiddenCharacters) { EXPECT_EQ(CheckNameChars(GetParam().text), GetParam().ok); }
// Each of the eleven characters appears in at least one refused text. In the long texts the '?'
// stands at index 300 or at index 0, so both ends must be looked at, and 300 harmless characters
// pass because length is no reason to refuse.
INSTANTIATE_TEST_SUITE_P(Table, NameChars,
                         ::testing::Values(NameCase{U"", true}, NameCase{U"Rock & Roll", true},
                                           NameCase{U"ソ漢字", true}, NameCase{U"a,b", false}, NameCase{U"a;b", false},
                                           NameCase{U"a?", false}, NameCase{U"*a", false}, NameCase{U"a:b", false},
                                           NameCase{U"a/b", false}, NameCase{U"a\\b", false}, NameCase{U"\"q\"", false},
                                           NameCase{U"<a", false}, NameCase{U"a>", false}, NameCase{U"a|b", false},
                                           // Long texts are checked whole, past 254 characters too.
                                           NameCase{std::u32string(300, U'x') + U"?", false},
                                           NameCase{U"?" + std::u32string(300, U'x'), false},
                                           NameCase{std::u32string(300, U'x'), true}));

}  // namespace
}  // namespace quillmar::naming
