#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/model_fixture.h"

namespace quillmar::testing {

/// A started main window model whose list holds tracks in the work folder.
class TrackScenario : public ::testing::Test, public ModelFixture {
 public:
  static constexpr std::size_t kBody = 300;

 protected:
  TrackScenario();

  /// Writes work()/name as kBody bytes of audio followed by `block` and
  /// appends it to the list; returns its path as list text.
  std::u32string AddTrack(const std::string& name, const std::string& block);
  /// The bytes a track of kBody bytes of audio and `block` holds.
  static std::string TrackBytes(const std::string& block) { return Mp3(kBody, block); }
  void Select(int index) { Model().List1.SetListIndex(index); }
  /// Enter in the title box.
  void Enter() { Model().KeyDown("Text2", app::keys::Enter, 0); }
  std::string Disk(const std::string& name) const { return ReadFile(work() / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(work() / name); }
  /// work()/name as list text.
  std::u32string WorkPath(const std::string& name) const;
};

}  // namespace quillmar::testing
