// An Enter that also writes the ID3v2 tag, killed with SIGKILL at every file
// step of the replace, inside the audio's copy, and after delays spread over
// its run: after the next start-up the track's path holds the untouched
// original or the finished file, byte for byte, and nothing else is left in
// its folder (a new file killed under its hidden name is removed then).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "app/main_window/main_window_model.h"
#include "id3v2/id3v2_texts.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"
#include "support/id3v2_fixture.h"

namespace quillmar::testing {
namespace {

constexpr std::size_t kAudioBytes = 4 * 1024 * 1024 + 3;

std::string Original() {
  Id3v2Fields fields;
  fields.title = U"夜明けのスキャット";
  fields.artist = U"由紀さおり";
  fields.album = U"旧盤";
  fields.year = U"1969";
  return MakeId3v2(fields) + Mp3(kAudioBytes, Block("\x96\xe9\x96\xbe\x82\xaf", "", "\x8b\x8c\x94\xd5", "1969"));
}

struct Scene {
  Scene() : env("XDG_STATE_HOME", state.path().string()) {
    CopyShippedSettings(program.path());
    WriteFile(program.path() / "config.txt", "000000000000001\r\n");
    track = work.path() / "track.mp3";
  }
  TempDir work;
  TempDir state;
  TempDir program;
  EnvVar env;
  std::filesystem::path track;
};

Child Start(const Scene& s, long stopAt) {
  return StartChild(QUILLMAR_ID3V2_WRITE_CHILD, {s.program.path().string(), s.track.string(), std::to_string(stopAt)});
}

Reference MakeReference() {
  Scene s;
  return quillmar::testing::MakeReference(Original(), s.track, QUILLMAR_ID3V2_WRITE_CHILD,
                                          {s.program.path().string(), s.track.string(), std::to_string(-1)});
}

enum class Outcome { Original, Finished };

/// The program started again after the kill; then the track is one of the
/// two and its folder holds nothing else.
Outcome RestartAndCheck(const Scene& s, const Reference& r, const std::string& where) {
  FakePrompts prompts;
  RecordingFiles files;
  platform::Cp932Codec codec;
  {
    app::MainWindowModel model({prompts, files, codec}, s.program.path(), platform::FromPath(s.work.path()));
    model.Startup({});
  }
  EXPECT_TRUE(prompts.Finished()) << where;
  const std::string now = Slurp(s.track);
  EXPECT_TRUE(now == r.original || now == r.finished) << where << ": the track is " << now.size() << " bytes";
  EXPECT_EQ(NamesIn(s.work.path()), std::set<std::string>{"track.mp3"}) << where;
  return now == r.finished ? Outcome::Finished : Outcome::Original;
}

TEST(InterruptedId3v2Write, TheReferenceRunWritesTheTagAndKeepsTheAudio) {
  const Reference r = MakeReference();
  ASSERT_NE(r.finished, r.original);
  const std::string tag = r.finished.substr(0, static_cast<std::size_t>(TagSize(r.finished)));
  EXPECT_EQ(id3v2::ParseId3v2(tag).texts.Album, U"新盤");
  const std::size_t oldTag = static_cast<std::size_t>(TagSize(r.original));
  EXPECT_EQ(r.finished.substr(tag.size(), kAudioBytes), r.original.substr(oldTag, kAudioBytes));
  // The replace's steps and the copy's 17 pieces.
  EXPECT_GE(r.steps, 17 + 6);
}

TEST(InterruptedId3v2Write, StoppedAtEveryFileStepAndInsideTheCopy) {
  const Reference r = MakeReference();
  int finished = 0, original = 0;
  for (long stop = 1; stop <= r.steps; ++stop) {
    Scene s;
    WriteFile(s.track, r.original);
    const Child c = Start(s, stop);
    const int status = WaitStopped(c);
    ASSERT_TRUE(WIFSTOPPED(status)) << "step " << stop << ": status " << status;
    Kill(c);
    (RestartAndCheck(s, r, "step " + std::to_string(stop)) == Outcome::Finished ? finished : original)++;
  }
  // Kills before the rename leave the original; after it, the finished file.
  EXPECT_GT(original, 0);
  EXPECT_GT(finished, 0);
}

TEST(InterruptedId3v2Write, KilledAfterDelaysSpreadOverTheRun) {
  const Reference r = MakeReference();
  constexpr int kPoints = 12;
  for (int i = 0; i < kPoints; ++i) {
    Scene s;
    WriteFile(s.track, r.original);
    const auto delay = r.runTime * i / (kPoints - 1);
    const Child c = Start(s, -1);
    std::this_thread::sleep_for(delay);
    Kill(c);
    RestartAndCheck(
        s, r,
        "killed after " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) + " us");
  }
}

}  // namespace
}  // namespace quillmar::testing
