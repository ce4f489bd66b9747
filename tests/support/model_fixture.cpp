/*
 * Surrounds a main window model with temporary folders and points XDG_STATE_HOME at one of them
 * until the fixture ends. The environment and the copied settings files must be in place before
 * Recreate builds the model.
 */
#include "support/model_fixture.h"

#include <cstdlib>

#include "platform/utf8.h"

namespace quillmar::testing {

ModelFixture::ModelFixture() {
  if (const char* old = std::getenv("XDG_STATE_HOME")) oldState_ = old;
  ::setenv("XDG_STATE_HOME", stateDir_.path().c_str(), 1);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(QUILLMAR_DATA_DIR, ec))
    if (e.path().extension() == ".txt") std::filesystem::copy_file(e.path(), programDir_.path() / e.path().filename());
  Recreate();
}

ModelFixture::~ModelFixture() {
  // The model goes first, while the variable still names the temporary folder.
  model_.reset();
  if (oldState_) ::setenv("XDG_STATE_HOME", oldState_->c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
}

void ModelFixture::Recreate() {
  // Without this the new model would be built while the old one still exists.
  model_.reset();
  model_ = std::make_unique<app::MainWindowModel>(app::Services{prompts_, files_, codec_}, programDir_.path(),
                                                  platform::FromPath(workDir_.path()), userSettingsFolder_);
}

std::u32string ModelFixture::AddFile(const std::string& name, const std::string& bytes) {
  WriteFile(workDir_.path() / name, bytes);
  return platform::FromPath(workDir_.path() / name);
}

}  // namespace quillmar::testing
