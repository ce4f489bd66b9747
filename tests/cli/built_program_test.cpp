// The built quillmar-cli run as a user runs it: two at once on one track,
// and command lines that try to talk it into the wrong files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "cli_fixture.h"

extern char** environ;

namespace quillmar::testing {
namespace {

namespace fs = std::filesystem;

/// A started quillmar-cli, its standard input from `input` and its error
/// output into `errFile`.
pid_t Start(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& input, const fs::path& errFile) {
  std::vector<std::string> all{QUILLMAR_CLI_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class BuiltProgramTest : public CliTest {
 protected:
  /// One run to its end: exit status and error output.
  std::pair<int, std::string> RunProgram(const std::vector<std::string>& args, const fs::path& input = "/dev/null") {
    const fs::path err = scratch_.path() / "err";
    const pid_t pid = Start(args, work(), input, err);
    if (pid < 0) return {-1, "cannot start"};
    const int status = Wait(pid);
    return {status, ReadFile(err)};
  }
  TempDir scratch_;
};

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST_F(BuiltProgramTest, TwoMoversThatReplaceAcrossFileSystemsNeverLoseTheTrack) {
  OtherFileSystemDir other(work());
  if (other.path().empty()) GTEST_SKIP() << "no second file system";
  const fs::path dest = other.path() / "dest";
  fs::create_directory(dest);
  // Large enough that the two copies overlap.
  const std::string track = Mp3(96u << 20, Block("Track"));
  const std::string kStays = "the file stays where it is.\n";
  for (int round = 0; round < 20; ++round) {
    const std::string where = "round " + std::to_string(round);
    WriteFile(work() / "a.mp3", track);
    WriteFile(dest / "a.mp3", "older");
    const fs::path err1 = scratch_.path() / "err1", err2 = scratch_.path() / "err2";
    const std::vector<std::string> args{"move", "--replace", "--to", dest.string(), "--", "a.mp3"};
    const pid_t one = Start(args, work(), "/dev/null", err1);
    const pid_t two = Start(args, work(), "/dev/null", err2);
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    const int s1 = Wait(one), s2 = Wait(two);
    const std::string e1 = ReadFile(err1), e2 = ReadFile(err2);
    // One moved it; the other moved it or says it could not.
    EXPECT_TRUE((s1 == 0 && e1.empty()) || (s2 == 0 && e2.empty())) << where << ": " << e1 << e2;
    for (const auto& [status, text] : {std::pair{s1, e1}, std::pair{s2, e2}}) {
      EXPECT_TRUE(status == 0 || status == 1) << where << ": exit " << status;
      if (status == 1) {
        EXPECT_TRUE(text.ends_with(kStays)) << where << ": " << text;
      }
    }
    ASSERT_EQ(ReadFile(dest / "a.mp3"), track) << where << ": the destination is not the track";
    EXPECT_FALSE(fs::exists(work() / "a.mp3")) << where;
    EXPECT_EQ(Names(dest), std::set<std::string>{"a.mp3"}) << where;
    EXPECT_TRUE(Names(work()).empty()) << where;
  }
}

}  // namespace
}  // namespace quillmar::testing
