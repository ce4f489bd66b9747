/*
 * Tests building a new file name from its parts and putting that name in the folder of the old
 * file. Options 1 to 4 join the parts in their own layout and end in ".mp3", option 5 returns the
 * name box unchanged, and other options give an empty text. Both tables compare in UTF-8, so a
 * failure prints readable text.
 */
#include "naming/new_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace quillmar::naming {
namespace {

struct NewNameCase {
  // Becomes the end of the gtest name, so it may hold only letters, digits and underscores and
  // must be unique in its table.
  const char* name;
  int option;
  NameParts parts;
  std::u32string expected;
};
void PrintTo(const NewNameCase& c, std::ostream* os) { *os << c.name; }

// title, artist, album, prefix, number, suffix, name box
const NameParts kPlain{U"Blue", U"Sky", U"Alb", U"(T", U"07", U")", U"typed name"};

class NewFileNameTable : public ::testing::TestWithParam<NewNameCase> {};

TEST_P(NewFileNameTable, BuildsTheNameOfTheOption) {
  const NewNameCase& c = GetParam();
  EXPECT_EQ(platform::ToUtf8(NewFileName(c.option, c.parts)), platform::ToUtf8(c.expected));
}

// Options 2 and 3 cut spaces from the end of the title, while options 1 and 4 keep them. Only the
// title is cut, so the artist "Sky " stays as "(Sky )", and only the ordinary space counts:
// "Blue", U+3000, space loses the last character and keeps the full-width one. A title of nothing
// but spaces leaves "(Sky).mp3".
INSTANTIATE_TEST_SUITE_P(
    Options, NewFileNameTable,
    ::testing::Values(
        NewNameCase{"NoOptionGivesNothing", 0, kPlain, U""}, NewNameCase{"UnknownOptionGivesNothing", 6, kPlain, U""},
        NewNameCase{"Option1Title", 1, kPlain, U"Blue.mp3"},
        NewNameCase{"Option1KeepsTrailingSpaces", 1, {U"Blue  ", U"", U"", U"", U"", U"", U""}, U"Blue  .mp3"},
        NewNameCase{"Option2ArtistThenTitle", 2, kPlain, U"(Sky)Blue.mp3"},
        NewNameCase{
            "Option2DropsHalfWidthTrailingSpaces", 2, {U"Blue  ", U"Sky ", U"", U"", U"", U"", U""}, U"(Sky )Blue.mp3"},
        NewNameCase{
            "Option2KeepsFullWidthSpace", 2, {U"Blue\u3000 ", U"Sky", U"", U"", U"", U"", U""}, U"(Sky)Blue\u3000.mp3"},
        NewNameCase{"Option2AllSpacesTitle", 2, {U"   ", U"Sky", U"", U"", U"", U"", U""}, U"(Sky).mp3"},
        NewNameCase{"Option3AlbumAndNumberThenTitle", 3, kPlain, U"(Alb(T07))Blue.mp3"},
        NewNameCase{
            "Option3DropsTrailingSpaces", 3, {U"Blue ", U"", U"Alb", U"(T", U"07", U")", U""}, U"(Alb(T07))Blue.mp3"},
        NewNameCase{"Option4NumberThenTitle", 4, kPlain, U"(T07)Blue.mp3"},
        NewNameCase{"Option4KeepsTrailingSpaces", 4, {U"Blue ", U"", U"", U"[", U"1", U"]", U""}, U"[1]Blue .mp3"},
        NewNameCase{"Option5NameBoxAsTyped", 5, kPlain, U"typed name"},
        NewNameCase{"Option5EmptyNameBox", 5, {U"Blue", U"", U"", U"", U"", U"", U""}, U""},
        NewNameCase{
            "JapaneseTexts", 2, {U"ソ表", U"アーティスト", U"", U"", U"", U"", U""}, U"(アーティスト)ソ表.mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FolderCase {
  const char* name;
  std::u32string path;
  std::u32string expected;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class InSameFolderTable : public ::testing::TestWithParam<FolderCase> {};

TEST_P(InSameFolderTable, PutsTheNameBesideTheOldOne) {
  // The new name is the same in all cases, so only the folder part of the path decides the result.
  EXPECT_EQ(platform::ToUtf8(InSameFolder(GetParam().path, U"new.mp3")), platform::ToUtf8(GetParam().expected));
}

// The old path is kept up to and including its last slash. "/old.mp3" therefore keeps its single
// slash, and "old.mp3", which has none, gives the bare new name without a slash in front.
INSTANTIATE_TEST_SUITE_P(Paths, InSameFolderTable,
                         ::testing::Values(FolderCase{"NestedFolder", U"/music/a/old.mp3", U"/music/a/new.mp3"},
                                           FolderCase{"RootFolder", U"/old.mp3", U"/new.mp3"},
                                           FolderCase{"NoFolder", U"old.mp3", U"new.mp3"},
                                           FolderCase{"JapaneseFolder", U"/音楽/old.mp3", U"/音楽/new.mp3"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmar::naming
