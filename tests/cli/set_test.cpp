/*
 * Holds the set command to what pressing Enter in the program's window writes, and checks its
 * refusals, its path lists and the reading of fields from file names. WindowEnter performs the
 * same edit on the window's model and returns the file it wrote; the comparison suites run set on
 * an equal file and expect equal bytes. The remaining tests spell out the expected block
 * themselves. A file that cannot be written is reported with status 1 while the others go on,
 * whereas a fault in the arguments gives status 64 and changes no file.
 */
#include <sys/stat.h>

#include <map>

#include "cli_fixture.h"
#include "platform/utf8.h"
#include "support/model_fixture.h"

namespace quillmar::testing {
namespace {

using platform::FromUtf8;

/// What Enter in the window writes into a track of `bytes` after the boxes
/// take the given texts (by box: title, artist, album, year, comment, genre);
/// the other boxes stay as shown.
using WindowEdit = std::map<std::string, std::string>;
// Works in the ModelFixture's own folder, apart from the files that the command under test writes.
// An edit that would make the window ask something does not belong here, because a prompt counts
// as a failure.
std::string WindowEnter(const std::string& bytes, const WindowEdit& e) {
  ModelFixture f;
  app::MainWindowModel& m = f.Model();
  m.Startup({});
  m.List1.AddItem(f.AddFile("t.mp3", bytes));
  // Selecting comes before the texts are put in: the boxes that the edit does not name have to
  // show this file's own values when Enter writes them all.
  m.List1.SetListIndex(0);
  auto put = [&](auto& box, const char* name) {
    // A box is left alone only if its name is missing from the map. An empty text is an edit like
    // any other, which is how a field gets emptied.
    if (auto it = e.find(name); it != e.end()) box.SetText(FromUtf8(it->second));
  };
  put(m.Text2, "title");
  put(m.Text3, "artist");
  put(m.Text4, "album");
  put(m.Text5, "year");
  put(m.Text6, "comment");
  put(m.Combo1, "genre");
  m.KeyDown("Text2", app::keys::Enter, 0);
  // The message behind << is evaluated only on failure, when the list holds at least one call, so
  // front() is not reached on an empty list.
  EXPECT_TRUE(f.prompts().calls().empty()) << Describe(f.prompts().calls().front().message);
  return ReadFile(f.work() / "t.mp3");
}

// `edit` and `args` state the same change twice, once for the window and once for the command
// line. A new case has to keep them equal, or the comparison fails for no fault of the program.
struct SameAsEnterCase {
  const char* name;
  std::string block;
  WindowEdit edit;
  std::vector<std::string> args;
};

class SetSameAsEnter : public CliTest, public ::testing::WithParamInterface<SameAsEnterCase> {};

TEST_P(SetSameAsEnter, WritesTheBytesEnterWrites) {
  const SameAsEnterCase& c = GetParam();
  Track("t.mp3", c.block);
  std::vector<std::string> args{"set"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("t.mp3");
  const CliRun r = Run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The window starts from the original block, not from the file that set has just written.
  const std::string expected = WindowEnter(Mp3(kBody, c.block), c.edit);
  EXPECT_EQ(Disk("t.mp3"), expected);
  // Without this a case in which both sides do nothing would pass.
  EXPECT_NE(Disk("t.mp3"), Mp3(kBody, c.block)) << "the case must change the file";
}

std::string WithNulFill(const std::string& title) { return Block(title, "Art", "Alb", "99", "c", 13, '\0'); }

/// A block with the ID3v1.1 track number 7.
std::string V11(const std::string& comment) {
  std::string b = Block("T", "", "", "", comment, 13, '\0');
  // The zero at byte 125 is the mark of ID3v1.1 and byte 126 the track number; the comment in
  // front of them can use 28 bytes.
  b[125] = '\0';
  b[126] = '\x07';
  return b;
}

// Several cases sit right on a limit: fifteen kanji of two bytes fill the title's 30 exactly, and
// 28 bytes of comment are the most that leave the track number its place. ShortYear puts two
// digits over four, so nothing of "2000" may remain behind "99". EmptiedAlbum passes an empty
// text, which has to clear the field instead of being taken as not given.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetSameAsEnter,
    ::testing::Values(
        SameAsEnterCase{"AsciiTitle", Block("Old", "A", "B", "2001", "C", 13), {{"title", "New"}}, {"--title", "New"}},
        SameAsEnterCase{"FifteenKanji",
                        Block("Old"),
                        {{"title", "漢字漢字漢字漢字漢字漢字漢字漢"}},
                        {"--title", "漢字漢字漢字漢字漢字漢字漢字漢"}},
        // Zero bytes other programs leave after a text become spaces; year and comment are rewritten.
        SameAsEnterCase{"NulFilledFields", WithNulFill("T"), {{"artist", "Artist"}}, {"--artist", "Artist"}},
        SameAsEnterCase{"CommentLeadingSpaces", Block("T"), {{"comment", "  padded"}}, {"--comment", "  padded"}},
        SameAsEnterCase{"ShortYear", Block("T", "", "", "2000"), {{"year", "99"}}, {"--year", "99"}},
        SameAsEnterCase{"EmptiedAlbum", Block("T", "", "Album"), {{"album", ""}}, {"--album", ""}},
        SameAsEnterCase{"GenreByName", Block("T", "", "", "", "", 13), {{"genre", "Blues"}}, {"--genre", "Blues"}},
        SameAsEnterCase{"GenreAnime", Block("T", "", "", "", "", 13), {{"genre", "Anime(J)"}}, {"--genre", "Anime(J)"}},
        // The track number stays while the comment leaves it room, and goes when it does not.
        SameAsEnterCase{"TrackNumberKept", V11("short"), {{"title", "New"}}, {"--title", "New"}},
        SameAsEnterCase{"TrackNumberKeptBesideTwentyEightBytes",
                        V11("short"),
                        {{"comment", std::string(28, 'c')}},
                        {"--comment", std::string(28, 'c')}},
        SameAsEnterCase{"AllFields",
                        Block("T"),
                        {{"title", "ティトル"},
                         {"artist", "アーティスト"},
                         {"album", "Album"},
                         {"year", "1985"},
                         {"comment", "コメント"},
                         {"genre", "Jazz"}},
                        {"--title", "ティトル", "--artist", "アーティスト", "--album", "Album", "--year", "1985",
                         "--comment", "コメント", "--genre", "Jazz"}}),
    [](const auto& info) { return std::string(info.param.name); });

class SetTest : public CliTest {};

TEST_F(SetTest, GenreNumberIsWrittenAsTheByte) {
  Track("t.mp3", Block("T", "", "", "", "", 13));
  // 200 goes into the genre byte as a number, with no need for a genre name.
  ASSERT_EQ(Run({"set", "--genre", "200", "t.mp3"}).status, 0);
  EXPECT_EQ(Disk("t.mp3"), Mp3(kBody, Block("T", "", "", "", "", 200)));
}

TEST_F(SetTest, CutCutsOnACharacterBoundaryAsTheConversionDoes) {
  Track("t.mp3", Block("Old"));
  // One letter and fifteen kanji: 31 bytes, the last kanji crosses the limit.
  ASSERT_EQ(Run({"set", "--cut", "--title", "A漢字漢字漢字漢字漢字漢字漢字漢", "--year", "２０００", "t.mp3"}).status,
            0);
  // A and fourteen kanji take 29 bytes. Half of the fifteenth would fit, but a split character is
  // not written, so a zero byte fills the place. The year is cut alike: four full-width digits
  // need 8 bytes and two of them fill the limit of 4.
  const std::string title = "A" + Cp932("漢字漢字漢字漢字漢字漢字漢字") + std::string(1, '\0');
  ASSERT_EQ(title.size(), 30u);
  EXPECT_EQ(Disk("t.mp3"), Mp3(kBody, Block(title, "", "", Cp932("２０"))));
}

TEST_F(SetTest, AddTagAppendsOneBlockHoldingTheTexts) {
  WriteFile(work() / "t.mp3", Mp3(kBody, ""));
  ASSERT_EQ(Run({"set", "--add-tag", "--title", "New", "t.mp3"}).status, 0);
  // The file had audio only; one block now follows it, with genre 255 because none was given.
  EXPECT_EQ(Disk("t.mp3"), Mp3(kBody, Block("New", "", "", "", "", 255)));
}

TEST_F(SetTest, YesMakesAReadOnlyFileWritableAndWrites) {
  Track("t.mp3", Block("Old"));
  ::chmod(Path("t.mp3").c_str(), 0444);
  ASSERT_EQ(Run({"set", "--yes", "--title", "New", "t.mp3"}).status, 0);
  EXPECT_EQ(Disk("t.mp3"), Mp3(kBody, Block("New")));
  struct stat st {};
  ::stat(Path("t.mp3").c_str(), &st);
  // Only the owner's write bit is added to 0444, and it stays after the write; group and others
  // can still just read.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

struct BadSetCase {
  const char* name;
  std::vector<std::string> args;
  // All of standard error, so a case also fails if a second message appears.
  std::string message;
  // 1 when a file was refused, 64 when the arguments were at fault.
  int status;
};

class SetRefuses : public CliTest, public ::testing::WithParamInterface<BadSetCase> {};

TEST_P(SetRefuses, WithItsMessageStatusAndNoChange) {
  const BadSetCase& c = GetParam();
  Track("t.mp3", Block("Old", "", "", "1999"));
  WriteFile(work() / "short.mp3", std::string(100, 'x'));
  WriteFile(work() / "bare.mp3", Mp3(kBody, ""));
  std::filesystem::create_directory(work() / "folder");
  Track("ro.mp3", Block("Old"));
  ::chmod(Path("ro.mp3").c_str(), 0444);
  // All four files are made for every case, though a case names at most one, so the comparison
  // also shows that its neighbours were not touched. The copy is taken after the chmod and before
  // the run.
  const auto before = std::vector<std::string>{Disk("t.mp3"), Disk("short.mp3"), Disk("bare.mp3"), Disk("ro.mp3")};

  std::vector<std::string> args{"set"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const CliRun r = Run(args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.message);
  EXPECT_EQ(r.out, "");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::string>{Disk("t.mp3"), Disk("short.mp3"), Disk("bare.mp3"), Disk("ro.mp3")}), before);
}

// One byte over the title's limit.
const std::string kTitle31(31, 'x');

// Two texts over their limits are reported together: sixteen kanji make 32 bytes, four full-width
// digits 8. The 100-byte file is refused even with --add-tag, as it is shorter than one block of
// 128 bytes. 256 does not fit the genre byte and so is looked up as a name, which fails like
// "blues". Both genre faults end with 64 because they hold for the whole run, not for one file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetRefuses,
    ::testing::Values(
        BadSetCase{"TitleOverLimit",
                   {"--title", kTitle31, "t.mp3"},
                   "quillmar-cli: t.mp3: the title is 31 bytes, over its limit of 30 (--cut cuts it); the file was not "
                   "changed.\n",
                   1},
        BadSetCase{"KanjiOverLimitAndYear",
                   {"--artist", "漢字漢字漢字漢字漢字漢字漢字漢字", "--year", "２０００", "t.mp3"},
                   "quillmar-cli: t.mp3: the artist is 32 bytes, over its limit of 30, the year is 8 bytes, over its "
                   "limit of 4 (--cut cuts it); the file was not changed.\n",
                   1},
        BadSetCase{"NoTagBlock",
                   {"--title", "x", "bare.mp3"},
                   "quillmar-cli: bare.mp3: it has no tag block (--add-tag adds one); the file was not changed.\n",
                   1},
        BadSetCase{"HundredBytes",
                   {"--add-tag", "--title", "x", "short.mp3"},
                   "quillmar-cli: short.mp3: it is 100 bytes long, too short for a tag block; the file was not "
                   "changed.\n",
                   1},
        BadSetCase{"Missing",
                   {"--title", "x", "gone.mp3"},
                   "quillmar-cli: gone.mp3: cannot read it (No such file or directory); the file was not changed.\n",
                   1},
        BadSetCase{"Folder",
                   {"--title", "x", "folder"},
                   "quillmar-cli: folder: cannot read it (it is not a regular file); the file was not changed.\n",
                   1},
        BadSetCase{"ReadOnly",
                   {"--title", "x", "ro.mp3"},
                   "quillmar-cli: ro.mp3: it is read-only (--yes makes it writable); the file was not changed.\n",
                   1},
        // Genre names compare letter case included, as in the window.
        BadSetCase{"GenreInOtherCase",
                   {"--genre", "blues", "t.mp3"},
                   "quillmar-cli: no genre is named \"blues\" in the genre files (names are compared letter case "
                   "included); no file was changed.\n",
                   64},
        BadSetCase{"GenreNumberTooBig",
                   {"--genre", "256", "t.mp3"},
                   "quillmar-cli: no genre is named \"256\" in the genre files (names are compared letter case "
                   "included); no file was changed.\n",
                   64},
        BadSetCase{"UnknownOption",
                   {"--titel", "x", "t.mp3"},
                   "quillmar-cli: The following argument was not expected: --titel\nRun with --help for more "
                   "information.\n",
                   64},
        BadSetCase{"NoFile",
                   {"--title", "x"},
                   "quillmar-cli set: no FILE is given (name files as arguments or with --from-file).\n",
                   64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetTest, OtherFilesAreStillWrittenAfterOneFails) {
  Track("a.mp3", Block("A"));
  Track("c.mp3", Block("C"));
  // The missing file stands in the middle, so c.mp3 shows that the run went on after the failure
  // and a.mp3 that nothing was taken back.
  const CliRun r = Run({"set", "--title", "New", "a.mp3", "gone.mp3", "c.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillmar-cli: gone.mp3: cannot read it (No such file or directory); the file was not changed.\n");
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("New")));
  EXPECT_EQ(Disk("c.mp3"), Mp3(kBody, Block("New")));
}

// One run over files that differ in their genre, track number and texts:
// each gets the block and the questions Enter makes for it alone.
TEST_F(SetTest, EachFileOfABatchGetsTheBlockEnterWritesForIt) {
  // The order matters. filled.mp3 and numbered.mp3 have equal texts and differ only in bytes 125
  // and 126, so a block carried over from one to the other because the texts match would be
  // caught. again.mp3 repeats plain.mp3 after files of other genres.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"plain.mp3", Block("T", "", "", "", "c", 13)},
      // The same texts as the next file's, without its track number.
      {"filled.mp3", Block("T", "", "", "", "short", 13, '\0')},
      {"numbered.mp3", V11("short")},
      {"blues.mp3", Block("T", "Art", "", "1999", "", 0)},
      {"again.mp3", Block("T", "", "", "", "c", 13)},
      {"none.mp3", Block("T", "", "", "", "", 255)},
      {"kana.mp3", Block("T", Cp932("歌手"), "", "", "", 146)},
      {"numbered2.mp3", V11("x")}};
  std::vector<std::string> args = {"set", "--title", "New"};
  for (const auto& [name, block] : files) {
    Track(name, block);
    args.push_back(name);
  }
  ASSERT_EQ(Run(args).status, 0);
  // WindowEnter gets a fresh model for each file, so nothing from the rest of the batch can enter
  // the expected bytes.
  for (const auto& [name, block] : files)
    EXPECT_EQ(Disk(name), WindowEnter(Mp3(kBody, block), {{"title", "New"}})) << name;

