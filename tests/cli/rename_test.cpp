/*
 * Checks how the rename command builds a file name from tag texts, a number or a given name, and
 * when it refuses to. Table-driven suites append their case's arguments to "rename", run it on one
 * file and compare the name, the bytes and the message; plain tests cover lists of files, dry runs
 * and collisions. A refusal must leave the file and its neighbours untouched with status 1, while
 * a bad command line ends with status 64. Dry runs are held to the same refusals as real ones.
 */
#include "cli_fixture.h"

namespace quillmar::testing {
namespace {

struct NameCase {
  // Becomes the last part of the test's name through the lambda at the instantiation, so
  // googletest needs it unique and made of letters, digits and underscores.
  const char* name;
  std::vector<std::string> args;
  // The whole name on disk. Options 1 to 4 add .mp3 themselves; option 5 takes its name as given,
  // so "plain name" gets no ending.
  std::string newName;
};

class RenameByOption : public CliTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RenameByOption, GivesTheWindowsName) {
  const NameCase& c = GetParam();
  // Title with trailing spaces: options 2 and 3 drop them, 1 and 4 keep them.
  const std::string bytes = Mp3(kBody, Block("Blue  ", "Art", "Sky", "", "", 255, '\0'));
  // The same bytes are looked for under the new name: renaming must not rewrite the tag, not even
  // the title's trailing spaces.
  WriteFile(work() / "old.mp3", bytes);
  std::vector<std::string> args{"rename"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("old.mp3");
  const CliRun r = Run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(Exists("old.mp3"));
  EXPECT_EQ(Disk(c.newName), bytes);
}

// The single file is number 1 in its list, shown with two digits. Option 3 thus puts album Sky,
// T01 and the title together as "(Sky(T01))Blue.mp3". A given --number keeps its own width: "7"
// with an empty prefix and the suffix " - " gives "7 - Blue  .mp3", not 07.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameByOption,
    ::testing::Values(NameCase{"Title", {"--option", "1"}, "Blue  .mp3"},
                      NameCase{"ArtistTitle", {"--option", "2"}, "(Art)Blue.mp3"},
                      NameCase{"AlbumNumberTitle", {"--option", "3"}, "(Sky(T01))Blue.mp3"},
                      NameCase{"NumberTitle", {"--option", "4"}, "(T01)Blue  .mp3"},
                      NameCase{"OwnPrefixNumberSuffix",
                               {"--option", "4", "--prefix", "", "--number", "7", "--suffix", " - "},
                               "7 - Blue  .mp3"},
                      NameCase{"GivenName", {"--option", "5", "--name", "plain name"}, "plain name"}),
    [](const auto& info) { return std::string(info.param.name); });

class RenameTest : public CliTest {};

TEST_F(RenameTest, NumbersFollowThePlaceInTheListOrCountOnFromTheGivenOne) {
  // The titles come from the first letter of each name: Ta, Tb and Tc.
  for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) Track(n, Block(std::string("T") + n[0]));
  ASSERT_EQ(Run({"rename", "--option", "4", "a.mp3", "b.mp3", "c.mp3"}).status, 0);
  EXPECT_TRUE(Exists("(T01)Ta.mp3") && Exists("(T02)Tb.mp3") && Exists("(T03)Tc.mp3"));
  // Works on the names the first run wrote. With --start-from the number counts on from the given
  // one and keeps its two digits: 09, 10, 11.
  ASSERT_EQ(Run({"rename", "--option", "4", "--prefix", "", "--suffix", " ", "--number", "09", "--start-from",
                 "(T01)Ta.mp3", "(T02)Tb.mp3", "(T03)Tc.mp3"})
                .status,
            0);
  EXPECT_TRUE(Exists("09 Ta.mp3") && Exists("10 Tb.mp3") && Exists("11 Tc.mp3"));
}

TEST_F(RenameTest, DryRunPrintsOldAndNewAndChangesNothing) {
  Track("a.mp3", Block("Alpha"));
  std::filesystem::create_directory(work() / "sub");
  // The title is stored in code page 932 but must come out as UTF-8, and the new name has to stay
  // inside sub.
  WriteFile(work() / "sub" / "b.mp3", Mp3(kBody, Block(Cp932("青"))));
  const CliRun r = Run({"rename", "--option", "1", "--dry-run", "a.mp3", "sub/b.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a.mp3 → Alpha.mp3\nsub/b.mp3 → sub/青.mp3\n");
  EXPECT_TRUE(Exists("a.mp3") && Exists("sub/b.mp3"));
  EXPECT_FALSE(Exists("Alpha.mp3"));
}

TEST_F(RenameTest, ANameInUseIsRefusedAndBothFilesStayAsTheyWere) {
  Track("a.mp3", Block("Taken"));
  WriteFile(work() / "Taken.mp3", "other");
  // Both runs must give the same refusal, so a dry run foretells what the real one does. The flag
  // goes in at index 1, right behind the command word.
  for (bool dry : {true, false}) {
    std::vector<std::string> args{"rename", "--option", "1", "a.mp3"};
    if (dry) args.insert(args.begin() + 1, "--dry-run");
    const CliRun r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillmar-cli: a.mp3: a file named \"Taken.mp3\" is already there; the file keeps its name.\n");
    EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("Taken")));
    EXPECT_EQ(Disk("Taken.mp3"), "other");
  }
}

