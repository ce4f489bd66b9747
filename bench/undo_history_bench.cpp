// What the undo history costs: the records of 2,000 Enters beside the 2,000
// Enters themselves (which make them), and the records of a 10,000-file
// quillmar-cli set beside that run, each with the sync its program makes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cli/cli.h"
#include "platform/posix/cp932_table_codec.h"
#include "platform/posix/posix_files.h"
#include "state/undo_history.h"

namespace {

using quillmar::bench::ScratchDir;
namespace state = quillmar::state;

/// A step as an Enter or a file of a batch records it: the fixture's blank
/// tag given `title`, as the runs beside these give it.
state::UndoStep StepFor(const std::filesystem::path& file, state::StepOrigin origin, const std::string& title) {
  state::UndoStep s;
  s.origin = origin;
  s.command = origin == state::StepOrigin::Cli ? "set" : "";
  s.before = file;
  s.identityBefore = {2049, 1234567, 4096 + 128, 1700000000123456789};
  s.blockBefore = "TAG" + std::string(124, ' ') + '\x0D';
  s.blockAfter = s.blockBefore;
  s.blockAfter.replace(3, title.size(), title);
  s.number = "01";
  return s;
}

void BM_UndoRecord2000(benchmark::State& state) {
  ScratchDir dir;
  state::UndoHistory history(dir.path() / "state");
  // The window holds its tracks' paths and the texts of its boxes already.
  std::vector<state::UndoStep> steps;
  std::vector<std::string> renamed;
  for (int i = 0; i < 2000; ++i) {
    steps.push_back(StepFor(quillmar::bench::TrackPath(dir.path(), i), state::StepOrigin::Window,
                            "A" + std::to_string(i % 10) + std::to_string(i)));
    renamed.push_back(dir.path() / ("(T01)x" + std::to_string(i) + ".mp3"));
  }
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i) {
      state::UndoStep s = steps[static_cast<std::size_t>(i)];
      // The rename the boxes name goes with the step; its done record with the next.
      s.targets.push_back(renamed[static_cast<std::size_t>(i)]);
      (void)history.Begin(s);
      s.after = renamed[static_cast<std::size_t>(i)];
      s.identity = s.identityBefore;
      s.done = true;
      history.Done(s);
    }
    // The window syncs every few seconds: no more often than once in 2,000 Enters.
    (void)history.Sync();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_UndoRecord2000)->Unit(benchmark::kMillisecond)->Iterations(4);

constexpr int kBatch = 10000;

void BM_CliRecord10000(benchmark::State& state) {
  ScratchDir dir;
  state::UndoHistory history(dir.path() / "state");
  std::vector<state::UndoStep> steps;
  for (int i = 0; i < kBatch; ++i)
    steps.push_back(StepFor(quillmar::bench::TrackPath(dir.path(), i), state::StepOrigin::Cli, "A"));
  for (auto _ : state) {
    // As quillmar-cli set records them: 64 steps a write before their files
    // are written, each done record held back to the next write.
    for (int start = 0; start < kBatch; start += 64) {
      std::vector<state::UndoStep*> group;
      for (int i = start; i < std::min(kBatch, start + 64); ++i) {
        steps[static_cast<std::size_t>(i)].id = 0;
        steps[static_cast<std::size_t>(i)].done = false;
        group.push_back(&steps[static_cast<std::size_t>(i)]);
      }
      (void)history.Begin(group);
      for (state::UndoStep* s : group) {
        s->after = s->before;
        s->identity = s->identityBefore;
        s->done = true;
        history.Done(*s);
      }
    }
    (void)history.Sync();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CliRecord10000)->Unit(benchmark::kMillisecond)->Iterations(3);

/// quillmar-cli set --title over 10,000 files, in process, its undo history included.
void BM_CliSetTitle10000(benchmark::State& state) {
  ScratchDir dir;
  quillmar::bench::MakeTracks(dir.path(), kBatch);
  const std::string stateHome = (dir.path() / "state").string();
  ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
  quillmar::platform::PosixFiles files;
  quillmar::platform::Cp932TableCodec codec;
  std::vector<std::string> args = {"quillmar-cli", "set", "--title", "A"};
  for (int i = 0; i < kBatch; ++i) args.push_back(quillmar::bench::TrackPath(dir.path(), i).string());
  int pass = 0;
  for (auto _ : state) {
    args[3] = (pass++ % 2) ? "B" : "A";
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::istringstream in;
    std::ostringstream out, err;
    quillmar::cli::Context ctx(files, codec, quillmar::bench::ProgramFolder(), in, out, err);
    benchmark::DoNotOptimize(quillmar::cli::Run(static_cast<int>(argv.size()), argv.data(), ctx));
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CliSetTitle10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
