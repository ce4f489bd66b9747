/*
 * Presses Enter on a track with the move option on and checks where the file ends up, what the
 * list shows and which questions come up. Enter writes the tag first, then renames if a naming
 * option asks for it, and moves last, so a refused or failed move still leaves the new tag on
 * disk. The selection tells the outcome too: it goes on to the next row after a move and stays
 * after a failure. The final test covers the button that picks the destination folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/utf8.h"
#include "support/track_scenario.h"

namespace quillmar {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::Message;
using testing::Block;
using testing::TrackScenario;

const std::string kOldBlock = Block("Old", "Art", "Alb", "1999", "Cmt");
// Differs from kOldBlock in the title alone. Finding it in a file shows that Enter wrote the tag,
// wherever the file is now.
const std::string kBlueBlock = Block("Blue", "Art", "Alb", "1999", "Cmt");
// Asked when the destination does not exist; Cancel is followed by kCancelled.
const Message kCreate{U"そのフォルダはないみたいだけど、作る？", Buttons::OkCancel, Icon::None, U"おおっと！"};
const Message kCancelled{U"ファイルの移動を中止します", Buttons::Ok, Icon::None, U""};

class Moving : public TrackScenario {
 protected:
  /// Two tracks, the first selected, its title typed as "Blue", "Move" ticked
  /// towards `destination`.
  void Prepare(const std::u32string& destination) {
    // The second track gives the selection a row to go on to, so index 1 after Enter means the
    // move succeeded and index 0 means it did not.
    AddTrack("a.mp3", kOldBlock);
    AddTrack("b.mp3", kOldBlock);
    Select(0);
    // Typed after the selection, because selecting loads the title from the file and would
    // overwrite it.
    Model().Text2.SetText(U"Blue");
    Model().Check14.SetValue(1);
    Model().Combo2.SetText(destination);
  }
  std::u32string U(const std::filesystem::path& p) const { return platform::FromPath(p); }
  // State after a move that did not happen: the file keeps its place, its row and the selection,
  // but already carries the new title.
  void ExpectStayed() {
    EXPECT_EQ(Disk("a.mp3"), TrackBytes(kBlueBlock));
    EXPECT_EQ(Model().List1.List(0), WorkPath("a.mp3"));
    EXPECT_EQ(Model().List1.ListIndex(), 0);
  }
};

class MoveDestinationForms : public Moving, public ::testing::WithParamInterface<const char*> {};

// The parameter is appended to the folder path. With or without the final slash, the list entry
// must be the same path, with no doubled slash.
TEST_P(MoveDestinationForms, EntryIsTheFolderAndTheName) {
  std::filesystem::create_directory(work() / "Music");
  Prepare(U(work() / "Music") + platform::FromUtf8(GetParam()));
  Model().Check1.SetValue(1);
  Enter();
  // Check1 builds the name from the track number and the title; the first row gives 01. The file
  // must not stay behind in the work folder under either its old or its new name.
  const auto moved = work() / "Music" / "(T01)Blue.mp3";
  EXPECT_EQ(testing::ReadFile(moved), TrackBytes(kBlueBlock));
  EXPECT_FALSE(Exists("a.mp3"));
  EXPECT_FALSE(Exists("(T01)Blue.mp3"));
  EXPECT_EQ(Model().List1.List(0), U(moved));
  EXPECT_EQ(Model().List1.ListIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Trailing, MoveDestinationForms, ::testing::Values("", "/"),
                         [](const auto& info) { return std::string(*info.param ? "WithSlash" : "WithoutSlash"); });

// The folder is made after the answer, and the file then moves in the same Enter.
TEST_F(Moving, MissingFolderCreatedOnOk) {
  Prepare(U(work() / "New"));
  prompts().ExpectMsgBox(kCreate, Answer::Ok);
  Enter();
  EXPECT_EQ(testing::ReadFile(work() / "New" / "a.mp3"), TrackBytes(kBlueBlock));
  EXPECT_FALSE(Exists("a.mp3"));
  EXPECT_EQ(Model().List1.List(0), U(work() / "New" / "a.mp3"));
}

// Check2 names the file after its title. The rename comes before the question, so Cancel stops
// just the move: the file remains as Blue.mp3 and the list entry follows it.
TEST_F(Moving, CancelKeepsTheRenamedFileAndTheSelection) {
  Prepare(U(work() / "New"));
  Model().Check2.SetValue(1);
  prompts().ExpectMsgBox(kCreate, Answer::Cancel);
  prompts().ExpectMsgBox(kCancelled);
  Enter();
  EXPECT_FALSE(Exists("New"));
  EXPECT_EQ(Disk("Blue.mp3"), TrackBytes(kBlueBlock));
  EXPECT_EQ(Model().List1.List(0), WorkPath("Blue.mp3"));
  EXPECT_EQ(Model().List1.ListIndex(), 0);
}

// An empty box is reported directly, without the offer to create a folder.
TEST_F(Moving, EmptyDestinationIsToldAndTheFileStays) {
  Prepare(U"");
  prompts().ExpectMsgBox({U"No destination folder is given, so " + WorkPath("a.mp3") + U" was not moved.", Buttons::Ok,
                          Icon::Critical, U""});
  Enter();
  ExpectStayed();
}

// One folder level is created at most. With "no" missing as well, the creation fails even after
// Ok, and neither level may appear.
TEST_F(Moving, FolderWithMissingParentIsNotMade) {
  const std::u32string destination = U(work() / "no" / "such");
  Prepare(destination);
  prompts().ExpectMsgBox(kCreate, Answer::Ok);
  prompts().ExpectMsgBox(
      {U"Cannot create the folder \"" + destination + U"\" (No such file or directory).\r\nNo file was moved.",
       Buttons::Ok, Icon::Critical, U""});
  Enter();
  ExpectStayed();
  EXPECT_FALSE(Exists("no"));
}

// The path exists, so no creation is offered. The move itself fails, and the plain file must keep
// its content.
TEST_F(Moving, DestinationThatIsAFileIsToldAndTheFileStays) {
  testing::WriteFile(work() / "plain", "x");
  const std::u32string destination = U(work() / "plain");
  Prepare(destination);
  prompts().ExpectMsgBox({U"Cannot move " + WorkPath("a.mp3") + U" into " + destination +
                              U" (Not a directory).\r\nThe file stays where it is.",
                          Buttons::Ok, Icon::Critical, U""});
  Enter();
  ExpectStayed();
  EXPECT_EQ(Disk("plain"), "x");
}

TEST_F(Moving, ReplacingAFileOfTheSameNameIsAsked) {
  std::filesystem::create_directory(work() / "Music");
  testing::WriteFile(work() / "Music" / "a.mp3", "older");
  const std::u32string destination = U(work() / "Music");
  Prepare(destination);
  const Message question{
      U"A file named a.mp3 is already in " + destination + U".\r\nReplace it with " + WorkPath("a.mp3") + U"?",
      Buttons::YesNo, Icon::Critical, U""};
  // No must leave both files as they are: the track in its place and "older" in the destination.
  prompts().ExpectMsgBox(question, Answer::No);
  Enter();
  ExpectStayed();
  EXPECT_EQ(testing::ReadFile(work() / "Music" / "a.mp3"), "older");

  // The title is typed again so that the second Enter writes the same block whatever the first one
  // left in the box. The question comes up again, since the earlier No is not remembered.
  Model().Text2.SetText(U"Blue");
  prompts().ExpectMsgBox(question, Answer::Yes);
  Enter();
  EXPECT_EQ(testing::ReadFile(work() / "Music" / "a.mp3"), TrackBytes(kBlueBlock));
  EXPECT_FALSE(Exists("a.mp3"));
  EXPECT_EQ(Model().List1.List(0), U(work() / "Music" / "a.mp3"));
  EXPECT_EQ(Model().List1.ListIndex(), 1);
}

// Moving does not depend on a naming option; without one the file keeps the name a.mp3.
TEST_F(Moving, NoNamingOptionMovesUnderTheOldName) {
  std::filesystem::create_directory(work() / "Music");
  Prepare(U(work() / "Music"));
  Enter();
  EXPECT_EQ(testing::ReadFile(work() / "Music" / "a.mp3"), TrackBytes(kBlueBlock));
  EXPECT_EQ(Model().List1.List(0), U(work() / "Music" / "a.mp3"));
}

// A rename cannot cross file systems, so the track has to be copied and the original removed.
// Where no second file system is at hand, the test is skipped and not failed.
TEST_F(Moving, AcrossFileSystems) {
  testing::OtherFileSystemDir other(work());
  if (other.path().empty())
    GTEST_SKIP() << "no folder on another file system than " << work() << " (/dev/shm is missing or the same)";
  Prepare(U(other.path()));
  Enter();
  EXPECT_EQ(testing::ReadFile(other.path() / "a.mp3"), TrackBytes(kBlueBlock));
  EXPECT_FALSE(Exists("a.mp3"));
  EXPECT_EQ(Model().List1.List(0), U(other.path() / "a.mp3"));
  EXPECT_EQ(Model().List1.ListIndex(), 1);
  // Nothing of the copy is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()), {}), 1);
  // The copy showed the wait cursor, and it is gone again.
  EXPECT_EQ(prompts().busyCount(), 1);
  EXPECT_EQ(prompts().busyDepth(), 0);
}

class ToButton : public TrackScenario {};

TEST_F(ToButton, ChosenFolderGoesIntoTheBoxAndCancelKeepsIt) {
  Model().Combo2.SetText(U"/old");
  const auto listed = Model().Combo2.Items();
  // An empty result stands for a cancelled dialog, which must leave the typed folder in the box.
  prompts().ExpectBrowseForFolder(U"フォルダを選択してください", U"");
  Model().ClickTo();
  EXPECT_EQ(Model().Combo2.Text(), U"/old");
  prompts().ExpectBrowseForFolder(U"フォルダを選択してください", U"/music/");
  Model().ClickTo();
  EXPECT_EQ(Model().Combo2.Text(), U"/music/");
  // The chosen folder changes the text of the box but is not added to its list.
  EXPECT_EQ(Model().Combo2.Items(), listed);
}

}  // namespace
}  // namespace quillmar
