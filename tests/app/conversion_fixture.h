#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"
#include "support/shipped_data.h"

namespace quillmar::testing {

/// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// The real file system with a hook before every move and join: it may
/// return an error (the step fails) or throw (the program stops there).
class HookedFiles : public RecordingFiles {
 public:
  enum class Op { Move, Replace, Copy };
  std::function<std::error_code(Op, const std::filesystem::path& from, const std::filesystem::path& to)> hook;

  std::error_code MoveFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) override {
    if (hook)
      if (auto ec = hook(Op::Move, from, to)) return ec;
    return PosixFiles::MoveFile(from, to, replace);
  }
  /// Replace: the hook runs just before the rename (its error is not used).
  std::error_code ReplaceFile(const std::filesystem::path& target, const platform::FileIdentity& expected,
                              const platform::ReplaceWriter& write, const platform::ReplaceOptions& options) override {
    platform::ReplaceOptions hooked = options;
    if (hook) hooked.beforeRename = [&] { hook(Op::Replace, target, target); };
    return PosixFiles::ReplaceFile(target, expected, write, hooked);
  }
  std::error_code CopyRange(int srcFd, std::uint64_t srcOffset, std::uint64_t length, int dstFd,
                            std::uint64_t dstOffset) override {
    if (hook)
      if (auto ec = hook(Op::Copy, {}, {})) return ec;
    return PosixFiles::CopyRange(srcFd, srcOffset, length, dstFd, dstOffset);
  }
};

/// What a hook throws to stop a conversion where it stands, as a crash would.
struct Crash {};

/// A main window model on fresh program, work and per-user state folders
/// ($XDG_STATE_HOME points at the last), started up, with hooked files.
class ConversionFixture : public ::testing::Test {
 protected:
  ConversionFixture() : env_("XDG_STATE_HOME", stateHome_.path().string()) {
    for (const auto& e : std::filesystem::directory_iterator(ShippedDataFolder()))
      if (e.path().extension() == ".txt") std::filesystem::copy_file(e.path(), program_.path() / e.path().filename());
    Recreate();
    model_->Startup({});
  }
  ~ConversionFixture() override { model_.reset(); }

  /// The window closed (its history written out), none started yet.
  void Close() { model_.reset(); }
  void Recreate() {
    model_.reset();
    model_ = std::make_unique<app::MainWindowModel>(app::Services{prompts_, files_, codec_}, program_.path(),
                                                    platform::FromPath(work_.path()));
  }

  app::MainWindowModel& m() { return *model_; }
  FakePrompts& prompts() { return prompts_; }
  HookedFiles& files() { return files_; }
  const platform::Cp932Codec& codec() const { return codec_; }
  const std::filesystem::path& program() const { return program_.path(); }
  const std::filesystem::path& work() const { return work_.path(); }
  std::filesystem::path userState() const { return stateHome_.path() / "quillmar"; }

  /// Writes a track into the work folder, adds it to the list and selects it.
  std::filesystem::path Select(const std::string& name, const std::string& bytes) {
    const auto path = work() / name;
    WriteFile(path, bytes);
    m().List1.AddItem(platform::FromPath(path));
    m().List1.SetListIndex(m().List1.ListCount() - 1);
    return path;
  }
  /// Adds an existing track anywhere to the list and selects it.
  void SelectPath(const std::filesystem::path& path) {
    m().List1.AddItem(platform::FromPath(path));
    m().List1.SetListIndex(m().List1.ListCount() - 1);
  }
  /// The six boxes the INFO chunks are made from.
  void SetTexts(std::u32string title, std::u32string artist = {}, std::u32string album = {},
                std::u32string comment = {}, std::u32string genre = {}, std::u32string year = {}) {
    m().Text2.SetText(std::move(title));
    m().Text3.SetText(std::move(artist));
    m().Text4.SetText(std::move(album));
    m().Text6.SetText(std::move(comment));
    m().Combo1.SetText(std::move(genre));
    m().Text5.SetText(std::move(year));
  }
  /// Names in `folder`, sorted.
  static std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  /// The program folder's names besides the shipped settings files and the
  /// lock of the window that holds it.
  std::vector<std::string> TempNames() const {
    std::vector<std::string> names;
    for (const auto& n : Names(program()))
      if (!n.ends_with(".txt") && n != "quillmar.lock") names.push_back(n);
    return names;
  }
  static platform::Message Critical(std::u32string text) {
    return {std::move(text), platform::Buttons::Ok, platform::Icon::Critical, U""};
  }
  static platform::Message Plain(std::u32string text) {
    return {std::move(text), platform::Buttons::Ok, platform::Icon::None, U""};
  }
  static std::u32string U(const std::filesystem::path& p) { return platform::FromPath(p); }

 private:
  TempDir program_, work_, stateHome_;
  ScopedEnv env_;
  FakePrompts prompts_;
  HookedFiles files_;
  platform::Cp932Codec codec_;
  std::unique_ptr<app::MainWindowModel> model_;
};

}  // namespace quillmar::testing
