/*
 * Checks the genre table in both directions, number to name and name to number, and the reading of
 * its two text files. Tables come from the shipped files, from the built-in default or from lines
 * given in the test. Names and numbers are parallel lists, paired by position, and several cases
 * depend on which position a pair takes.
 */
#include "tag/genre_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/posix/cp932_codec.h"
#include "support/fake_prompts.h"
#include "support/shipped_data.h"

namespace quillmar::tag {
namespace {

using quillmar::testing::ShippedFile;
using quillmar::testing::Utf8;

// Built at the first call and shared by the tests after that.
const platform::Cp932Codec& Codec() {
  static const platform::Cp932Codec codec;
  return codec;
}

GenreTable Table(std::vector<std::u32string> names, std::vector<std::u32string> numbers) {
  return GenreTableFromLines(names, numbers);
}

// The emptiness checks come first so that an empty file fails as such and not as a table mismatch.
TEST(ShippedGenreFiles, ParseToTheBuiltInTable) {
  const std::string names = ShippedFile("genrestr.txt");
  const std::string numbers = ShippedFile("genrenum.txt");
  ASSERT_FALSE(names.empty());
  ASSERT_FALSE(numbers.empty());
  EXPECT_TRUE(ParseGenreTable(Codec(), names, numbers) == DefaultGenreTable());
}

TEST(ShippedGenreFiles, HoldTheBoxNamesInOrderWithCrLf) {
  std::string want;
  // The last name gets its CR LF too, so a file without a final line end fails.
  for (const auto& name : GenreBoxNames()) want += Codec().Encode(name) + "\r\n";
  EXPECT_EQ(ShippedFile("genrestr.txt"), want);
  EXPECT_EQ(GenreBoxNames().size(), 156u);
  EXPECT_EQ(Utf8(GenreBoxNames().front()), "A Cappella");
  EXPECT_EQ(Utf8(GenreBoxNames()[147]), "Vocal");
  EXPECT_EQ(Utf8(GenreBoxNames().back()), "Anime(J)");
}

// 148 counts over 148 slots with one in each means no number is missing or doubled. The array has
// 256 slots so that a stray number up to 255 is still counted and then shows up as a gap below
// 148.
TEST(BuiltInGenres, GiveTheFirst148NamesThePublishedNumbersOnce) {
  std::vector<int> seen(256, 0);
  for (int n = 0; n < 148; ++n) ++seen[BuiltInGenres()[static_cast<std::size_t>(n)].number];
  for (int g = 0; g < 148; ++g) EXPECT_EQ(seen[static_cast<std::size_t>(g)], 1) << "genre " << g;
}

// The odd spellings, such as "Acid Juzz" for 74, are what the default table holds. Matching is
// exact, so correcting one here would break its case.
struct Spelling {
  std::u32string name;
  int number;
};
class BoxSpelling : public ::testing::TestWithParam<Spelling> {};
TEST_P(BoxSpelling, ConvertsToItsStandardGenre) {
  EXPECT_EQ(GenreByteOf(DefaultGenreTable(), GetParam().name), std::optional<std::uint8_t>(GetParam().number));
}
INSTANTIATE_TEST_SUITE_P(
    Names, BoxSpelling,
    ::testing::Values(Spelling{U"Blues", 0}, Spelling{U"A Cappella", 123}, Spelling{U"Acid Juzz", 74},
                      Spelling{U"ALt.Rock", 40}, Spelling{U"ALternative", 20}, Spelling{U"Avantgarda", 90},
                      Spelling{U"Bebob", 85}, Spelling{U"Fast-Fusion", 84}, Spelling{U"Folk/Rock", 81},
                      Spelling{U"Negerpunk", 133}, Spelling{U"Phythmic Soul", 118}, Spelling{U"Soul", 42},
                      Spelling{U"SoundTrack", 24}, Spelling{U"Psychadelic", 67}, Spelling{U"Anime", 145},
                      Spelling{U"JPop", 146}, Spelling{U"Synthpop", 147}, Spelling{U"Heavy Rock(J)", 248},
                      Spelling{U"Doom Rock(J)", 249}, Spelling{U"J-POP(J)", 250}, Spelling{U"Seiyu(J)", 251},
                      Spelling{U"Tecno Ambient(J)", 252}, Spelling{U"Moemoe(J)", 253}, Spelling{U"Tokusatsu(J)", 254}));

// `value` is what the text reads as, `genre` the byte it gives, if any. Only whole values from 0
// to 255 give one: "13.0" does, while "12.5" and "256" have a value but no genre.
struct NumberCase {
  std::u32string text;
  double value;
  std::optional<std::uint8_t> genre;
};
class GenreNumberText : public ::testing::TestWithParam<NumberCase> {};
TEST_P(GenreNumberText, ReadsAsADecimalNumber) {
  EXPECT_EQ(GenreNumberValue(GetParam().text), GetParam().value);
  EXPECT_EQ(GenreByteFromNumber(GetParam().text), GetParam().genre);
}
// Blanks between digits are skipped, reading stops at the first character that does not fit, and
// "d" works as an exponent mark like "e". Text with no number at its start, full-width digits
// included, counts as 0 and therefore as genre 0, not as nothing. Too large an exponent gives
// infinity, too small a one 0.
INSTANTIATE_TEST_SUITE_P(Texts, GenreNumberText,
                         ::testing::Values(NumberCase{U"17", 17, 17}, NumberCase{U"", 0, 0}, NumberCase{U"abc", 0, 0},
                                           NumberCase{U" 1 2\t3", 123, 123}, NumberCase{U"12abc", 12, 12},
                                           NumberCase{U"255", 255, 255}, NumberCase{U"256", 256, std::nullopt},
                                           NumberCase{U"-1", -1, std::nullopt}, NumberCase{U"12.5", 12.5, std::nullopt},
                                           NumberCase{U"13.0", 13, 13}, NumberCase{U"1e2", 100, 100},
                                           NumberCase{U"1e", 1, 1}, NumberCase{U"+7", 7, 7}, NumberCase{U"7-3", 7, 7},
                                           NumberCase{U"１７", 0, 0}, NumberCase{U"2.5d1", 25, 25},
                                           NumberCase{U"-.5", -0.5, std::nullopt},
                                           NumberCase{U"1e400", HUGE_VAL, std::nullopt},
                                           NumberCase{U"-1e400", -HUGE_VAL, std::nullopt},
                                           NumberCase{U"1e-400", 0, 0}));

TEST(GenreNameOf, TheLastMatchWins) {
  // 13 stands at the first and third place, so "JPop" hides "Pop"; 99 stands nowhere and gives an
  // empty name.
  const GenreTable t = Table({U"Pop", U"Rock", U"JPop"}, {U"13", U"17", U"13"});
  EXPECT_EQ(Utf8(GenreNameOf(t, 13)), "JPop");
  EXPECT_EQ(Utf8(GenreNameOf(t, 17)), "Rock");
  EXPECT_EQ(Utf8(GenreNameOf(t, 99)), "");
}

TEST(GenreNameOf, ReadsEveryNumberTheWayGenreNumberValueDoes) {
  // Spellings of the same value, and numbers that are no genre byte at all.
  std::vector<std::u32string> names(156, U"other"), numbers(156, U"99");
  const std::vector<std::pair<std::u32string, std::u32string>> entries = {
      {U"Plain", U"13"},      {U"Decimal", U"13.0"}, {U"Exponent", U"1.3e1"}, {U"Half", U"13.5"}, {U"TooLarge", U"269"},
      {U"Negative", U"-243"}, {U"Huge", U"1e400"},   {U"Spaced", U" 2 5 5"},  {U"Zero", U"-0"},   {U"Words", U"x13"}};
  // The entries land at 0, 10, 20 and so on, in their order. The first three all read as 13, so
  // "Exponent" at 20 wins; "Words" at 90 reads as 0 and beats "Zero" at 80. Reduced to a byte, 269
  // - 256 and -243 + 256 would both be 13.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    names[i * 10] = entries[i].first;
    numbers[i * 10] = entries[i].second;
  }
  const GenreTable t = Table(names, numbers);
  struct Case {
    int genre;
    const char* name;
  };
  // 13: not "TooLarge" or "Negative", which a cast to a byte would turn into 13 too.
  for (const Case& c :
       {Case{13, "Exponent"}, Case{255, "Spaced"}, Case{0, "Words"}, Case{99, "other"}, Case{243, ""}, Case{1, ""}})
    EXPECT_EQ(Utf8(GenreNameOf(t, static_cast<std::uint8_t>(c.genre))), c.name) << "genre " << c.genre;
}

TEST(GenreNameOf, EmptyEntriesBeyondShortFilesCarryZero) {
  // Line 18 is "Blues"/"0"; the empty entries after it read as 0 too and come last.
  std::vector<std::u32string> names(18, U"x"), numbers(18, U"99");
  names[17] = U"Blues";
  numbers[17] = U"0";
  EXPECT_EQ(Utf8(GenreNameOf(Table(names, numbers), 0)), "");
  // With each place up to 156 filled, no empty entry follows "Blues", and it becomes the last one
  // with 0.
  names.resize(156, U"y");
  numbers.resize(156, U"99");
  EXPECT_EQ(Utf8(GenreNameOf(Table(names, numbers), 0)), "Blues");
}

// Index 154 is entry 155, the last that GenreByteOf compares; index 155 is entry 156, which only
// GenreNameOf reaches.
TEST(GenreByteOf, NeverComparesEntry156) {
  std::vector<std::u32string> names(156, U""), numbers(156, U"1");
  names[154] = U"Rock";
  numbers[154] = U"17";
  names[155] = U"Only156";
  numbers[155] = U"40";
  const GenreTable t = Table(names, numbers);
  EXPECT_EQ(GenreByteOf(t, U"Rock"), std::optional<std::uint8_t>(17));
  EXPECT_EQ(GenreByteOf(t, U"Only156"), std::nullopt);
  EXPECT_EQ(GenreNameOf(t, 40), U"Only156");  // shown, though never converted back
}

TEST(GenreByteOf, ComparesExactlyAndSkipsNumbersThatAreNoGenreByte) {
  // The second "Rock" has 300, which fits no byte, so the 17 must come from the first. "Odd" is
  // found by name, but 2.5 is not whole.
  const GenreTable t = Table({U"Rock", U"Rock", U"Pop", U"Odd"}, {U"17", U"300", U"13", U"2.5"});
  EXPECT_EQ(GenreByteOf(t, U"Rock"), std::optional<std::uint8_t>(17));
  EXPECT_EQ(GenreByteOf(t, U"rock"), std::nullopt);
  EXPECT_EQ(GenreByteOf(t, U"Odd"), std::nullopt);
}

TEST(ParseGenreTable, ReadsTo156EntriesAndNoFurther) {
  std::string names, numbers;
  for (int n = 1; n <= 200; ++n) {
    names += "g" + std::to_string(n) + "\r\n";
    numbers += std::to_string(n % 256) + "\n";
  }
  const GenreTable t = ParseGenreTable(Codec(), names, numbers);
  EXPECT_EQ(Utf8(t.GenreNames[156]), "g156");
  EXPECT_EQ(Utf8(t.GenreNumbers[156]), "156");
  EXPECT_EQ(Utf8(t.GenreNames[0]), "");
  EXPECT_EQ(Utf8(GenreNameOf(t, 157)), "");
}

TEST(ParseGenreTable, DecodesCodePage932AndKeepsEmptyLines) {
  const GenreTable t = ParseGenreTable(Codec(), "\x83\x41\x83\x6a\x83\x81\r\n\r\nRock", "145\r\n\r17\r\n");
  EXPECT_EQ(Utf8(t.GenreNames[1]), "アニメ");
  EXPECT_EQ(Utf8(t.GenreNames[2]), "");
  EXPECT_EQ(Utf8(t.GenreNames[3]), "Rock");
  EXPECT_EQ(Utf8(t.GenreNumbers[2]), "");
  EXPECT_EQ(Utf8(t.GenreNumbers[3]), "17");
}

}  // namespace
}  // namespace quillmar::tag
