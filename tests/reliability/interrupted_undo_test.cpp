// Enters of the window and batches of the command line killed (SIGKILL) at
// chosen steps and at random instants, then the program started again: every
// step that was made is undone byte for byte, and a step that did not happen
// changes no file (undo asks nothing and says nothing).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "app/main_window/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"

namespace quillmar::testing {
namespace {

struct Scene {
  explicit Scene(int tracks) : env("XDG_STATE_HOME", state.path().string()) {
    CopyShippedSettings(program.path());
    for (int i = 0; i < tracks; ++i) {
      const std::string name = (i < 10 ? "0" : "") + std::to_string(i) + ".mp3";
      const std::string bytes = Mp3(300 + static_cast<std::size_t>(i), Block("Old " + std::to_string(i), "Artist"));
      WriteFile(work.path() / name, bytes);
      originals[name] = bytes;
      paths.push_back((work.path() / name).string());
    }
  }
  std::vector<std::string> EnterArgs(long stopAt) const {
    std::vector<std::string> args = {program.path().string(), std::to_string(stopAt)};
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
  }
  std::vector<std::string> SetArgs() const { return With({"set", "--title", "新しい題名"}); }
  /// Option 1: each file named after its title, "Old N.mp3".
  std::vector<std::string> RenameArgs() const { return With({"rename", "--option", "1"}); }
  std::vector<std::string> ConvertArgs() const { return With({"convert", "--to-riff"}); }
  std::vector<std::string> With(std::vector<std::string> args) const {
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
  }
  /// Every track back at its name with its bytes, nothing else in the folder.
  void ExpectAllBack(const std::string& where) const {
    std::set<std::string> names;
    for (const auto& [name, bytes] : originals) {
      names.insert(name);
      EXPECT_EQ(Slurp(work.path() / name), bytes) << where << ": " << name;
    }
    EXPECT_EQ(NamesIn(work.path()), names) << where;
  }
  TempDir work;
  TempDir state;
  TempDir program;
  EnvVar env;
  std::map<std::string, std::string> originals;
  std::vector<std::string> paths;
};

/// The window started again: Undo Enter pressed until there is nothing left.
/// Returns how many steps it undid.
int RestartAndUndoAll(const Scene& s, const std::string& where) {
  FakePrompts prompts;
  RecordingFiles files;
  platform::Cp932Codec codec;
  app::MainWindowModel model({prompts, files, codec}, s.program.path(), platform::FromPath(s.work.path()));
  model.Startup({});
  int undone = 0;
  while (model.UndoEnterItem.Enabled() && undone < 1000) {
    model.UndoEnter();
    ++undone;
  }
  EXPECT_TRUE(prompts.Finished()) << where;
  return undone;
}

TEST(InterruptedUndo, EntersKilledAtEachStepAroundTheRenameAreUndoneAfterARestart) {
  long steps = 0;
  {
    Scene s(3);
    const ChildRun r = RunToEnd(QUILLMAR_ENTER_CHILD, s.EnterArgs(-1));
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
    steps = std::stol(r.out);
    ASSERT_EQ(steps, 6);
    EXPECT_EQ(RestartAndUndoAll(s, "finished run"), 3);
    s.ExpectAllBack("finished run");
  }
  for (long stop = 1; stop <= steps; ++stop) {
    const std::string where = "step " + std::to_string(stop);
    Scene s(3);
    const Child c = StartChild(QUILLMAR_ENTER_CHILD, s.EnterArgs(stop));
    const int status = WaitStopped(c);
    ASSERT_TRUE(WIFSTOPPED(status)) << where << ": status " << status;
    Kill(c);
    // Killed after its tag was written and before or after its rename: the
    // Enter under way is undone too.
    EXPECT_EQ(RestartAndUndoAll(s, where), (stop + 1) / 2) << where;
    s.ExpectAllBack(where);
  }
}

TEST(InterruptedUndo, EntersKilledAtRandomInstantsAreUndoneAfterARestart) {
  Scene reference(60);
  const ChildRun r = RunToEnd(QUILLMAR_ENTER_CHILD, reference.EnterArgs(-1));
  ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
  // The instants fall within the Enters, past the start-up.
  Scene one(1);
  const auto startup = RunToEnd(QUILLMAR_ENTER_CHILD, one.EnterArgs(-1)).time;
  std::mt19937 random(28);
  // On a busy machine the start-up alone may have taken longer than the whole run did.
  const long long from = std::chrono::duration_cast<std::chrono::microseconds>(startup).count();
  std::uniform_int_distribution<long long> instant(
      from, std::max(from, static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(r.time).count())));
  int undone = 0;
  for (int i = 0; i < 12; ++i) {
    Scene s(60);
    const auto delay = std::chrono::microseconds(instant(random));
    const std::string where = "killed after " + std::to_string(delay.count()) + " us";
    const Child c = StartChild(QUILLMAR_ENTER_CHILD, s.EnterArgs(-1));
    std::this_thread::sleep_for(delay);
    Kill(c);
    undone += RestartAndUndoAll(s, where);
    s.ExpectAllBack(where);
  }
  EXPECT_GT(undone, 0);
}

/// A command-line batch over 500 files, killed at random instants past its
/// start-up; `quillmar-cli undo` then puts every file back. With `ownFolder`
/// the program runs from a folder of its own: a conversion holds the program
/// folder, which other tests' conversions need meanwhile.
void KillBatchAndUndo(std::vector<std::string> (Scene::*args)() const, unsigned seed, bool ownFolder = false) {
  TempDir own;
  std::string program = QUILLMAR_CLI_PROGRAM;
  if (ownFolder) {
    CopyShippedSettings(own.path());
    const auto copy = own.path() / "quillmar-cli";
    std::filesystem::copy_file(program, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    program = copy.string();
  }
  const char* cli = program.c_str();
  Scene reference(500);
  const ChildRun r = RunToEnd(cli, (reference.*args)());
  ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
  // The run changed every file (a rename leaves nothing at the old names).
  for (const auto& [name, bytes] : reference.originals) ASSERT_NE(Slurp(reference.work.path() / name), bytes) << name;
  ASSERT_TRUE(WIFEXITED(RunToEnd(cli, {"undo"}).status));
  reference.ExpectAllBack("finished run");

  Scene one(1);
  const auto startup = RunToEnd(cli, (one.*args)()).time;
  std::mt19937 random(seed);
  // On a busy machine the start-up alone may have taken longer than the whole run did.
  const long long from = std::chrono::duration_cast<std::chrono::microseconds>(startup).count();
  std::uniform_int_distribution<long long> instant(
      from, std::max(from, static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(r.time).count())));
  int undoneRuns = 0;
  for (int i = 0; i < 12; ++i) {
    Scene s(500);
    const auto delay = std::chrono::microseconds(instant(random));
    const std::string where = "killed after " + std::to_string(delay.count()) + " us";
    const Child c = StartChild(cli, (s.*args)());
    std::this_thread::sleep_for(delay);
    Kill(c);
    const ChildRun undo = RunToEnd(cli, {"undo"});
    if (undo.out.starts_with("put back ")) ++undoneRuns;
    ASSERT_TRUE(WIFEXITED(undo.status)) << where;
    s.ExpectAllBack(where);
  }
  EXPECT_GT(undoneRuns, 0);
}

TEST(InterruptedUndo, ACommandLineBatchKilledAtRandomInstantsIsUndoneWhole) { KillBatchAndUndo(&Scene::SetArgs, 2828); }

TEST(InterruptedUndo, ACommandLineRenameBatchKilledAtRandomInstantsIsUndoneWhole) {
  KillBatchAndUndo(&Scene::RenameArgs, 2829);
}

TEST(InterruptedUndo, ACommandLineConvertBatchKilledAtRandomInstantsIsUndoneWhole) {
  KillBatchAndUndo(&Scene::ConvertArgs, 2830, true);
}

}  // namespace
}  // namespace quillmar::testing
