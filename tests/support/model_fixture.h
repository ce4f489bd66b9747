#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"

namespace quillmar::testing {

/// A main window model on a fresh program folder (holding the shipped
/// settings files) and a fresh work folder, with scripted prompts and a sleep
/// that never blocks. Start-up is not run; call Model().Startup(...) when the
/// test needs it.
class ModelFixture {
 public:
  ModelFixture();
  ~ModelFixture();

  app::MainWindowModel& Model() { return *model_; }
  FakePrompts& prompts() { return prompts_; }
  RecordingFiles& files() { return files_; }
  const platform::Cp932Codec& codec() const { return codec_; }
  const std::filesystem::path& programFolder() const { return programDir_.path(); }
  const std::filesystem::path& work() const { return workDir_.path(); }
  /// Where the undo history is ($XDG_STATE_HOME/quillmar).
  std::filesystem::path historyFolder() const { return stateDir_.path() / "quillmar"; }

  /// Writes `bytes` to work()/name and returns its path as list text.
  std::u32string AddFile(const std::string& name, const std::string& bytes);
  /// Makes the model anew (after changing the settings files, say).
  void Recreate();
  /// The per-user settings folder of the models made from now on; empty for none.
  void SetUserSettingsFolder(std::filesystem::path folder) { userSettingsFolder_ = std::move(folder); }

 private:
  TempDir programDir_;
  TempDir workDir_;
  // $XDG_STATE_HOME for the fixture's life: each test has an undo history of its own.
  TempDir stateDir_;
  std::optional<std::string> oldState_;
  std::filesystem::path userSettingsFolder_;
  FakePrompts prompts_;
  RecordingFiles files_;
  platform::Cp932Codec codec_;
  std::unique_ptr<app::MainWindowModel> model_;
};

}  // namespace quillmar::testing
