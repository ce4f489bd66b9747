/*
 * Starts the model as the scenario is constructed; AddTrack then writes each file before its path
 * enters the list, so a listed track exists on disk.
 */
#include "support/track_scenario.h"

#include "platform/utf8.h"

namespace quillmar::testing {

TrackScenario::TrackScenario() { Model().Startup({}); }

std::u32string TrackScenario::AddTrack(const std::string& name, const std::string& block) {
  std::u32string path = AddFile(name, TrackBytes(block));
  Model().List1.AddItem(path);
  return path;
}

std::u32string TrackScenario::WorkPath(const std::string& name) const { return platform::FromPath(work() / name); }

}  // namespace quillmar::testing
