// A conversion killed with SIGKILL at points spread over its whole run:
// the track's path holds the untouched original or the finished RIFF file,
// byte for byte, and after the next start-up no new file is left beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/main_window/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"

namespace quillmar::testing {
namespace {

constexpr std::size_t kAudioBytes = 4 * 1024 * 1024 + 1;  // odd: the data chunk gets its pad byte

/// One track (in a folder on another file system when asked), a program
/// folder and a per-user state folder, all fresh.
struct Scene {
  explicit Scene(const std::filesystem::path& trackParent)
      : work(trackParent), env("XDG_STATE_HOME", state.path().string()) {
    settings = CopyShippedSettings(program.path());
    track = work.path() / "track.mp3";
  }
  TempDir work;
  TempDir state;
  TempDir program;
  EnvVar env;
  std::set<std::string> settings;
  std::filesystem::path track;
};

std::vector<std::string> ChildArgs(const Scene& s, long stopAt, const char* join) {
  return {s.program.path().string(), s.track.string(), std::to_string(stopAt), join};
}

Child Start(const Scene& s, long stopAt, const char* join) {
  return StartChild(QUILLMAR_CONVERT_CHILD, ChildArgs(s, stopAt, join));
}

/// A track and its uninterrupted conversion.
Reference MakeReference(const std::filesystem::path& programParent, const char* join) {
  Scene s(programParent);
  return quillmar::testing::MakeReference(Mp3(kAudioBytes, Block("Title", "Artist", "Album", "1999", "Comment", 255)),
                                          s.track, QUILLMAR_CONVERT_CHILD, ChildArgs(s, -1, join));
}

enum class Outcome { Original, Finished };

/// The track is one of the two right after the kill; start-up says nothing
/// and leaves the program and work folders as they were before the
/// conversion (the program folder with its lock).
Outcome RecoverAndCheck(const Scene& s, const Reference& r, const std::string& where) {
  FakePrompts prompts;
  RecordingFiles files;
  platform::Cp932Codec codec;
  const std::string killed = Slurp(s.track);
  EXPECT_TRUE(killed == r.original || killed == r.finished) << where << ": the track is " << killed.size() << " bytes";
  {
    app::MainWindowModel model({prompts, files, codec}, s.program.path(), platform::FromPath(s.work.path()));
    model.Startup({});
  }
  EXPECT_TRUE(prompts.Finished()) << where;
  const std::string now = Slurp(s.track);
  EXPECT_TRUE(now == r.original || now == r.finished) << where << ": the track is " << now.size() << " bytes";
  std::set<std::string> program = s.settings;
  program.insert("quillmar.lock");
  EXPECT_EQ(NamesIn(s.program.path()), program) << where;
  EXPECT_EQ(NamesIn(s.work.path()), std::set<std::string>{"track.mp3"}) << where;
  return now == r.finished ? Outcome::Finished : Outcome::Original;
}

/// Where the track lives: beside the program folder, or on another file
/// system (/dev/shm).
class InterruptedConversion : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    parent_ = GetParam();
    if (parent_.empty()) parent_ = std::filesystem::temp_directory_path();
    if (!std::filesystem::is_directory(parent_) || ::access(parent_.c_str(), W_OK) != 0)
      GTEST_SKIP() << parent_ << " is not a writable folder here";
  }
  std::filesystem::path parent_;
};

TEST_P(InterruptedConversion, StoppedAtEveryFileStepAndInsideTheCopy) {
  const Reference r = MakeReference(parent_, "pieces");
  ASSERT_EQ(r.finished.substr(0, 4), "RIFF");
  // The busy cursor, the replace and its file steps, and the copy's pieces.
  ASSERT_GE(r.steps, 40);
  int finished = 0, original = 0;
  for (long stop = 1; stop <= r.steps; ++stop) {
    Scene s(parent_);
    WriteFile(s.track, r.original);
    const Child c = Start(s, stop, "pieces");
    const int status = WaitStopped(c);
    ASSERT_TRUE(WIFSTOPPED(status)) << "step " << stop << ": status " << status;
    Kill(c);
    (RecoverAndCheck(s, r, "step " + std::to_string(stop)) == Outcome::Finished ? finished : original)++;
  }
  // Kills before the rename leave the original; kills after it, the finished file.
  EXPECT_GT(original, 0);
  EXPECT_GT(finished, 0);
}

TEST_P(InterruptedConversion, KilledAfterDelaysSpreadOverTheRun) {
  const Reference r = MakeReference(parent_, "whole");
  constexpr int kPoints = 16;
  for (int i = 0; i < kPoints; ++i) {
    Scene s(parent_);
    WriteFile(s.track, r.original);
    const auto delay = r.runTime * i / (kPoints - 1);
    const Child c = Start(s, -1, "whole");
    std::this_thread::sleep_for(delay);
    Kill(c);
    RecoverAndCheck(
        s, r,
        "killed after " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) + " us");
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, InterruptedConversion, ::testing::Values("", "/dev/shm"), [](const auto& info) {
  return std::string(info.param[0] ? "OtherFileSystem" : "SameFileSystem");
});

}  // namespace
}  // namespace quillmar::testing
