// The RIFF conversion of a large track beside a plain synced copy of the same
// bytes at the same unaligned offset: the new file's copy of the audio is
// the one pass over it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <variant>

#include "bench_support.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/utf8.h"
#include "riff/assemble.h"
#include "riff/plan.h"

namespace {

namespace platform = quillmar::platform;
namespace riff = quillmar::riff;
namespace state = quillmar::state;
using quillmar::bench::ScratchDir;

// `64u << 20` is 67,108,864 bytes. Both benchmarks take their size from here, so their rates
// compare directly.
constexpr std::size_t kTrackBytes = 64u << 20;

void MakeTrack(const std::filesystem::path& path) { quillmar::bench::MakeLargeTrack(path, kTrackBytes); }

void BM_ConvertToRiff64MiB(benchmark::State& state) {
  ScratchDir dir;
  const auto program = dir.path() / "program";
  std::filesystem::create_directory(program);
  const auto track = dir.path() / "track.mp3";
  platform::PosixFiles files;
  const state::StateFolder stateFolder(program);
  platform::Cp932Codec codec;
  const riff::InfoTexts texts{U"Title", U"Artist", U"Album", U"Comment", U"Rock", U"2001"};
  // 3 + 124 + 1 = 128 bytes, the size of an ID3v1 tag; a change to the padding has to keep that
  // sum.
  const std::string block = "TAG" + std::string(124, ' ') + '\x11';
  for (auto _ : state) {
    // The track is written afresh with the clock stopped, so no pass depends on what the one
    // before left at this path.
    state.PauseTiming();
    MakeTrack(track);
    state.ResumeTiming();
    std::error_code ec;
    const platform::LoadedFile loaded{platform::PathIdentity(track, ec), false};
    auto plan = riff::PlanConversion(codec, platform::FromPath(track), loaded, stateFolder, texts);
    // Any other alternative of the variant means there is no plan; aborting keeps a refused
    // conversion from being reported as a fast one.
    if (!std::holds_alternative<riff::ConversionPlan>(plan)) std::abort();
    const auto outcome = riff::AssembleRiffFile(files, stateFolder, std::get<riff::ConversionPlan>(plan), block,
                                                &platform::CloseOffThread);
    if (!outcome.converted) std::abort();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTrackBytes));
}
// Wall-clock time, because waiting for a sync uses hardly any CPU time and a CPU-based rate would
// come out too high.
BENCHMARK(BM_ConvertToRiff64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_CopyBaseline64MiB(benchmark::State& state) {
  ScratchDir dir;
  const auto track = dir.path() / "track.mp3";
  const auto copy = dir.path() / "copy.bin";
  for (auto _ : state) {
    state.PauseTiming();
    MakeTrack(track);
    // `O_EXCL` below makes the open fail if the last pass's copy is still there; removing it here
    // keeps the deletion out of the timing.
    std::filesystem::remove(copy);
    state.ResumeTiming();
    const int in = ::open(track.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // The 20 bytes stand in for a header: they move the output position, so the copy starts at
    // offset 20 instead of 0.
    if (in < 0 || out < 0 || ::write(out, "01234567890123456789", 20) != 20) std::abort();
    if (platform::CopyFd(in, out) || ::fsync(out) != 0) std::abort();
    ::close(out);
    ::close(in);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTrackBytes));
}
BENCHMARK(BM_CopyBaseline64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace
