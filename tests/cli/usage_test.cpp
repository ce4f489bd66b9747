/*
 * Checks the exit status and texts the command-line program gives for help, for faulty arguments
 * and for a missing file. The first two tests go through the fixture's Run, which hands back
 * status, output and error text apart; the last starts the program named by QUILLMAR_CLI_PROGRAM
 * in a shell and reads its output through a pipe.
 */
#include <sys/wait.h>

#include <cstdio>

#include "cli_fixture.h"

namespace quillmar::testing {
namespace {

class UsageTest : public CliTest {};

TEST_F(UsageTest, EveryCommandHasHelp) {
  for (const char* command : {"show", "set", "rename", "move", "convert", "import"}) {
    const CliRun r = Run({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_EQ(r.err, "");
    // The leading newline makes the usage text start a line of its own, below at least one earlier
    // line end.
    EXPECT_NE(r.out.find(std::string("\nUsage: quillmar-cli ") + command + " [OPTIONS]"), std::string::npos) << r.out;
  }
  const CliRun r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* command : {"show", "set", "rename", "move", "convert", "import"})
    EXPECT_NE(r.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
}

TEST_F(UsageTest, UsageErrorsEndWith64) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "quillmar-cli: A subcommand is required\nRun with --help for more information.\n"},
           {{"shwo", "a.mp3"}, "quillmar-cli: A subcommand is required\nRun with --help for more information.\n"},
           {{"show", "--jsn", "a.mp3"},
            "quillmar-cli: The following argument was not expected: --jsn\nRun with --help for more information.\n"},
           {{"move", "a.mp3"}, "quillmar-cli: --to is required\nRun with --help for more information.\n"},
           {{"show", "--from-file", "nolist.txt"},
            "quillmar-cli show: cannot read the list nolist.txt; no file was changed.\n"}}) {
    const CliRun r = Run(c.args);
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(UsageTest, TheInstalledProgramAnswersVersionAndStatus) {
  auto run = [](const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    const int status = ::pclose(p);
    // pclose waits for the program and gives a wait status, from which WEXITSTATUS takes the exit
    // code. It closes the pipe, so the loop has to read to the end first.
    return std::make_pair(WEXITSTATUS(status), out);
  };
  const std::string program = QUILLMAR_CLI_PROGRAM;
  auto [status, out] = run(program + " --version");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.rfind("quillmar-cli ", 0), 0u) << out;
  Track("a.mp3", Block("Title"));
  // No track is made for gone.mp3: the missing file turns the status to 1, yet the title of a.mp3
  // must still be printed.
  std::tie(status, out) = run(program + " show --json " + Path("a.mp3") + " " + Path("gone.mp3") + " 2>/dev/null");
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("\"text\":\"Title\""), std::string::npos) << out;
  EXPECT_EQ(run(program + " show --no-such-option 2>/dev/null").first, 64);
}

}  // namespace
}  // namespace quillmar::testing
