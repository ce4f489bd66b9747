/*
 * Runs the command line inside the test process over temporary folders, so a test can check the
 * exit status, both output streams and the files left on disk. The constructor fills the program
 * folder and redirects XDG_STATE_HOME, and the destructor puts the variable back. Each Run gets
 * fresh streams and a new Context, while the folders keep their files between runs.
 */
#include "cli_fixture.h"

#include <cstdlib>
#include <sstream>

#include "cli/cli.h"
#include "platform/utf8.h"
#include "support/shipped_data.h"

namespace quillmar::testing {

CliTest::CliTest() {
  // Copied before setenv, which may invalidate getenv's pointer; an unset variable stays nullopt,
  // so the destructor removes it instead of setting it empty.
  if (const char* old = std::getenv("XDG_STATE_HOME")) oldState_ = old;
  ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
  for (const char* name : {"genrestr.txt", "genrenum.txt"})
    std::filesystem::copy_file(ShippedDataFolder() / name, program_.path() / name);
}

CliTest::~CliTest() {
  if (oldState_) ::setenv("XDG_STATE_HOME", oldState_->c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
}

CliRun CliTest::Run(std::vector<std::string> args, const std::string& in) {
  args.insert(args.begin(), "quillmar-cli");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::istringstream input(in);
  std::ostringstream out, err;
  cli::Context ctx(files_, codec_, program_.path(), input, out, err, user_.path());
  // The current folder belongs to the whole process, so it is put back after the run.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(work_.path());
  CliRun r;
  r.status = cli::Run(static_cast<int>(args.size()), argv.data(), ctx);
  std::filesystem::current_path(cwd);
  r.out = out.str();
  r.err = err.str();
  return r;
}

std::string CliTest::Track(const std::string& name, const std::string& block) {
  WriteFile(work_.path() / name, Mp3(kBody, block));
  return Path(name);
}

std::string CliTest::Cp932(const std::string& utf8) const { return codec_.Encode(platform::FromUtf8(utf8)); }

}  // namespace quillmar::testing