  // 29 bytes fit a comment beside no track number only.
  const std::string comment(29, 'c');
  // Only the option and its value change; the file names from index 3 on serve again.
  args[1] = "--comment";
  args[2] = comment;
  // The first run wrote new titles, so the original blocks are put back before the second.
  for (const auto& [name, block] : files) Track(name, block);
  const CliRun r = Run(args);
  EXPECT_EQ(r.status, 1);
  const std::string over =
      ": the comment is 29 bytes, over its limit of 28 while the tag holds track number 7 (--cut cuts it; "
      "--drop-track clears the number); the file was not changed.\n";
  // The messages come in the order of the list, and only the two files with a track number get
  // one.
  EXPECT_EQ(r.err, "quillmar-cli: numbered.mp3" + over + "quillmar-cli: numbered2.mp3" + over);
  for (const auto& [name, block] : files) {
    // The refused files must equal their input; the others get the 29-byte comment just as the
    // window would write it.
    if (name.starts_with("numbered")) EXPECT_EQ(Disk(name), Mp3(kBody, block)) << name;
    else EXPECT_EQ(Disk(name), WindowEnter(Mp3(kBody, block), {{"comment", comment}})) << name;
  }
}

TEST_F(SetTest, PathsComeFromAListFileOrStandardInput) {
  for (const char* n : {"a.mp3", "b c.mp3", "d\nnl.mp3"}) Track(n, Block("Old"));
  // The empty line between the names must be skipped, not taken as a path. The third file cannot
  // be listed this way, since its name holds a line end.
  WriteFile(work() / "list.txt", "a.mp3\n\nb c.mp3\n");
  ASSERT_EQ(Run({"set", "--title", "One", "--from-file", "list.txt"}).status, 0);
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("One")));
  EXPECT_EQ(Disk("b c.mp3"), Mp3(kBody, Block("One")));
  // With -0 a name may hold a line end.
  ASSERT_EQ(Run({"set", "--title", "Two", "-0", "--from-file", "-"}, std::string("d\nnl.mp3\0a.mp3\0", 15)).status, 0);
  // The input was given its length, 15, because a string built from the literal alone would end at
  // the first zero: 8 bytes of name, a zero, 5 bytes of a.mp3 and a zero.
  EXPECT_EQ(Disk("d\nnl.mp3"), Mp3(kBody, Block("Two")));
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("Two")));
  // Not in the second list, so it still has the title from the first run.
  EXPECT_EQ(Disk("b c.mp3"), Mp3(kBody, Block("One")));
}

}  // namespace
}  // namespace quillmar::testing

