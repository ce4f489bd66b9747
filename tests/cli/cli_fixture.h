#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/posix/cp932_codec.h"
#include "support/files_fixture.h"

namespace quillmar::testing {

/// What one run of the command line gave.
struct CliRun {
  int status = -1;
  std::string out, err;
};

/// A program folder holding the shipped settings files, a work folder for
/// the tracks, and the command line run in process.
class CliTest : public ::testing::Test {
 public:
  static constexpr std::size_t kBody = 300;

 protected:
  CliTest();
  ~CliTest() override;

  /// Runs quillmar-cli with `args` in the work folder, standard input `in`.
  CliRun Run(std::vector<std::string> args, const std::string& in = "");

  /// work()/name, written as kBody bytes of audio and `block`.
  std::string Track(const std::string& name, const std::string& block);
  std::string Path(const std::string& name) const { return (work_.path() / name).string(); }
  std::string Disk(const std::string& name) const { return ReadFile(work_.path() / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(work_.path() / name); }
  /// The code page 932 bytes of a UTF-8 text.
  std::string Cp932(const std::string& utf8) const;

  const std::filesystem::path& work() const { return work_.path(); }
  const std::filesystem::path& program() const { return program_.path(); }

  const std::filesystem::path& user() const { return user_.path(); }

  /// $XDG_STATE_HOME while the test runs: the undo history is the test's own.
  std::filesystem::path stateHome() const { return state_.path(); }

  TempDir state_;
  std::optional<std::string> oldState_;
  TempDir program_;
  TempDir user_;  // the user's settings folder, empty unless a test fills it
  TempDir work_;
  RecordingFiles files_;
  platform::Cp932Codec codec_;
};

}  // namespace quillmar::testing
