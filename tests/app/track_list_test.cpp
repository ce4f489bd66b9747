/*
 * Drives the track list through the window model by drops, add dialogs, the command line and keys,
 * and checks entries, selection and loads. The base fixture watches List1 and records its events
 * in vectors, so tests can see how a result came about as well as what it is. Dialog answers and
 * message boxes are queued before the action that uses them. Where setup would blur the recorded
 * events, the vectors are cleared first. Derived fixtures add a music folder on disk and a list of
 * three entries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/dialogs.h"
#include "platform/utf8.h"
#include "support/model_fixture.h"

namespace quillmar::app {
namespace {

using platform::Buttons;
using platform::Icon;
using platform::Window;
using testing::Block;
using testing::Mp3;
using testing::ReadFile;
using testing::Utf8;

class TrackListTest : public ::testing::Test, protected testing::ModelFixture {
 protected:
  TrackListTest() {
    // Startup runs before Observe, so events raised while the window starts are not recorded.
    Model().Startup({});
    Model().List1.Observe([this](const ListBox::Event& e) {
      // Index -1 means that nothing is selected and names no entry, so such an event is not
      // counted as a load.
      if (e.change == ListBox::Change::Selection && e.index >= 0) loaded.push_back(Utf8(Model().List1.List(e.index)));
      if (e.change == ListBox::Change::Inserted) inserts.push_back(e.count);
      // The state is read while the event is handled, so a hide followed by a show is stored as
      // {false, true}.
      if (e.change == ListBox::Change::Visibility) visibility.push_back(Model().List1.Visible());
    });
  }
  MainWindowModel& m() { return Model(); }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (const auto& e : m().List1.Entries()) out.push_back(Utf8(e));
    return out;
  }
  /// A track file whose title is its name without ".mp3".
  std::u32string Track(const std::string& name) { return AddFile(name + ".mp3", Mp3(200, Block(name))); }
  // Goes through FromPath and Utf8 as the list entries do, so both sides of a comparison are
  // spelled alike.
  std::string W(const std::string& name) { return Utf8(platform::FromPath(work() / name)); }

  std::vector<std::string> loaded;  // entries, as each selection loads one
  std::vector<int> inserts;         // entries per insertion
  std::vector<bool> visibility;
};

TEST_F(TrackListTest, DropAppendsInOneGoAndLoadsTheFirstEntryOfTheWholeList) {
  m().List1.AddItem(Track("old1"));
  m().List1.AddItem(Track("old2"));
  // The two AddItem calls above each recorded an insertion; without this the count below would be
  // {1, 1, 3}.
  inserts.clear();
  m().Drop({Track("new1"), Track("new2"), Track("new3")});
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{W("old1.mp3"), W("old2.mp3"), W("new1.mp3"), W("new2.mp3"), W("new3.mp3")}));
  EXPECT_EQ(inserts, std::vector<int>{3});
  // The list is hidden once and shown once around the whole drop, not once per file.
  EXPECT_EQ(visibility, (std::vector<bool>{false, true}));
  // The drop selects index 0 of the combined list, which is old1, so new1 is not loaded although
  // it was dropped first.
  EXPECT_EQ(loaded, std::vector<std::string>{W("old1.mp3")});
  EXPECT_EQ(Utf8(m().Text2.Text()), "old1");
}

TEST_F(TrackListTest, DroppingNoFilesOnAnEmptyListAddsAndSelectsNothing) {
  m().Drop({});
  EXPECT_EQ(m().List1.ListCount(), 0);
  EXPECT_EQ(m().List1.ListIndex(), -1);
  EXPECT_TRUE(m().List1.Visible());
  EXPECT_TRUE(loaded.empty());
}

TEST_F(TrackListTest, AddFileOpensTheMp3DialogInTheCurrentFolderAndAppendsWithoutLoading) {
  const std::u32string path = Track("picked");
  // The length 17 keeps the embedded nulls: 10 characters, a null, 5 characters, a null. Without
  // it the string would end at the first null, after 10 characters.
  prompts().ExpectOpenFile(Window::Main, std::u32string(U"mp3(*.mp3)\0*.mp3\0", 17), platform::FromPath(work()), path);
  m().ClickAddFile();
  // An empty answer stands for a cancelled dialog, so the list below still holds the one entry
  // from the first click.
  prompts().ExpectOpenFile(Window::Main, std::u32string(U"mp3(*.mp3)\0*.mp3\0", 17), platform::FromPath(work()), U"");
  m().ClickAddFile();
  EXPECT_EQ(Entries(), std::vector<std::string>{Utf8(path)});
  EXPECT_EQ(m().List1.ListIndex(), -1);
  EXPECT_TRUE(loaded.empty());
}

class AddFolderTest : public TrackListTest {
 protected:
  AddFolderTest() {
    const auto dir = work() / "Music";
    std::filesystem::create_directories(dir / "sub");
    // Three of these names belong in the list. The others differ in one respect each: another
    // extension, a leading dot, or a place in a subfolder.
    for (const char* name : {"b.MP3", "a.mp3", "C.Mp3", "notes.txt", ".hidden.mp3", "sub/d.mp3"})
      testing::WriteFile(dir / name, Mp3(200, Block(name)));
    // A directory with a matching name shows that the extension alone does not make an entry.
    std::filesystem::create_directory(dir / "folder.mp3");
    folder = platform::FromPath(dir);
  }
  std::u32string folder;
};

TEST_F(AddFolderTest, ListsPlainMp3FilesByNameWithoutLoadingAndMakesTheFolderCurrent) {
  m().List1.AddItem(U"a.mp3");  // a bare name equal to a listed one is not skipped
  prompts().ExpectBrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください", folder);
  m().ClickAddFolder();
  const std::string f = Utf8(folder);
  // The order ignores case: by plain character codes C.Mp3 would come before a.mp3.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.mp3", f + "/a.mp3", f + "/b.MP3", f + "/C.Mp3"}));
  EXPECT_EQ(inserts, (std::vector<int>{1, 3}));
  EXPECT_EQ(m().CurrentFolder(), folder);
  EXPECT_EQ(m().List1.ListIndex(), -1);
  EXPECT_TRUE(loaded.empty());
}

TEST_F(AddFolderTest, TwiceListsEachFileTwice) {
  prompts().ExpectBrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください", folder);
  m().ClickAddFolder();
  prompts().ExpectBrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください", folder);
  m().ClickAddFolder();
  EXPECT_EQ(m().List1.ListCount(), 6);
  // The first click fills indexes 0 to 2, so index 3 is the first entry of the second batch.
  EXPECT_EQ(Utf8(m().List1.List(3)), Utf8(folder) + "/a.mp3");
}

TEST_F(AddFolderTest, AFolderEndingInTheSeparatorGetsNoSecondOne) {
  prompts().ExpectBrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください", folder + U"/");
  m().ClickAddFolder();
  EXPECT_EQ(Utf8(m().List1.List(0)), Utf8(folder) + "/a.mp3");
}

TEST_F(AddFolderTest, ACancelledDialogOrAFolderWithoutMp3FilesAddsNothing) {
  const std::u32string before = m().CurrentFolder();
  prompts().ExpectBrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください", U"");
  m().ClickAddFolder();
  EXPECT_EQ(m().CurrentFolder(), before);
  prompts().ExpectBrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください", folder + U"/sub");
  // The folder is read during the click, so removing its one file after queuing the answer still
  // leaves it empty in time.
  std::filesystem::remove(work() / "Music" / "sub" / "d.mp3");
  m().ClickAddFolder();
  EXPECT_EQ(m().List1.ListCount(), 0);
}

TEST_F(AddFolderTest, AFolderThatCannotBeListedGetsAMessage) {
  const std::u32string gone = folder + U"/gone";
  prompts().ExpectBrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください", gone);
  prompts().ExpectMsgBox(
      {U"Cannot list the folder " + gone + U" (No such file or directory).\r\nThe track list was left unchanged.",
       Buttons::Ok, Icon::Critical, U""});
  m().ClickAddFolder();
  EXPECT_EQ(m().List1.ListCount(), 0);
}

TEST_F(AddFolderTest, ADroppedFolderAddsItsMp3FilesInItsPlaceInOneGo) {
  const std::u32string before = Track("before"), after = Track("after");
  inserts.clear();
  m().Drop({before, folder, after});
  const std::string f = Utf8(folder);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{W("before.mp3"), f + "/a.mp3", f + "/b.MP3", f + "/C.Mp3", W("after.mp3")}));
  // One insertion of 1 + 3 + 1 entries: the folder is expanded before anything reaches the list.
  EXPECT_EQ(inserts, std::vector<int>{5});
  EXPECT_EQ(loaded, std::vector<std::string>{W("before.mp3")});
}

TEST_F(AddFolderTest, AFolderFromADropOrTheCommandLineAddsWhatAddFolderAdds) {
  // The link is the third spelling of the same folder. Entries are compared within one spelling,
  // since each keeps the path as it was chosen.
  std::filesystem::create_directory_symlink(work() / "Music", work() / "link");
  const std::u32string link = platform::FromPath(work() / "link");
  for (const std::u32string& chosen : {folder, folder + U"/", link}) {
    SCOPED_TRACE(Utf8(chosen));
    // A fresh window for each way in keeps entries from one from adding to the next.
    Recreate();
    m().Startup({});
    prompts().ExpectBrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください", chosen);
    m().ClickAddFolder();
    const std::vector<std::string> byDialog = Entries();
    // Without this check, two empty lists would compare equal below and prove nothing.
    ASSERT_EQ(byDialog.size(), 3u);

    Recreate();
    m().Startup({});
    m().Drop({chosen});
    EXPECT_EQ(Entries(), byDialog);

    Recreate();
    m().Startup({chosen});
    EXPECT_EQ(Entries(), byDialog);
    EXPECT_EQ(m().List1.ListIndex(), 0);
    // This fixture puts the full file name in the title, extension included, unlike Track.
    EXPECT_EQ(Utf8(m().Text2.Text()), "a.mp3");
  }
}

TEST_F(AddFolderTest, WhatIsNeitherFileNorFolderIsLeftOutWithOneLineAndAMissingPathStays) {
  // The pipe carries the right extension, so it has to be left out by its file type. Opening it to
  // read could also block, as it has no writer.
  const auto pipe = work() / "pipe.mp3";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::u32string gone = platform::FromPath(work() / "gone.mp3");
  // This folder has lost its one file by the time of the drop; it adds nothing and gets no line on
  // stderr either.
  const std::u32string empty = folder + U"/sub/";
  std::filesystem::remove(work() / "Music" / "sub" / "d.mp3");
  // The missing path becomes the sole entry, so the drop selects it, and loading it raises this
  // one message.
  prompts().ExpectMsgBox({U"Cannot read " + gone + U" (No such file or directory).\r\nThe file was not changed.",
                          Buttons::Ok, Icon::Critical, U""});
  ::testing::internal::CaptureStderr();
  m().Drop({platform::FromPath(pipe), gone, empty, platform::FromPath(std::filesystem::path("/dev/null"))});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Quillmar: " + pipe.string() +
                " is neither a file nor a folder; it was not added.\n"
                "Quillmar: /dev/null is neither a file nor a folder; it was not added.\n");
  // The missing path is selected and says what is wrong with it, as any entry would.
  EXPECT_EQ(Entries(), std::vector<std::string>{Utf8(gone)});
}

TEST_F(TrackListTest, ListClearEmptiesTheListAndKeepsTheFields) {
  m().Drop({Track("kept")});
  m().Check8.SetValue(1);
  m().ClickListClear();
  EXPECT_EQ(m().List1.ListCount(), 0);
  EXPECT_EQ(m().List1.ListIndex(), -1);
  // Clearing drops the selection without loading anything, so the fields go on showing the last
  // track.
  EXPECT_EQ(Utf8(m().Text2.Text()), "kept");
  EXPECT_EQ(Utf8(m().Text1.Text()), "kept.mp3");
  EXPECT_EQ(m().Check8.Value(), 1);
}

class ListKeysTest : public TrackListTest {
 protected:
  ListKeysTest() { m().List1.AddItems({Track("a"), Track("b"), Track("c")}); }
  void Select(int i) {
    // Clearing after the selection leaves in loaded just what the key under test causes.
    m().List1.SetListIndex(i);
    loaded.clear();
  }
  /// A key in the list, then the list's own handling of the arrows.
  void Key(int code, int shift) {
    m().KeyDown("List1", code, shift);
    // The index is read after KeyDown, because the handler may have moved the selection. With
    // nothing selected it is -1 and neither arrow applies.
    const int i = m().List1.ListIndex();
    if (code == keys::Up && i > 0) m().List1.SetListIndex(i - 1);
    if (code == keys::Down && i >= 0 && i < m().List1.ListCount() - 1) m().List1.SetListIndex(i + 1);
  }
};

TEST_F(ListKeysTest, ShiftUpOnCSwapsItAboveBLoadingBOnTheWay) {
  Select(2);
  Key(keys::Up, keys::Shift);
  EXPECT_EQ(Entries(), (std::vector<std::string>{W("a.mp3"), W("c.mp3"), W("b.mp3")}));
  EXPECT_EQ(m().List1.ListIndex(), 1);
  // KeyDown swaps the entries and leaves index 2 selected, which is now b. The list's own Up then
  // steps to index 1 and loads c.
  EXPECT_EQ(loaded, (std::vector<std::string>{W("b.mp3"), W("c.mp3")}));
  EXPECT_EQ(Utf8(m().Text2.Text()), "c");
}

TEST_F(ListKeysTest, ShiftDownOnBSwapsItBelowCLoadingCOnTheWay) {
  Select(1);
  // Ctrl held along with Shift does not stop the move. Here KeyDown leaves index 1 on c, and the
  // list's own Down then reaches b at index 2.
  Key(keys::Down, keys::Shift | keys::Ctrl);
  EXPECT_EQ(Entries(), (std::vector<std::string>{W("a.mp3"), W("c.mp3"), W("b.mp3")}));
  EXPECT_EQ(m().List1.ListIndex(), 2);
  EXPECT_EQ(loaded, (std::vector<std::string>{W("c.mp3"), W("b.mp3")}));
  EXPECT_EQ(Utf8(m().Text2.Text()), "b");
}

TEST_F(ListKeysTest, MovingPastEitherEndOrWithoutShiftChangesNothing) {
  Select(0);
  // KeyDown is called directly, without the list's own arrow step, so any change seen here would
  // come from the handler.
  m().KeyDown("List1", keys::Up, keys::Shift);
  Select(2);
  m().KeyDown("List1", keys::Down, keys::Shift);
  m().KeyDown("List1", keys::Up, keys::Ctrl);
  EXPECT_EQ(Entries(), (std::vector<std::string>{W("a.mp3"), W("b.mp3"), W("c.mp3")}));
  EXPECT_EQ(m().List1.ListIndex(), 2);
  EXPECT_TRUE(loaded.empty());
}

TEST_F(ListKeysTest, DeleteOnTheLastSelectsTheNewLastAndLeavesTheDisk) {
  Select(2);
  // Ctrl and Alt do not turn Delete into something else. Index 2 no longer exists afterwards, so
  // the selection falls back to 1.
  m().KeyDown("List1", keys::Delete, keys::Ctrl | keys::Alt);
  EXPECT_EQ(Entries(), (std::vector<std::string>{W("a.mp3"), W("b.mp3")}));
  EXPECT_EQ(m().List1.ListIndex(), 1);
  EXPECT_EQ(loaded, std::vector<std::string>{W("b.mp3")});
  EXPECT_TRUE(std::filesystem::exists(work() / "c.mp3"));
}

TEST_F(ListKeysTest, DeleteInTheMiddleSelectsTheFollowingEntry) {
  Select(0);
  m().KeyDown("List1", keys::Delete, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{W("b.mp3"), W("c.mp3")}));
  // The following entry slides into the freed place: the index stays 0 while the track behind it
  // changes from a to b.
  EXPECT_EQ(m().List1.ListIndex(), 0);
  EXPECT_EQ(loaded, std::vector<std::string>{W("b.mp3")});
}

TEST_F(ListKeysTest, DeleteWithNothingSelectedDoesNothingAndTheOnlyEntryLeavesNone) {
  // The fixture adds its entries without selecting one, so the index is still -1 here.
  m().KeyDown("List1", keys::Delete, 0);
  EXPECT_EQ(m().List1.ListCount(), 3);
  m().ClickListClear();
  m().List1.AddItem(Track("only"));
  Select(0);
  m().KeyDown("List1", keys::Delete, 0);
  EXPECT_EQ(m().List1.ListCount(), 0);
  EXPECT_EQ(m().List1.ListIndex(), -1);
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(ReadFile(work() / "only.mp3"), Mp3(200, Block("only")));
}

}  // namespace
}  // namespace quillmar::app
