/*
 * Checks the conversion between the genre byte and the name in the genre box, in both directions.
 * The table comes from two text files in the program folder, where a line of genrestr.txt and the
 * same line of genrenum.txt form one entry. The fixture writes them and then recreates and starts
 * the model, since the table must be in place before a lookup. Convert and Show each set the
 * model's state, run one direction and return the result.
 */
#include <gtest/gtest.h>

#include "support/model_fixture.h"

namespace quillmar::app {
namespace {

using platform::Buttons;
using platform::Icon;
using platform::Message;
using testing::Utf8;

const Message kNoSuchGenre{U"そんなジャンル無いぞ。", Buttons::Ok, Icon::None, U""};

/// A model started on genre files of the given lines (CR LF).
class GenreLookupTest : public ::testing::Test, protected testing::ModelFixture {
 protected:
  void UseGenreFiles(const std::vector<std::string>& names, const std::vector<std::string>& numbers) {
    std::string a, b;
    for (const auto& n : names) a += n + "\r\n";
    for (const auto& n : numbers) b += n + "\r\n";
    testing::WriteFile(programFolder() / "genrestr.txt", a);
    testing::WriteFile(programFolder() / "genrenum.txt", b);
    Recreate();
    Model().Startup({});
  }
  // The byte is set to a known value first, so a result equal to `before` shows that the name was
  // not converted.
  std::uint8_t Convert(std::u32string boxText, std::uint8_t before) {
    Model().Combo1.SetText(std::move(boxText));
    Model().State.GenreByte = before;
    Model().SetGenreFromName();
    return Model().State.GenreByte;
  }
  std::string Show(std::uint8_t genre) {
    Model().State.GenreByte = genre;
    Model().ShowGenreName();
    return Utf8(Model().Combo1.Text());
  }
};

TEST_F(GenreLookupTest, Line18BluesAndZeroConvertBothWays) {
  std::vector<std::string> names(156, "n"), numbers(156, "99");
  names[17] = "Blues";
  numbers[17] = "0";
  UseGenreFiles(names, numbers);
  EXPECT_EQ(Show(0), "Blues");
  EXPECT_EQ(Convert(U"Blues", 7), 0);
}

TEST_F(GenreLookupTest, SeveralEntriesWithOneNumberShowTheLast) {
  UseGenreFiles({"Pop", "JPop"}, {"13", "13"});
  EXPECT_EQ(Show(13), "JPop");
}

// An entry without a line has an empty name and counts as number 0. As the last match wins, genre
// 0 ends on an empty entry after \"Blues\", which brings the message and \"[No Genre]\".
TEST_F(GenreLookupTest, ShortFilesLeaveEmptyEntriesThatSwallowGenreZero) {
  UseGenreFiles({"Blues"}, {"0"});
  prompts().ExpectMsgBox(kNoSuchGenre);
  EXPECT_EQ(Show(0), "[No Genre]");
}

TEST_F(GenreLookupTest, NamesCompareExactlyAndUnknownNamesKeepTheByte) {
  Model().Startup({});
  EXPECT_EQ(Convert(U"Rock", 3), 17);
  EXPECT_EQ(Convert(U"rock", 3), 3);
  EXPECT_EQ(Convert(U"[No Genre]", 200), 200);
  EXPECT_EQ(Convert(U"My own genre", 42), 42);
}

// The result is 255 both when the file gives this name the number 3 and when the file does not
// list it.
TEST_F(GenreLookupTest, AnimeJIsAlways255WithoutAMessage) {
  UseGenreFiles({"Anime(J)"}, {"3"});
  EXPECT_EQ(Convert(U"Anime(J)", 17), 255);
  UseGenreFiles({"Rock"}, {"17"});
  EXPECT_EQ(Convert(U"Anime(J)", 17), 255);
}

TEST_F(GenreLookupTest, AnEmptyBoxGivesTheMessageAnd255) {
  Model().Startup({});
  prompts().ExpectMsgBox(kNoSuchGenre);
  EXPECT_EQ(Convert(U"", 17), 255);
}

// The last entry works in one direction only: byte 40 shows \"Last\", but the name leaves the byte
// at 9.
TEST_F(GenreLookupTest, ANameOnlyEntry156CarriesNeverConverts) {
  std::vector<std::string> names(156, "n"), numbers(156, "99");
  names[155] = "Last";
  numbers[155] = "40";
  UseGenreFiles(names, numbers);
  EXPECT_EQ(Convert(U"Last", 9), 9);
  EXPECT_EQ(Show(40), "Last");
}

// Squeezed into a byte, 300 would become 44 and -1 would become 255. Such entries must leave the
// old byte alone instead.
TEST_F(GenreLookupTest, ANumberThatIsNoGenreByteNeverWritesAWrongByte) {
  UseGenreFiles({"Big", "Half", "Minus", "Word"}, {"300", "12.5", "-1", "x"});
  EXPECT_EQ(Convert(U"Big", 9), 9);
  EXPECT_EQ(Convert(U"Half", 9), 9);
  EXPECT_EQ(Convert(U"Minus", 9), 9);
  EXPECT_EQ(Convert(U"Word", 9), 0);  // a text without a number reads as 0, a genre byte
}

TEST_F(GenreLookupTest, ShowingEmptiesTheBoxFirst) {
  Model().Startup({});
  std::vector<std::u32string> texts;
  Model().Combo1.Changed.Connect([&] { texts.push_back(Model().Combo1.Text()); });
  // The box needs a text beforehand, or emptying it would be no change to record; that first
  // change is then cleared from the list.
  Model().Combo1.SetText(U"Pop");
  texts.clear();
  EXPECT_EQ(Show(17), "Rock");
  EXPECT_EQ(texts, (std::vector<std::u32string>{U"", U"Rock"}));
}

}  // namespace
}  // namespace quillmar::app
