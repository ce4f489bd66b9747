// A small file system that cannot hold what a command needs: the command
// fails with a message naming the file and the cause, and the track is left
// as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "app/main_window/conversion.h"
#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "reliability/small_disk_scenario.h"

namespace quillmar::testing {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

const std::string kBlock = Block("Blue", "Art", "Alb", "1999", "Cmt");

/// A per-user state folder of its own: start-up looks there for journals.
struct StateHome {
  TempDir folder;
  EnvVar env{"XDG_STATE_HOME", folder.path().string()};
};

/// The small file system, with a per-user state folder of its own.
class FullDisk : public StateHome, public SmallDiskScenario {
 protected:
  std::uint64_t FreeBytes(const std::filesystem::path& p) const {
    struct statvfs v {};
    EXPECT_EQ(::statvfs(p.c_str(), &v), 0);
    return static_cast<std::uint64_t>(v.f_bavail) * v.f_frsize;
  }
};

TEST_F(FullDisk, ConversionWhoseNewFileDoesNotFitLeavesTheTrackAsItWas) {
  // The track on the small file system: the finished file beside it does not fit.
  const std::uint64_t freeBefore = FreeBytes(small());
  const std::string original = Mp3(700 * 1024, kBlock);
  const auto trackPath = small() / "a.mp3";
  WriteFile(trackPath, original);
  const std::u32string track = Text(trackPath);
  const std::set<std::string> before = NamesIn(small());
  const std::uint64_t freeWithTrack = FreeBytes(small());
  ASSERT_LT(freeWithTrack, freeBefore);
  app::MainWindowModel& m = Model();
  m.Drop({track});
  ASSERT_EQ(m.List1.ListIndex(), 0);
  prompts().ExpectMsgBox({U"Cannot convert " + track +
                              U": cannot write the RIFF file beside it (No space left on device).\r\nThe file was not "
                              U"changed.",
                          Buttons::Ok, Icon::Critical, U""});
  m.ConvertToRiff();
  EXPECT_EQ(Slurp(trackPath), original);
  EXPECT_EQ(NamesIn(small()), before);
  EXPECT_EQ(FreeBytes(small()), freeWithTrack);
}

TEST_F(FullDisk, MoveAcrossFileSystemsThatDoesNotFitLeavesTheFileWhereItWas) {
  const std::filesystem::path destination = small() / "dest";
  std::filesystem::create_directory(destination);
  const std::uint64_t freeBefore = FreeBytes(small());
  const auto track = AddFile("a.mp3", Mp3(1536 * 1024, kBlock));
  Model().List1.AddItem(track);
  Select(0);
  Model().Check14.SetValue(1);
  Model().Combo2.SetText(Text(destination));
  Model().Text2.SetText(U"Green");
  prompts().ExpectMsgBox({U"Cannot move " + track + U" into " + Text(destination) +
                              U" (No space left on device).\r\nThe file stays where it is.",
                          Buttons::Ok, Icon::Critical, U""});
  Enter();
  // The tag is written before the move is tried; the move itself changes nothing.
  EXPECT_EQ(Slurp(work() / "a.mp3"), Mp3(1536 * 1024, Block("Green", "Art", "Alb", "1999", "Cmt")));
  EXPECT_EQ(NamesIn(destination), std::set<std::string>{});
  EXPECT_EQ(FreeBytes(small()), freeBefore);
  EXPECT_EQ(Model().List1.List(0), track);
  EXPECT_EQ(Model().List1.ListIndex(), 0);
}

TEST_F(FullDisk, TagBlockThatCannotBeAppendedLeavesTheFileAsItWas) {
  // A track of whole pages and a file system filled to the last page: the
  // 128 bytes need a page there is no room for.
  const auto path = small() / "a.mp3";
  const std::string original = Mp3(64 * 1024, "");
  WriteFile(path, original);
  ASSERT_TRUE(FillUp());
  Model().List1.AddItem(Text(path));
  prompts().ExpectMsgBox({U"Add TAG?", Buttons::YesNo, Icon::Critical, U"?"}, Answer::Yes);
  prompts().ExpectMsgBox(
      {U"Cannot add a tag block to " + Text(path) + U" (No space left on device).\r\nThe file was not changed.",
       Buttons::Ok, Icon::Critical, U""});
  Select(0);
  EXPECT_EQ(Slurp(path), original);
}

TEST_F(FullDisk, TagWriteOnAFullDiskOverwritesInPlace) {
  const auto path = small() / "a.mp3";
  WriteFile(path, Mp3(64 * 1024 - 128, kBlock));
  ASSERT_TRUE(FillUp());
  Model().List1.AddItem(Text(path));
  Select(0);
  Model().Text2.SetText(U"Green");
  Enter();
  EXPECT_EQ(Slurp(path), Mp3(64 * 1024 - 128, Block("Green", "Art", "Alb", "1999", "Cmt")));
}

}  // namespace
}  // namespace quillmar::testing
