// Writes that could hurt a file other than the one the user works on: a
// relative path that comes to name another file, a second window on the
// same state folder, a second name of the track, a swap of the track, its
// owner and mode, a move that cannot finish, the ID3v1.1 track number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main_window/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"
#include "support/track_scenario.h"

namespace quillmar::testing {
namespace {

using platform::Buttons;
using platform::Icon;

const std::string kBlock = Block("Old", "Art", "Alb", "1999", "Cmt");

std::u32string U(const std::filesystem::path& p) { return platform::FromPath(p); }

platform::Message Critical(std::u32string text) { return {std::move(text), Buttons::Ok, Icon::Critical, U""}; }

std::u32string Changed(const std::filesystem::path& p) {
  return U(p) + U" changed on disk since it was loaded.\r\nThe file was not changed.";
}

/// The program of the interrupted-conversion test, started in `cwd` on
/// `track` and stopped by itself at step `stopAt` (-1: never).
pid_t StartChild(const std::filesystem::path& program, const std::filesystem::path& cwd, const std::string& track,
                 long stopAt) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    const std::string stop = std::to_string(stopAt);
    ::execl(QUILLMAR_CONVERT_CHILD, "convert_child", program.c_str(), track.c_str(), stop.c_str(), "pieces",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

/// Waits until the child has stopped itself; false when it ended instead.
bool WaitStopped(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

int WaitExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Program folder, state home and work folder, all fresh; a model on them.
struct Folders {
  Folders() : env("XDG_STATE_HOME", state.path().string()) { CopyShippedSettings(program.path()); }
  TempDir program;
  TempDir state;
  TempDir work;
  EnvVar env;
};

/// What one uninterrupted conversion of `original` (by the child) gives.
std::string ConvertedBytes(const std::string& original) {
  Folders f;
  WriteFile(f.work / "t.mp3", original);
  const pid_t pid = StartChild(f.program.path(), f.work.path(), (f.work / "t.mp3").string(), -1);
  EXPECT_EQ(WaitExit(pid), 0);
  return ReadFile(f.work / "t.mp3");
}

const std::string kLarge = Mp3(2 * 1024 * 1024 + 1, kBlock);

// "cd music; quillmar song.mp3", killed mid-conversion, started again from a
// folder holding an unrelated song.mp3: neither file loses a byte.
TEST(RelativePaths, KilledConversionNeverReachesAFileOfTheSameNameElsewhere) {
  Folders f;
  TempDir other;
  WriteFile(f.work / "song.mp3", kLarge);
  const std::string unrelated = Mp3(2 * 1024 * 1024 + 1, Block("Unrelated"));
  WriteFile(other / "song.mp3", unrelated);
  const pid_t pid = StartChild(f.program.path(), f.work.path(), "song.mp3", 8);
  ASSERT_TRUE(WaitStopped(pid));
  ::kill(pid, SIGKILL);
  WaitExit(pid);

  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(other.path());
  {
    FakePrompts prompts;
    RecordingFiles files;
    platform::Cp932Codec codec;
    app::MainWindowModel model({prompts, files, codec}, f.program.path(), U(other.path()));
    model.Startup({});
    EXPECT_TRUE(prompts.Finished());
  }
  std::filesystem::current_path(here);
  EXPECT_EQ(ReadFile(other / "song.mp3"), unrelated);
  EXPECT_EQ(ReadFile(f.work / "song.mp3"), kLarge);
  EXPECT_EQ(NamesIn(f.work.path()), std::set<std::string>{"song.mp3"});
}

// A path typed relative names the file of the folder it was typed in, whatever
// the working folder is when Enter comes.
TEST(RelativePaths, CommandLinePathIsMadeAbsoluteOnEntry) {
  Folders f;
  TempDir other;
  WriteFile(f.work / "song.mp3", Mp3(300, kBlock));
  WriteFile(other / "song.mp3", Mp3(300, kBlock));
  FakePrompts prompts;
  RecordingFiles files;
  platform::Cp932Codec codec;
  app::MainWindowModel model({prompts, files, codec}, f.program.path(), U(f.work.path()));
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(f.work.path());
  model.Startup({U"song.mp3"});
  std::filesystem::current_path(other.path());
  EXPECT_EQ(model.List1.List(0), U(f.work / "song.mp3"));
  model.Text2.SetText(U"Blue");
  model.KeyDown("Text2", app::keys::Enter, 0);
  std::filesystem::current_path(here);
  EXPECT_EQ(ReadFile(f.work / "song.mp3"), Mp3(300, Block("Blue", "Art", "Alb", "1999", "Cmt")));
  EXPECT_EQ(ReadFile(other / "song.mp3"), Mp3(300, kBlock));
  EXPECT_TRUE(prompts.Finished());
}

// A relative destination in Move2.txt is taken from the program folder, a
// relative dropped path from the working folder of the drop.
TEST(RelativePaths, Move2LinesAndDropsAreMadeAbsolute) {
  Folders f;
  WriteFile(f.program / "Move2.txt", "done\r\n/music/kept\r\n\r\n");
  FakePrompts prompts;
  RecordingFiles files;
  platform::Cp932Codec codec;
  app::MainWindowModel model({prompts, files, codec}, f.program.path(), U(f.work.path()));
  model.Startup({});
  EXPECT_EQ(model.Combo2.Text(), U(f.program / "done"));
  ASSERT_GE(model.Combo2.ListCount(), 2);
  EXPECT_EQ(model.Combo2.Items()[1], U"/music/kept");
  WriteFile(f.work / "x.mp3", Mp3(300, kBlock));
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(f.work.path());
  model.Drop({U"x.mp3", U"/abs/y.mp3"});
  std::filesystem::current_path(here);
  EXPECT_EQ(model.List1.List(0), U(f.work / "x.mp3"));
  EXPECT_EQ(model.List1.List(1), U"/abs/y.mp3");
  EXPECT_TRUE(prompts.Finished());
}

// A second window started while the first converts: it puts nothing back,
// moves nothing into place and does not convert; the first one finishes.
TEST(TwoWindows, SecondWindowLeavesTheFirstOnesConversionAlone) {
  const std::string finished = ConvertedBytes(kLarge);
  Folders f;
  const auto track = f.work / "a.mp3";
  WriteFile(track, kLarge);
  const pid_t pid = StartChild(f.program.path(), f.work.path(), track.string(), 8);
  ASSERT_TRUE(WaitStopped(pid));
  {
    FakePrompts prompts;
    RecordingFiles files;
    platform::Cp932Codec codec;
    app::MainWindowModel second({prompts, files, codec}, f.program.path(), U(f.work.path()));
    second.Startup({U(track)});
    ASSERT_EQ(second.List1.ListIndex(), 0);
    prompts.ExpectMsgBox(Critical(U"Cannot convert " + U(track) +
                                  U": another Quillmar that is running holds the folder " + U(f.program.path()) +
                                  U".\r\nThe file was not changed."));
    second.ConvertToRiff();
    EXPECT_TRUE(prompts.Finished());
    EXPECT_EQ(ReadFile(track), kLarge);
  }
  ::kill(pid, SIGCONT);
  EXPECT_EQ(WaitExit(pid), 0);
  EXPECT_EQ(ReadFile(track), finished);
  EXPECT_EQ(NamesIn(f.work.path()), std::set<std::string>{"a.mp3"});
}

class SafeWrites : public TrackScenario {
 protected:
  /// Selects the only track a.mp3 and converts it, answering nothing.
  void Convert() {
    prompts().ExpectMsgBoxContaining(U"RIFF書き込み終了ナリ。");
    Model().ConvertToRiff();
  }
};

// Another name of the track keeps the old content, as cp then mv would leave it.
TEST_F(SafeWrites, ConversionLeavesASecondNameOfTheTrackAsItWas) {
  AddTrack("a.mp3", kBlock);
  std::filesystem::create_hard_link(work() / "a.mp3", work() / "other.mp3");
  Select(0);
  Convert();
  EXPECT_EQ(Disk("a.mp3").substr(0, 4), "RIFF");
  EXPECT_EQ(Disk("other.mp3"), TrackBytes(kBlock));
}

TEST_F(SafeWrites, ConversionKeepsOwnerAndMode) {
  AddTrack("a.mp3", kBlock);
  const auto path = work() / "a.mp3";
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
  }
  Select(0);
  Convert();
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  EXPECT_EQ(Disk("a.mp3").substr(0, 4), "RIFF");
}

// The track swapped between selection and Enter (or conversion), for a link
// into another folder or for another file: nothing is written or renamed.
TEST_F(SafeWrites, TrackSwappedAfterSelectionIsNeitherWrittenNorRenamed) {
  TempDir elsewhere;
  const std::string target = Mp3(500, Block("Target"));
  for (int swap = 0; swap < 2; ++swap) {
    for (bool convert : {false, true}) {
      SCOPED_TRACE(std::string(swap ? "other file" : "link") + (convert ? ", conversion" : ", Enter"));
      Model().List1.Clear();
      WriteFile(elsewhere / "target.mp3", target);
      std::error_code ec;
      std::filesystem::remove(work() / "a.mp3", ec);
      AddTrack("a.mp3", kBlock);
      Model().Check2.SetValue(1);  // rename after the title
      Select(0);
      Model().Text2.SetText(U"Blue");
      // Made beside it and renamed over it: a new inode, never the old one's number again.
      if (swap == 0) std::filesystem::create_symlink(elsewhere / "target.mp3", work() / "new");
      else WriteFile(work() / "new", TrackBytes(kBlock));
      std::filesystem::rename(work() / "new", work() / "a.mp3");
      prompts().ExpectMsgBox(Critical(Changed(work() / "a.mp3")));
      if (convert) Model().ConvertToRiff();
      else Enter();
      EXPECT_EQ(ReadFile(elsewhere / "target.mp3"), target);
      EXPECT_EQ(Disk("a.mp3"), swap == 0 ? target : TrackBytes(kBlock));
      EXPECT_EQ(std::filesystem::is_symlink(work() / "a.mp3"), swap == 0);
      EXPECT_FALSE(Exists("Blue.mp3"));
      Model().Check2.SetValue(0);
    }
  }
}

// The program's own rename is no change on disk: a track that stays selected
// after a move that failed is written again on the next Enter.
TEST_F(SafeWrites, TrackRenamedButNotMovedIsStillTheLoadedOne) {
  AddTrack("a.mp3", kBlock);
  WriteFile(work() / "not-a-folder", "");
  Select(0);
  Model().Check2.SetValue(1);
  Model().Check14.SetValue(1);
  Model().Combo2.SetText(WorkPath("not-a-folder"));
  Model().Text2.SetText(U"Blue");
  prompts().ExpectMsgBox(Critical(U"Cannot move " + WorkPath("Blue.mp3") + U" into " + WorkPath("not-a-folder") +
                                  U" (Not a directory).\r\nThe file stays where it is."));
  Enter();
  ASSERT_TRUE(Exists("Blue.mp3"));
  ASSERT_EQ(Model().List1.List(0), WorkPath("Blue.mp3"));
  Model().Check14.SetValue(0);
  Model().Text2.SetText(U"Green");
  Enter();
  EXPECT_EQ(Disk("Green.mp3"), TrackBytes(Block("Green", "Art", "Alb", "1999", "Cmt")));
  EXPECT_TRUE(prompts().Finished());
}

/// Sets or clears the immutable flag of `folder` (root, on a file system that has it).
bool SetImmutable(const std::filesystem::path& folder, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// A move across file systems whose source cannot be removed leaves no copy:
// "The file stays where it is." is true.
TEST_F(SafeWrites, MoveWhoseSourceCannotBeRemovedLeavesNoCopy) {
  OtherFileSystemDir other(work());
  if (other.path().empty()) GTEST_SKIP() << "no second file system";
  TempDir source(work());
  WriteFile(source / "a.mp3", TrackBytes(kBlock));
  if (!SetImmutable(source.path(), true)) GTEST_SKIP() << "no immutable folders here (needs root and ext4)";
  SetImmutable(source.path(), false);
  Model().List1.AddItem(U(source / "a.mp3"));
  Select(0);
  Model().Check14.SetValue(1);
  Model().Combo2.SetText(U(other.path()));
  Model().Text2.SetText(U"Blue");
  ASSERT_TRUE(SetImmutable(source.path(), true));
  prompts().ExpectMsgBox(Critical(U"Cannot move " + U(source / "a.mp3") + U" into " + U(other.path()) +
                                  U" (Operation not permitted).\r\nThe file stays where it is."));
  Enter();
  SetImmutable(source.path(), false);
  EXPECT_EQ(ReadFile(source / "a.mp3"), TrackBytes(Block("Blue", "Art", "Alb", "1999", "Cmt")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()), {}), 0);
}

// ID3v1.1: byte 125 zero and byte 126 the track number. Kept while the
// comment written fits 28 bytes; a longer comment takes all 30 as before.
TEST_F(SafeWrites, TrackNumberOfAnId3v11TagIsKept) {
  std::string v11 = Block("Old", "Art", "Alb", "1999", "Cmt", 255, '\0');
  v11[126] = '\x07';
  struct Case {
    std::u32string comment;
    std::string after125;  // bytes 125 and 126 afterwards
    bool overLong;         // more than the 28 bytes the track number leaves: refused
  };
  const Case cases[] = {{U"Cmt", std::string("\0\x07", 2), false},
                        {std::u32string(28, U'c'), std::string("\0\x07", 2), false},
                        {std::u32string(29, U'c'), std::string("\0\x07", 2), true},
                        {std::u32string(30, U'c'), std::string("\0\x07", 2), true}};
  for (const auto& c : cases) {
    Model().List1.Clear();
    WriteFile(work() / "a.mp3", TrackBytes(v11));
    Model().List1.AddItem(WorkPath("a.mp3"));
    Select(0);
    EXPECT_EQ(Model().Text6.Text(), U"Cmt");
    EXPECT_EQ(Model().Text6.ToolTip(), U"ID3v1.1 track 7");
    Model().Text6.SetText(c.comment);
    Model().Text2.SetText(U"Blue");
    if (c.overLong)
      prompts().ExpectMsgBox({U"28BYTEまでだよ!\r\nRIFF MP3にする？", Buttons::YesNo, Icon::None, U"おおっと"},
                             platform::Answer::No);
    Enter();
    const std::string block = Disk("a.mp3").substr(kBody);
    EXPECT_EQ(block.substr(125, 2), c.after125) << block.size();
    EXPECT_EQ(block.substr(3, 4), c.overLong ? std::string("Old\0", 4) : "Blue");
  }
  // A plain ID3v1 comment ending in a zero then a non-zero byte is what
  // v1.1 means; a block without the zero at 125 keeps writing 30 bytes.
  Model().List1.Clear();
  WriteFile(work() / "a.mp3", TrackBytes(Block("Old", "Art", "Alb", "1999", std::string(30, 'x'))));
  Model().List1.AddItem(WorkPath("a.mp3"));
  Select(0);
  EXPECT_EQ(Model().Text6.ToolTip(), U"");
  Model().Text6.SetText(U"Cmt");
  Enter();
  EXPECT_EQ(Disk("a.mp3").substr(kBody + 125, 2), "  ");
}

}  // namespace
}  // namespace quillmar::testing