namespace quillmar::testing {
namespace {

class SetFromNameTest : public CliTest {};

// Names that rename wrote under each option give their fields back.
TEST_F(SetFromNameTest, ReadsBackWhatRenameWroteUnderEachOption) {
  struct Case {
    const char* option;
    const char* renamed;
    std::string block;  // after set --from-name on a tag of other texts
  };
  // A field that the option's name does not carry stays "x", and the year stays 2001 throughout.
  // From "(Alb(T07))夜明け.mp3" option 3 takes the album and the title; the number 07 only has to fit
  // the pattern and is not written to the tag.
  const Case cases[] = {
      {"1", "夜明け.mp3", Block(Cp932("夜明け"), "x", "x", "2001")},
      {"2", "(空)夜明け.mp3", Block(Cp932("夜明け"), Cp932("空"), "x", "2001")},
      {"3", "(Alb(T07))夜明け.mp3", Block(Cp932("夜明け"), "x", "Alb", "2001")},
      {"4", "(T07)夜明け.mp3", Block(Cp932("夜明け"), "x", "x", "2001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string first = std::string("t") + c.option + ".mp3";
    Track(first, Block(Cp932("夜明け"), Cp932("空"), "Alb", "2001"));
    // The number is given for options 1 and 2 as well, whose names simply do not use it.
    CliRun r = Run({"rename", "--option", c.option, "--number", "07", first});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(work() / c.renamed));
    // Overwrites the three texts first, so whatever the next run restores can only come from the
    // file name.
    r = Run({"set", "--title", "x", "--artist", "x", "--album", "x", c.renamed});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"set", "--from-name", c.option, c.renamed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Disk(c.renamed), Mp3(kBody, c.block));
  }
}

TEST_F(SetFromNameTest, ANameThatDoesNotFitIsLeftAloneTheOthersAreWritten) {
  Track("plain.mp3", Block("Old"));
  Track("(T02)Rain.mp3", Block("Old"));
  // The default boxes are "(T" and ")": "(T02)Rain.mp3" gives Rain once they and the digits are
  // taken off, while plain.mp3 has no such start. The year may come along as an option, because no
  // name supplies it.
  const CliRun r = Run({"set", "--from-name", "4", "--year", "1999", "plain.mp3", "(T02)Rain.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: plain.mp3: its name does not fit naming option 4 (number+title.mp3) with the prefix \"(T\" "
            "and the suffix \")\"; the file was not changed.\n");
  EXPECT_EQ(Disk("plain.mp3"), Mp3(kBody, Block("Old")));
  EXPECT_EQ(Disk("(T02)Rain.mp3"), Mp3(kBody, Block("Rain", "", "", "1999")));

  // Each name's title is asked about by itself.
  Track("Café.mp3", Block("Old"));
  Track("Cafe.mp3", Block("Old"));
  // The title that cannot be written comes first, so its refusal must not carry over to Cafe.mp3.
  const CliRun titles = Run({"set", "--from-name", "1", "Café.mp3", "Cafe.mp3"});
  EXPECT_EQ(titles.status, 1);
  EXPECT_EQ(titles.err,
            "quillmar-cli: Café.mp3: characters without a code page 932 form: é in the title (--substitute writes "
            "them as ?); the file was not changed.\n");
  EXPECT_EQ(Disk("Café.mp3"), Mp3(kBody, Block("Old")));
  EXPECT_EQ(Disk("Cafe.mp3"), Mp3(kBody, Block("Cafe")));

  // Other number boxes, as --prefix and --suffix give them.
  Track("No.3 - Snow.mp3", Block("Old"));
  // Splits into "No.", the number 3, " - " and Snow; a number of one digit is accepted too.
  EXPECT_EQ(Run({"set", "--from-name", "4", "--prefix", "No.", "--suffix", " - ", "No.3 - Snow.mp3"}).status, 0);
  EXPECT_EQ(Disk("No.3 - Snow.mp3"), Mp3(kBody, Block("Snow")));
}

TEST_F(SetFromNameTest, AFieldGivenTwiceIsAUsageError) {
  Track("(A)B.mp3", Block("Old"));
  // The name already supplies A as the artist, so --artist would give the field two values. The
  // run ends with 64 instead of choosing one.
  const CliRun r = Run({"set", "--from-name", "2", "--artist", "X", "(A)B.mp3"});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err,
            "quillmar-cli set: --from-name 2 gives the artist already.\nRun with --help for more information.\n");
  // Names made with option 5 are free text, so there is no pattern to read fields from.
  EXPECT_EQ(Run({"set", "--from-name", "5", "(A)B.mp3"}).status, 64);
  const CliRun alone = Run({"set", "--title", "X", "--prefix", "No.", "(A)B.mp3"});
  EXPECT_EQ(alone.status, 64);
  EXPECT_EQ(
      alone.err,
      "quillmar-cli set: --prefix and --suffix go with --from-name only.\nRun with --help for more information.\n");
  // Checked after all three runs: none of them may have written to the file.
  EXPECT_EQ(Disk("(A)B.mp3"), Mp3(kBody, Block("Old")));
}

}  // namespace
}  // namespace quillmar::testing
