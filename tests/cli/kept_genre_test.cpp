// The genre byte written back for a genre left as shown is looked up from
// the genre files' lines without decoding every name; it must be the byte the
// whole table gives, for every byte and whatever the files hold.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "cli/context.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/cp932_table_codec.h"
#include "platform/posix/posix_files.h"
#include "settings/genre_files.h"
#include "support/files_fixture.h"
#include "tag/genre_choice.h"

namespace quillmar::cli {
namespace {

// Names that meet one another: letter case, spaces, the two names with a
// meaning of their own, an empty line, two code page 932 forms of one
// character (0x81E0 and 0x8790 both decode to U+2252), bytes that do not
// decode, a lone lead byte, and UTF-8.
const std::vector<std::string> kNames = {"Rock",
                                         "rock",
                                         " Rock",
                                         "Anime(J)",
                                         "[No Genre]",
                                         "",
                                         "\x81\xE0",
                                         "\x87\x90",
                                         "\x82\xA0",
                                         "\x82",
                                         "\xFF\xFE",
                                         "J-Pop",
                                         "\xE6\xBC\x94\xE6\xAD\x8C"};
// Numbers that read alike, or as no genre byte.
const std::vector<std::string> kNumbers = {"0",  "7",   "13", "255", "256",   " 13",  "13.0",     "1.3e1",
                                           "-0", "abc", "",   "13x", "255.5", "0013", "\x82\x4F", "1e400"};
const std::vector<std::string> kEnds = {"\r\n", "\n", "\r"};

std::string RandomFile(std::mt19937& random, const std::vector<std::string>& pieces) {
  std::string bytes = random() % 8 == 0 ? "\xEF\xBB\xBF" : "";
  const std::size_t lines = random() % 4 == 0 ? random() % 170 : 150 + random() % 10;
  for (std::size_t i = 0; i < lines; ++i)
    bytes += pieces[random() % pieces.size()] + kEnds[random() % (random() % 4 == 0 ? 3 : 1)];
  return bytes;
}

template <typename Codec>
class KeptGenreTest : public ::testing::Test {
 protected:
  Codec codec_;
  platform::PosixFiles files_;
};
using Codecs = ::testing::Types<platform::Cp932TableCodec, platform::Cp932Codec>;
TYPED_TEST_SUITE(KeptGenreTest, Codecs);

TYPED_TEST(KeptGenreTest, IsTheWholeTablesRoundTripForEveryByte) {
  std::mt19937 random(17);
  for (int round = 0; round < 40; ++round) {
    testing::TempDir program, user;
    // Now and then a file is missing and the built-in list stands in for it;
    // now and then the user's copy comes first.
    for (const char* name : {"genrestr.txt", "genrenum.txt"}) {
      const bool names = std::string(name) == "genrestr.txt";
      const unsigned where = random() % 6;
      if (where == 0) continue;
      testing::WriteFile((where == 1 ? user.path() : program.path()) / name,
                         RandomFile(random, names ? kNames : kNumbers));
    }
    std::istringstream in;
    std::ostringstream out, lazyErr, tableErr;
    Context lazy(this->files_, this->codec_, program.path(), in, out, lazyErr, user.path());
    Context table(this->files_, this->codec_, program.path(), in, out, tableErr, user.path());
    const tag::GenreTable& whole = table.Genres();
    for (int g = 0; g < 256; ++g) {
      const auto genre = static_cast<std::uint8_t>(g);
      const std::uint8_t expected = tag::GenreForName(whole, tag::ShowGenreFor(whole, genre).text, genre).genre;
      ASSERT_EQ(lazy.KeptGenre(genre), expected) << "round " << round << ", byte " << g;
      ASSERT_EQ(table.KeptGenre(genre), expected) << "round " << round << ", byte " << g;
    }
    // The same files unread are reported alike, once.
    EXPECT_EQ(lazyErr.str(), tableErr.str());
    // And the table built after the lines is the same table, with no second report.
    EXPECT_EQ(lazy.Genres(), whole);
    EXPECT_EQ(lazyErr.str(), tableErr.str());
  }
}

TYPED_TEST(KeptGenreTest, NamesNamedTwiceOrNotAtAllGiveTheWindowsByte) {
  testing::TempDir program, user;
  // Entry 1 "Rock" 13, entry 2 "Rock" 14: byte 13 shows "Rock", which writes 14.
  // Byte 20 is named by no entry: "[No Genre]", kept. Entry 3 names byte 30
  // "Anime(J)": 255. Entry 4 names byte 40 as "\x81\xE0", entry 5 the same
  // character in its other form numbered 41: 41.
  testing::WriteFile(program.path() / "genrestr.txt", "Rock\r\nRock\r\nAnime(J)\r\n\x81\xE0\r\n\x87\x90\r\n");
  testing::WriteFile(program.path() / "genrenum.txt", "13\r\n14\r\n30\r\n40\r\n41\r\n");
  std::istringstream in;
  std::ostringstream out, err;
  Context ctx(this->files_, this->codec_, program.path(), in, out, err, user.path());
  EXPECT_EQ(ctx.KeptGenre(13), 14);
  EXPECT_EQ(ctx.KeptGenre(14), 14);
  EXPECT_EQ(ctx.KeptGenre(20), 20);
  EXPECT_EQ(ctx.KeptGenre(30), 255);
  EXPECT_EQ(ctx.KeptGenre(40), 41);
  // Entries past the last line have the number 0 and no name.
  EXPECT_EQ(ctx.KeptGenre(0), 0);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace quillmar::cli
