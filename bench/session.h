// A main window model on the shipped settings, for the benchmarks that drive
// a working session.
#pragma once

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window/main_window_model.h"
#include "bench_support.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/utf8.h"

namespace quillmar::bench {

/// The model after its start-up, on the real file services.
struct Session {
  NoPrompts prompts;
  platform::PosixFiles files;
  platform::Cp932Codec codec;
  std::unique_ptr<app::MainWindowModel> model;
  // The undo history of the benchmark's own, never the user's.
  ScratchDir state;
  Session() {
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    model = std::make_unique<app::MainWindowModel>(app::Services{prompts, files, codec}, ProgramFolder());
    model->Startup({});
  }
};

/// `count` list entries naming the fixture tracks 0 to `distinct` - 1 over
/// and over.
inline std::vector<std::u32string> TrackPaths(const std::filesystem::path& folder, int count, int distinct) {
  std::vector<std::u32string> paths;
  for (int i = 0; i < count; ++i) paths.push_back(platform::FromPath(TrackPath(folder, i % distinct)));
  return paths;
}

/// Selects each of the first `count` entries in turn, every pass: the load
/// of the selected track, as a user walking down the list.
inline void SelectEachEntry(benchmark::State& state, app::MainWindowModel& model, int count) {
  for (auto _ : state)
    for (int i = 0; i < count; ++i) model.List1.SetListIndex(i);
}

}  // namespace quillmar::bench
