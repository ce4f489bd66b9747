/*
 * Drives the move command over real files in the work folder, then reads back the exit status, the
 * printed lines and the bytes on disk. The tests lay files out with Track or WriteFile, call Run,
 * and look at both the old and the new place, since a refused file has to stay whole where it was.
 * Where a test holds two runs, the second starts from the state the refusal left.
 */
#include "cli_fixture.h"

namespace quillmar::testing {
namespace {

class MoveTest : public CliTest {};

TEST_F(MoveTest, MovesEachFileIntoTheFolderUnderItsName) {
  std::filesystem::create_directory(work() / "dest");
  Track("a.mp3", Block("A"));
  Track("b.mp3", Block("B"));
  const CliRun r = Run({"move", "--to", "dest", "a.mp3", "b.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Success is silent; joining the two streams checks both at once.
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_FALSE(Exists("a.mp3") || Exists("b.mp3"));
  EXPECT_EQ(Disk("dest/a.mp3"), Mp3(kBody, Block("A")));
  EXPECT_EQ(Disk("dest/b.mp3"), Mp3(kBody, Block("B")));
}

TEST_F(MoveTest, AMissingFolderIsCreatedOnlyWhenAskedFor) {
  Track("a.mp3", Block("A"));
  CliRun r = Run({"move", "--to", "new/", "a.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: a.mp3: the folder new/ does not exist (--create creates it); the file stays where it "
            "is.\n");
  EXPECT_FALSE(Exists("new"));
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("A")));

  // The refusal left a.mp3 in place, so the same file can now go with --create.
  r = Run({"move", "--to", "new/", "--create", "a.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Disk("new/a.mp3"), Mp3(kBody, Block("A")));
}

TEST_F(MoveTest, OneLevelOnlyIsCreated) {
  Track("a.mp3", Block("A"));
  // Neither x nor x/y exists and --create makes the last level only, so creating fails, and x must
  // not be left behind.
  const CliRun r = Run({"move", "--to", "x/y", "--create", "a.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: a.mp3: Cannot create the folder \"x/y\" (No such file or directory). No file was "
            "moved.\n");
  EXPECT_FALSE(Exists("x"));
  EXPECT_TRUE(Exists("a.mp3"));
}

TEST_F(MoveTest, AFileOfTheSameNameThereIsReplacedOnlyWhenAskedFor) {
  std::filesystem::create_directory(work() / "dest");
  // Bytes unlike the tracked file's, so the content tells which of the two sits in dest.
  WriteFile(work() / "dest" / "a.mp3", "older");
  Track("a.mp3", Block("A"));
  CliRun r = Run({"move", "--to", "dest", "a.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: a.mp3: a file of that name is already in dest (--replace replaces it); the file "
            "stays where it is.\n");
  EXPECT_EQ(Disk("dest/a.mp3"), "older");
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("A")));

  r = Run({"move", "--to", "dest", "--replace", "a.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Disk("dest/a.mp3"), Mp3(kBody, Block("A")));
  EXPECT_FALSE(Exists("a.mp3"));
}

TEST_F(MoveTest, BadFilesAreReportedAndTheOthersMoved) {
  std::filesystem::create_directory(work() / "dest");
  std::filesystem::create_directory(work() / "folder");
  Track("a.mp3", Block("A"));
  // The good file comes last: its move shows that the two failures before it do not end the run,
  // though the status stays 1.
  const CliRun r = Run({"move", "--to", "dest", "gone.mp3", "folder", "a.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: gone.mp3: cannot read it (No such file or directory); the file was not changed.\n"
            "quillmar-cli: folder: cannot read it (it is not a regular file); the file was not changed.\n");
  EXPECT_TRUE(Exists("folder") && Exists("dest/a.mp3"));
  EXPECT_FALSE(Exists("dest/folder"));
}

}  // namespace
}  // namespace quillmar::testing
