// The hot paths of a working session, each beside the floor of system calls
// or library work that any implementation must pay, on the same fixture.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/form1/main_window_model.h"
#include "bench_support.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/utf8.h"
#include "session.h"

namespace {

using quillmar::bench::ScratchDir;
using quillmar::bench::SelectEachEntry;
using quillmar::bench::Session;
namespace platform = quillmar::platform;

constexpr int kTracks = 2000;

std::vector<std::u32string> TrackPaths(const std::filesystem::path& folder, int count) {
  return quillmar::bench::TrackPaths(folder, count, kTracks);
}

void ReadEnds(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  char sig[4], block[128];
  benchmark::DoNotOptimize(::pread(fd, sig, 4, 0));
  benchmark::DoNotOptimize(::pread(fd, block, 128, st.st_size - 128));
}

void BM_ApplyTrack2000(benchmark::State& state) {
  ScratchDir dir;
  quillmar::bench::MakeTracks(dir.path(), kTracks);
  Session s;
  auto& m = *s.model;
  m.Check1.SetValue(1);  // "4) number+title.mp3"
  m.List1.AddItems(TrackPaths(dir.path(), kTracks));
  m.List1.SetListIndex(0);
  int pass = 0;
  for (auto _ : state) {
    const std::u32string prefix = (pass++ % 2) ? U"B" : U"A";
    for (int i = 0; i < kTracks; ++i) {
      m.Text2.SetText(prefix + std::u32string(1, U'0' + i % 10) + platform::FromUtf8(std::to_string(i)));
      m.KeyDown("Text2", quillmar::app::keys::Enter, 0);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_ApplyTrack2000)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SyscallFloor2000(benchmark::State& state) {
  ScratchDir dir;
  quillmar::bench::MakeTracks(dir.path(), kTracks);
  std::vector<std::string> a, b;
  for (int i = 0; i < kTracks; ++i) {
    char n1[32], n2[32];
    std::snprintf(n1, sizeof n1, "%04d.mp3", i);
    std::snprintf(n2, sizeof n2, "(T%02d)x%04d.mp3", i + 1, i);
    a.push_back((dir.path() / n1).string());
    b.push_back((dir.path() / n2).string());
  }
  char block[128] = {'T', 'A', 'G'};
  int pass = 0;
  for (auto _ : state) {
    const auto& from = (pass % 2) ? b : a;
    const auto& to = (pass % 2) ? a : b;
    ++pass;
    for (int i = 0; i < kTracks; ++i) {
      int fd = ::open(from[i].c_str(), O_RDWR);
      struct stat st {};
      ::fstat(fd, &st);
      char sig[4], old[128];
      benchmark::DoNotOptimize(::pread(fd, sig, 4, 0));
      benchmark::DoNotOptimize(::pread(fd, old, 128, st.st_size - 128));
      benchmark::DoNotOptimize(::pwrite(fd, block, 128, st.st_size - 128));
      ::close(fd);
      struct stat nst {};
      benchmark::DoNotOptimize(::stat(to[i].c_str(), &nst));
      ::rename(from[i].c_str(), to[i].c_str());
      const int next = (i + 1) % kTracks;
      int nfd = ::open(next == 0 ? to[0].c_str() : from[next].c_str(), O_RDONLY);
      ReadEnds(nfd);
      ::close(nfd);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_SyscallFloor2000)->Unit(benchmark::kMillisecond)->Iterations(4);

struct ReadFixture {
  ScratchDir dir;
  std::vector<std::u32string> paths;
  ReadFixture() {
    quillmar::bench::MakeTracks(dir.path(), kTracks);
    paths = TrackPaths(dir.path(), kTracks);
  }
};

ReadFixture& Reads() {
  static ReadFixture f;
  return f;
}

void BM_LoadSelectedTrack2000(benchmark::State& state) {
  Session s;
  s.model->List1.AddItems(Reads().paths);
  SelectEachEntry(state, *s.model, kTracks);
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_LoadSelectedTrack2000)->Unit(benchmark::kMillisecond);

void BM_ReadFloor2000(benchmark::State& state) {
  std::vector<std::string> names;
  for (const auto& p : Reads().paths) names.push_back(platform::ToUtf8(p));
  for (auto _ : state)
    for (const auto& n : names) {
      int fd = ::open(n.c_str(), O_RDONLY);
      ReadEnds(fd);
      ::close(fd);
    }
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_ReadFloor2000)->Unit(benchmark::kMillisecond);

void BM_DropPaths100k(benchmark::State& state) {
  Session s;
  const auto paths = TrackPaths(Reads().dir.path(), 100000);
  for (auto _ : state) {
    state.PauseTiming();
    s.model->ClickListClear();
    state.ResumeTiming();
    s.model->Drop(paths);
  }
}
BENCHMARK(BM_DropPaths100k)->Unit(benchmark::kMillisecond);

void BM_DropFloor100k(benchmark::State& state) {
  const auto paths = TrackPaths(Reads().dir.path(), 100000);
  for (auto _ : state) {
    std::vector<std::u32string> list;
    list.insert(list.end(), paths.begin(), paths.end());
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_DropFloor100k)->Unit(benchmark::kMillisecond);

struct FolderFixture {
  ScratchDir dir;
  FolderFixture() {
    std::string data(200, 'x');
    for (int i = 0; i < 10000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Track %05d.mp3", (i * 7919) % 10000);
      int fd = ::open((dir.path() / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      benchmark::DoNotOptimize(::write(fd, data.data(), data.size()));
      ::close(fd);
    }
  }
};

FolderFixture& Folder() {
  static FolderFixture f;
  return f;
}

void BM_AddFolder10k(benchmark::State& state) {
  Session s;
  s.prompts.folder = platform::FromPath(Folder().dir.path());
  for (auto _ : state) {
    state.PauseTiming();
    s.model->ClickListClear();
    state.ResumeTiming();
    s.model->ClickAddFolder();
  }
}
BENCHMARK(BM_AddFolder10k)->Unit(benchmark::kMillisecond);

void BM_ListFolderFloor10k(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Folder().dir.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_ListFolderFloor10k)->Unit(benchmark::kMillisecond);

}  // namespace
