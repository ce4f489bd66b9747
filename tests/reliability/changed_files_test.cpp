// Files that other programs hold or swap between selection and Enter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "support/track_scenario.h"

namespace quillmar::testing {
namespace {

using platform::Buttons;
using platform::Icon;

const std::string kOld = Block("Old", "Art", "Alb", "1999", "Cmt");
const std::string kNew = Block("New", "Art", "Alb", "1999", "Cmt");

struct StateHome {
  TempDir folder;
  EnvVar env{"XDG_STATE_HOME", folder.path().string()};
};

class ChangedFiles : public StateHome, public TrackScenario {};

// Locks are advisory here: another process that holds the file open, with
// an exclusive flock and a POSIX write lock, does not keep the tag from
// being written, and the write lands whole (one positioned write).
TEST_F(ChangedFiles, FileHeldOpenAndLockedByAnotherProcessIsWrittenWhole) {
  AddTrack("a.mp3", kOld);
  const auto path = work() / "a.mp3";
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
    const char ok = locked ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char c;
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  Select(0);
  Model().Text2.SetText(U"New");
  Enter();
  EXPECT_EQ(Slurp(path), TrackBytes(kNew));
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  ::waitpid(holder, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// A named pipe in the track's place never blocks the window: selecting it,
// Enter after the swap and the conversion each end with a message.
TEST_F(ChangedFiles, NamedPipeInTheTracksPlaceNeverBlocks) {
  const std::u32string track = AddTrack("a.mp3", kOld);
  const auto path = work() / "a.mp3";
  Select(0);
  Model().Text2.SetText(U"New");
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);

  prompts().ExpectMsgBox(
      {U"Cannot write the tag of " + track + U" (it is not a regular file).\r\nThe file was not changed.", Buttons::Ok,
       Icon::Critical, U""});
  Enter();
  prompts().ExpectMsgBox({U"Cannot read " + track + U" (it is not a regular file).\r\nThe file was not changed.",
                          Buttons::Ok, Icon::Critical, U""});
  Model().ConvertToRiff();
  Model().List1.AddItem(track);
  prompts().ExpectMsgBox({U"Cannot read " + track + U" (it is not a regular file).\r\nThe file was not changed.",
                          Buttons::Ok, Icon::Critical, U""});
  Select(1);
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(NamesIn(programFolder()),
            (std::set<std::string>{"Move2.txt", "config.txt", "genrenum.txt", "genrestr.txt", "quillmar.lock"}));
}

// As root the write would pass the permission check, yet a file without its
// owner write bit is read-only to the program: it asks first.
TEST_F(ChangedFiles, MadeReadOnlyAfterSelectionStillAsksEvenForRoot) {
  AddTrack("a.mp3", kOld);
  const auto path = work() / "a.mp3";
  Select(0);
  Model().Text2.SetText(U"New");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  prompts().ExpectMsgBox({U"Change attribute?", Buttons::YesNo, Icon::Critical, U"Read Only!!"}, platform::Answer::No);
  Enter();
  EXPECT_EQ(Slurp(path), TrackBytes(kOld));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
}  // namespace quillmar::testing
