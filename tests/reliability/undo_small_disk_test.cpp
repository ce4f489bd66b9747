// Undo onto a small file system that is full, or read-only, by the time the
// file goes back: nothing is changed and the file stays whole where it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "reliability/small_disk_scenario.h"

namespace quillmar::testing {
namespace {

using platform::Buttons;
using platform::Icon;

// Both tests start from this block and enter only another title, so the bytes expected after Enter
// differ from it in that one text.
const std::string kBlock = Block("Blue", "Art", "Alb", "1999", "Cmt");

using UndoOntoSmallDisk = SmallDiskScenario;

// Enter moves the track off the small disk, so undo has to copy it back across file systems, where
// a rename cannot work. The first undo must leave the moved file, its list entry and the undo
// entry in place, because the second one starts from that same state.
TEST_F(UndoOntoSmallDisk, CopyBackThatDoesNotFitChangesNothingAndCanBeTriedAgain) {
  const auto original = small() / "a.mp3";
  const std::string bytes = Mp3(200 * 1024, kBlock);
  WriteFile(original, bytes);
  Model().List1.AddItem(Text(original));
  std::filesystem::create_directory(work() / "Out");
  const auto moved = work() / "Out" / "a.mp3";
  Select(0);
  Model().Check14.SetValue(1);
  Model().Combo2.SetText(Text(work() / "Out"));
  Model().Text2.SetText(U"Green");
  Enter();
  ASSERT_FALSE(std::filesystem::exists(original));
  const std::string entered = Slurp(moved);
  ASSERT_EQ(entered, Mp3(200 * 1024, Block("Green", "Art", "Alb", "1999", "Cmt")));

  // Room for less than the file: the copy back runs out of space.
  ASSERT_TRUE(FillUp(900 * 1024));
  // The filler took 225 pages of 4096 bytes, 921600 of the 1048576 in the file system, so at most
  // 124 KiB is left. The box has to be expected before UndoEnter runs into it.
  prompts().ExpectMsgBox({U"Cannot move " + Text(moved) + U" back to " + Text(original) +
                              U" (No space left on device).\r\nNothing was changed; the file stays at " + Text(moved) +
                              U".",
                          Buttons::Ok, Icon::Critical, U""});
  Model().UndoEnter();
  EXPECT_EQ(Slurp(moved), entered);
  // The filler is alone here, so no partly written copy is left behind.
  EXPECT_EQ(NamesIn(small()), std::set<std::string>{"filler"});
  EXPECT_EQ(Model().List1.List(0), Text(moved));
  EXPECT_EQ(Model().UndoEnterItem.Caption(), U"Undo Enter: a.mp3");
  EXPECT_EQ(prompts().busyDepth(), 0);

  std::filesystem::remove(small() / "filler");
  Model().UndoEnter();
  EXPECT_EQ(Slurp(original), bytes);
  EXPECT_FALSE(std::filesystem::exists(moved));
  EXPECT_EQ(Model().List1.List(0), Text(original));
  EXPECT_EQ(Model().List1.ListIndex(), 0);
  EXPECT_FALSE(Model().UndoEnterItem.Enabled());
}

// The track never leaves the small disk here, so undo has to write to the file where it stands.
TEST_F(UndoOntoSmallDisk, FileSystemMadeReadOnlyNothingChangedUntilWritableAgain) {
  const auto track = small() / "a.mp3";
  WriteFile(track, Mp3(4096, kBlock));
  Model().List1.AddItem(Text(track));
  Select(0);
  Model().Text2.SetText(U"Green");
  Enter();
  const std::string entered = Slurp(track);
  ASSERT_EQ(entered, Mp3(4096, Block("Green", "Art", "Alb", "1999", "Cmt")));

  // A remount changes the flags of the mounted file system and keeps its files, so the track stays
  // readable. It ignores the source and type, which can therefore be null.
  ASSERT_EQ(::mount(nullptr, small().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  prompts().ExpectMsgBox({U"Cannot undo: " + Text(track) +
                              U" cannot be opened for writing (Read-only file system).\r\nNothing was changed.",
                          Buttons::Ok, Icon::Critical, U""});
  Model().UndoEnter();
  EXPECT_EQ(Slurp(track), entered);
  EXPECT_EQ(Model().UndoEnterItem.Caption(), U"Undo Enter: a.mp3");

  // Without MS_RDONLY the remount makes the file system writable again.
  ASSERT_EQ(::mount(nullptr, small().c_str(), nullptr, MS_REMOUNT, nullptr), 0) << std::strerror(errno);
  Model().UndoEnter();
  EXPECT_EQ(Slurp(track), Mp3(4096, kBlock));
  EXPECT_FALSE(Model().UndoEnterItem.Enabled());
}

}  // namespace
}  // namespace quillmar::testing
