// The hot paths of a working session, each beside the floor of system calls
// or library work that any implementation must pay, on the same fixture.
#include <benchmark/benchmark.h>
#include <dirent.h>  // DT_REG
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/main_window/main_window_model.h"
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

// The naive floors' read: the first bytes and the last 128, nothing checked.
void ReadEnds(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  char sig[4], block[128];
  benchmark::DoNotOptimize(::pread(fd, sig, 4, 0));
  benchmark::DoNotOptimize(::pread(fd, block, 128, st.st_size - 128));
}

// What a careful select must read at least: the length (and the identity the
// Enter checks later) from one fstat, the ten bytes of an ID3v2 header and,
// when they begin with "ID3", the tag they announce, then the last 128 bytes.
struct Selected {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  char block[128];
};

bool ReadTrack(int fd, Selected& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 128) return false;
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.size = st.st_size;
  unsigned char head[10];
  if (::pread(fd, head, sizeof head, 0) != sizeof head) return false;
  if (std::memcmp(head, "ID3", 3) == 0) {
    const std::size_t body = (std::size_t{head[6]} << 21) | (head[7] << 14) | (head[8] << 7) | head[9];
    std::string tag(body, '\0');
    benchmark::DoNotOptimize(::pread(fd, tag.data(), body, sizeof head));
  }
  return ::pread(fd, out.block, sizeof out.block, st.st_size - 128) == 128;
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

/// The tracks' names before and after an Enter under option 4: the floors
/// rename them one way and back on the next pass.
std::pair<std::vector<std::string>, std::vector<std::string>> EnterNames(const std::filesystem::path& folder) {
  std::vector<std::string> a, b;
  for (int i = 0; i < kTracks; ++i) {
    char n1[32], n2[32];
    std::snprintf(n1, sizeof n1, "%04d.mp3", i);
    std::snprintf(n2, sizeof n2, "(T%02d)x%04d.mp3", i + 1, i);
    a.push_back((folder / n1).string());
    b.push_back((folder / n2).string());
  }
  return {a, b};
}

void BM_SyscallFloor2000(benchmark::State& state) {
  ScratchDir dir;
  quillmar::bench::MakeTracks(dir.path(), kTracks);
  const auto [a, b] = EnterNames(dir.path());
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

// The honest floor of the same Enters: what a careful program must do at
// least. The Enter: one open, one fstat for the identity (the same file the
// select read, the same length), one positioned read of the tail (still a
// tag; its bytes are what undo puts back), one positioned write, close. The
// rename: one renameat2 that never replaces. Then the next track's select as
// ReadTrack does it, on one descriptor. With `recorded`, an Enter that keeps
// an undo history also appends one record of a step's size to a file before
// its write (no lock, no checksum), and that file is synced once a pass.
void EnterFloor(benchmark::State& state, bool recorded) {
  ScratchDir dir;
  quillmar::bench::MakeTracks(dir.path(), kTracks);
  const auto [a, b] = EnterNames(dir.path());
  std::vector<Selected> undo(kTracks);
  char block[128] = {'T', 'A', 'G'};
  int pass = 0;
  Selected current;
  {
    const int fd = ::open(a[0].c_str(), O_RDONLY | O_CLOEXEC);
    ReadTrack(fd, current);
    ::close(fd);
  }
  // An Enter's step, its rename and its done record: about 440 bytes.
  const std::string record(440, 'r');
  const int history =
      recorded ? ::open((dir.path() / "history").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  for (auto _ : state) {
    const auto& from = (pass % 2) ? b : a;
    const auto& to = (pass % 2) ? a : b;
    ++pass;
    for (int i = 0; i < kTracks; ++i) {
      if (recorded) benchmark::DoNotOptimize(::write(history, record.data(), record.size()));
      const int fd = ::open(from[i].c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      struct stat st {};
      if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != current.dev || st.st_ino != current.ino ||
          st.st_size != current.size) {
        state.SkipWithError("the track changed under the floor");
        return;
      }
      Selected& kept = undo[static_cast<std::size_t>(i)];
      if (::pread(fd, kept.block, 128, st.st_size - 128) != 128 || std::memcmp(kept.block, "TAG", 3) != 0) {
        state.SkipWithError("no tag");
        return;
      }
      benchmark::DoNotOptimize(::pwrite(fd, block, 128, st.st_size - 128));
      ::close(fd);
      ::renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE);
      const int next = (i + 1) % kTracks;
      const int nfd = ::open(next == 0 ? to[0].c_str() : from[next].c_str(), O_RDONLY | O_CLOEXEC);
      ReadTrack(nfd, current);
      ::close(nfd);
    }
    if (recorded) ::fdatasync(history);
  }
  if (history >= 0) ::close(history);
  state.SetItemsProcessed(state.iterations() * kTracks);
}

void BM_EnterFloor2000(benchmark::State& state) { EnterFloor(state, false); }
BENCHMARK(BM_EnterFloor2000)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_EnterRecordedFloor2000(benchmark::State& state) { EnterFloor(state, true); }
BENCHMARK(BM_EnterRecordedFloor2000)->Unit(benchmark::kMillisecond)->Iterations(4);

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

// The honest floor of a select: one open, then ReadTrack (fstat, the head,
// the ID3v2 tag when the head begins with "ID3", the tail), close.
void BM_SelectFloor2000(benchmark::State& state) {
  std::vector<std::string> names;
  for (const auto& p : Reads().paths) names.push_back(platform::ToUtf8(p));
  Selected track;
  for (auto _ : state)
    for (const auto& n : names) {
      const int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
      benchmark::DoNotOptimize(ReadTrack(fd, track));
      ::close(fd);
    }
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_SelectFloor2000)->Unit(benchmark::kMillisecond);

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

// The honest floor of a drop: each path must be told a folder or a file, so
// one listing of the folder they are in and a lookup of each name in it,
// then the list takes the paths. Paths already absolute, as a drop gives.
void BM_DropListingFloor100k(benchmark::State& state) {
  const auto paths = TrackPaths(Reads().dir.path(), 100000);
  const std::string folder = Reads().dir.path().string();
  for (auto _ : state) {
    std::string store;
    const auto types = quillmar::bench::ListFolder(folder, store);
    char name[256];
    std::size_t files = 0;
    for (const auto& p : paths) {
      // The paths' folder is known to be `folder`, their names ASCII: only
      // the name is narrowed.
      std::size_t n = 0;
      for (std::size_t i = folder.size() + 1; i < p.size() && n < sizeof name; ++i) name[n++] = static_cast<char>(p[i]);
      const auto t = types.find(std::string_view(name, n));
      files += t != types.end() && t->second == DT_REG;
    }
    std::vector<std::u32string> list;
    list.insert(list.end(), paths.begin(), paths.end());
    benchmark::DoNotOptimize(list.data());
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_DropListingFloor100k)->Unit(benchmark::kMillisecond);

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
