/*
 * Drives the show command of quillmar-cli and checks its exit status, its plain or JSON output and
 * its error lines. A test first puts files in the work folder with Track or WriteFile, then calls
 * Run and compares what comes back. The genre tests also prepare genrestr.txt and genrenum.txt
 * before Run, and two of them use set to go from a name back to its byte.
 */
#include <nlohmann/json.hpp>

#include "cli_fixture.h"

namespace quillmar::testing {
namespace {

class ShowTest : public CliTest {};

// Builds an ID3v1.1 tag block: the comment field covers bytes 97 to 126 of the 128, so a zero at
// 125 and the number at 126 take its last two bytes.
std::string V11Block(const std::string& title, std::uint8_t track, std::uint8_t genre) {
  std::string b = Block(title, "Artist", "", "1999", "note", genre, '\0');
  b[125] = '\0';
  b[126] = static_cast<char>(track);
  return b;
}

TEST_F(ShowTest, PrintsEachTextWithItsByteCountGenreNameAndTrackNumber) {
  // Three two-byte characters in CP932 and two spaces make 6 + 2 = 8 bytes, the 8/30 expected
  // below.
  Track("a.mp3", V11Block(Cp932("青い空") + "  ", 7, 13));
  Track("b.mp3", "");
  const CliRun r = Run({"show", "a.mp3", "b.mp3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "a.mp3\n"
            "  kind:    ID3\n"
            // Spaces before the zero bytes of another program are part of the text.
            "  title:   青い空   (8/30)\n"
            "  artist:  Artist (6/30)\n"
            "  album:    (0/30)\n"
            "  year:    1999 (4/4)\n"
            // The track number keeps two of the comment's bytes.
            "  comment: note (4/28)\n"
            "  genre:   13 Pop\n"
            "  track:   7\n"
            "\n"
            "b.mp3\n"
            "  kind:    no tag\n");
}

TEST_F(ShowTest, JsonLinesParseBackToTheTag) {
  Track("a.mp3", V11Block(Cp932("ＡＢＣ"), 12, 200));
  // Byte 125 holds a comment character: no track number.
  Track("b.mp3", Block("Plain", "", "", "", std::string(30, 'c'), 0));
  // Four letters before an ordinary tagged file are enough for the kind to become RIFF, while the
  // title still comes from the Block.
  WriteFile(work() / "r.mp3", "RIFF" + Mp3(kBody, Block("In RIFF")));
  const CliRun r = Run({"show", "--json", "a.mp3", "b.mp3", "r.mp3"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  // Takes lines closed by a newline; a last line without one would be left out and fail the count
  // below.
  for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::json::parse(r.out.substr(start, end - start)));
  ASSERT_EQ(lines.size(), 3u);

  const nlohmann::json& a = lines[0];
  EXPECT_EQ(a["path"], "a.mp3");
  EXPECT_EQ(a["kind"], "ID3");
  // The bytes are counted in CP932, two for each full-width letter: 3 letters give 6, although the
  // same text takes 9 in UTF-8.
  EXPECT_EQ(a["title"], (nlohmann::json{{"text", "ＡＢＣ"}, {"bytes", 6}, {"limit", 30}}));
  EXPECT_EQ(a["year"], (nlohmann::json{{"text", "1999"}, {"bytes", 4}, {"limit", 4}}));
  EXPECT_EQ(a["genre"]["byte"], 200);
  EXPECT_TRUE(a["genre"]["name"].is_null());
  EXPECT_EQ(a["track"], 12);

  const nlohmann::json& b = lines[1];
  EXPECT_EQ(b["comment"]["text"], std::string(30, 'c'));
  EXPECT_EQ(b["genre"], (nlohmann::json{{"byte", 0}, {"name", "Blues"}}));
  // No track number means no key, unlike a genre without a name, which stays as null.
  EXPECT_FALSE(b.contains("track"));

  EXPECT_EQ(lines[2]["kind"], "RIFF");
  EXPECT_EQ(lines[2]["title"]["text"], "In RIFF");
}

TEST_F(ShowTest, GenreWithoutNameShowsAsTheWindowShowsIt) {
  Track("a.mp3", Block("x", "", "", "", "", 200));
  EXPECT_NE(Run({"show", "a.mp3"}).out.find("  genre:   200 [No Genre]\n"), std::string::npos);
}

TEST_F(ShowTest, EachBadFileIsReportedAndTheOthersStillShown) {
  Track("good.mp3", Block("Good"));
  // A tag block takes 128 bytes, so a file of 100 cannot hold one.
  WriteFile(work() / "short.mp3", std::string(100, 'x'));
  std::filesystem::create_directory(work() / "folder");
  const CliRun r = Run({"show", "--json", "missing.mp3", "folder", "short.mp3", "good.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: missing.mp3: cannot read it (No such file or directory).\n"
            "quillmar-cli: folder: cannot read it (it is not a regular file).\n"
            "quillmar-cli: short.mp3: it is 100 bytes long, too short for a tag block.\n");
  // Parsing the whole output at once also proves that the three bad files printed nothing there: a
  // second JSON line would make parse throw.
  EXPECT_EQ(nlohmann::json::parse(r.out)["title"]["text"], "Good");
}

}  // namespace
}  // namespace quillmar::testing

namespace quillmar::testing {
namespace {

TEST_F(ShowTest, GenreNamesComeFromTheGenreFilesBesideTheProgram) {
  // The two files pair up line by line: Mine goes with 13 and Other with 14.
  WriteFile(program() / "genrestr.txt", "Mine\r\nOther\r\n");
  WriteFile(program() / "genrenum.txt", "13\r\n14\r\n");
  Track("a.mp3", Block("x", "", "", "", "", 13));
  EXPECT_NE(Run({"show", "a.mp3"}).out.find("  genre:   13 Mine\n"), std::string::npos);
  // And a name of them is what --genre takes.
  EXPECT_EQ(Run({"set", "--genre", "Other", "a.mp3"}).status, 0);
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("x", "", "", "", "", 14)));
}

TEST_F(ShowTest, TheUsersOwnGenreFileComesFirstAndMayBeUtf8) {
  // Only the names are the user's; the numbers still come from beside the program.
  WriteFile(user() / "genrestr.txt", "\xE6\xBC\x94\xE6\xAD\x8C\r\nOther\r\n");  // 演歌 in UTF-8
  WriteFile(program() / "genrenum.txt", "13\r\n14\r\n");
  Track("a.mp3", Block("x", "", "", "", "", 13));
  EXPECT_NE(Run({"show", "a.mp3"}).out.find("  genre:   13 \xE6\xBC\x94\xE6\xAD\x8C\n"), std::string::npos);
  EXPECT_EQ(Run({"set", "--genre", "Other", "a.mp3"}).status, 0);
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("x", "", "", "", "", 14)));
}

TEST_F(ShowTest, WithoutGenreFilesTheBuiltInListStandsIn) {
  std::filesystem::remove(program() / "genrestr.txt");
  Track("a.mp3", Block("x", "", "", "", "", 13));
  const CliRun r = Run({"show", "a.mp3"});
  // Falling back to the built-in list is a notice on the error stream, not a failure, so the
  // status stays 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "quillmar-cli: cannot read " + (program() / "genrestr.txt").string() +
                       " (No such file or directory); using the built-in genre list.\n");
  EXPECT_NE(r.out.find("  genre:   13 Pop\n"), std::string::npos);
}

TEST_F(ShowTest, ArgumentsAfterDoubleDashAreFiles) {
  Track("-odd.mp3", Block("Odd"));
  const CliRun r = Run({"show", "--json", "--", "-odd.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"text\":\"Odd\""), std::string::npos);
}

}  // namespace
}  // namespace quillmar::testing