TEST_F(RenameTest, TheNameItAlreadyBearsIsNoCollision) {
  // The title yields the name the file has already, so the target exists, but it is the file
  // itself and must not count as taken.
  Track("Same.mp3", Block("Same"));
  const CliRun r = Run({"rename", "--option", "1", "Same.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Disk("Same.mp3"), Mp3(kBody, Block("Same")));
}

struct RefusedName {
  const char* name;
  std::string title;
  std::vector<std::string> args;
  // All of standard error, line end included, so a second line would fail the comparison.
  std::string message;
};

class RenameRefuses : public CliTest, public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RenameRefuses, AForbiddenCharacterWithItsMessage) {
  const RefusedName& c = GetParam();
  Track("a.mp3", Block(c.title));
  // The real run comes first; the dry run can only give its message if the real one left a.mp3
  // under its name.
  for (bool dry : {false, true}) {
    std::vector<std::string> args{"rename"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (dry) args.push_back("--dry-run");
    args.push_back("a.mp3");
    const CliRun r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block(c.title)));
    // The folder may hold a.mp3 and nothing else, which also catches a stray copy or a half-made
    // new name. The braces stand for the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work()), {}), 1);
  }
}

// Outside the first case the title is the harmless "Fine", so the refusal can only come from the
// prefix or the name given as an option. An empty name breaks no character rule and gets a message
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameRefuses,
    ::testing::Values(
        RefusedName{
            "QuestionMarkInTitle",
            "Why?",
            {"--option", "1"},
            "quillmar-cli: a.mp3: the title \"Why?\" holds a character that a file name may not hold (\\ / : , ; "
            "* ? \" < > |); the file keeps its name.\n"},
        RefusedName{"ColonInPrefix",
                    "Fine",
                    {"--option", "4", "--prefix", "a:"},
                    "quillmar-cli: a.mp3: the number prefix \"a:\" holds a character that a file name may not hold (\\ "
                    "/ : , ; * ? \" < > |); the file keeps its name.\n"},
        RefusedName{"SlashInName",
                    "Fine",
                    {"--option", "5", "--name", "x/y.mp3"},
                    "quillmar-cli: a.mp3: the name \"x/y.mp3\" holds a character that a file name may not hold (\\ / : "
                    ", ; * ? \" < > |); the file keeps its name.\n"},
        RefusedName{"EmptyTitleOption5Name",
                    "Fine",
                    {"--option", "5", "--name", ""},
                    "quillmar-cli: a.mp3: \"\" is not a file name; the file keeps its name.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RenameUsage {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

class RenameUsageError : public CliTest, public ::testing::WithParamInterface<RenameUsage> {};

TEST_P(RenameUsageError, EndsBeforeAnyFile) {
  // The file exists and bears a tag, so status 64 can only come from the arguments.
  Track("a.mp3", Block("T"));
  std::vector<std::string> args{"rename"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  args.push_back("a.mp3");
  const CliRun r = Run(args);
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.err, GetParam().message);
  EXPECT_TRUE(Exists("a.mp3"));
}

// The last two cases are rules between two options, each valid alone: 5 calls for --name, and
// --start-from calls for --number. Their messages begin with the command's name as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameUsageError,
    ::testing::Values(
        RenameUsage{"NoOption", {}, "quillmar-cli: --option is required\nRun with --help for more information.\n"},
        RenameUsage{"OptionSix",
                    {"--option", "6"},
                    "quillmar-cli: --option: Value 6 not in range 1 to 5\nRun with --help for more information.\n"},
        RenameUsage{"FiveWithoutName",
                    {"--option", "5"},
                    "quillmar-cli rename: --option 5 needs --name.\nRun with --help for more information.\n"},
        RenameUsage{"StartFromWithoutNumber",
                    {"--option", "4", "--start-from"},
                    "quillmar-cli rename: --start-from needs --number, a whole number from 0 to 32766.\nRun with "
                    "--help for more information.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmar::testing

namespace quillmar::testing {
namespace {

class RenameFullWidthTest : public CliTest {};

TEST_F(RenameFullWidthTest, RefusedWithoutTheFlagWrittenFullWidthWithIt) {
  // The artist's slash is forbidden too and option 2 uses the artist, yet the refusal names the
  // title alone.
  Track("a.mp3", Block("Hello, Goodbye; at 10:30?", "AC/DC"));
  CliRun r = Run({"rename", "--option", "2", "a.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: a.mp3: the title \"Hello, Goodbye; at 10:30?\" holds a character that a file name may not "
            "hold (\\ / : , ; * ? \" < > |); the file keeps its name.\n");
  EXPECT_TRUE(std::filesystem::exists(work() / "a.mp3"));

  // The dry run shows the name that the run after it has to write. Only the forbidden characters
  // get full-width forms; the spaces between the words stay as they are.
  r = Run({"rename", "--option", "2", "--full-width", "--dry-run", "a.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a.mp3 \u2192 (AC／DC)Hello， Goodbye； at 10：30？.mp3\n");
  r = Run({"rename", "--option", "2", "--full-width", "a.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(work() / "a.mp3"));
  // The tag keeps the text as it was.
  EXPECT_EQ(Disk("(AC／DC)Hello， Goodbye； at 10：30？.mp3"), Mp3(kBody, Block("Hello, Goodbye; at 10:30?", "AC/DC")));
}

}  // namespace
}  // namespace quillmar::testing
