// Tracks with an ID3v2 tag at the front (a picture of 512 KiB, as rippers
// leave them): loading them, beside reading the tag's bytes, which any
// reader of the tag must do; Enter with "Also write ID3v2", beside copying
// the file, which any safe rewrite of its front must do.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window/main_window_model.h"
#include "bench_support.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/replace_file.h"
#include "platform/utf8.h"
#include "session.h"

namespace {

using quillmar::bench::ScratchDir;
using quillmar::bench::SelectEachEntry;
using quillmar::bench::Session;
using quillmar::bench::TrackPath;
using quillmar::bench::TrackPaths;
using quillmar::bench::WriteFixture;
namespace platform = quillmar::platform;

constexpr int kTracks = 200;
constexpr std::size_t kPicture = 512 * 1024;
constexpr std::size_t kAudio = 4 * 1024 * 1024;

// Lays out an ID3v2.3 frame: the id, the body's size in four bytes with the highest first, two
// zero flag bytes, then the body. The size leaves out the ten header bytes, so the 6-byte title
// body gives 00 00 00 06.
std::string Frame(const char* id, const std::string& body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  std::string f(id);
  for (int shift = 24; shift >= 0; shift -= 8) f.push_back(static_cast<char>((n >> shift) & 0xFF));
  return f + std::string(2, '\0') + body;
}

/// An ID3v2.3 tag with the six texts, a track number and a picture.
std::string Tag(const std::string& album) {
  // The length 14 is given because the literal holds zero bytes: encoding 1, MIME type 10 and its
  // end 1, picture type 1, empty description 1.
  std::string picture = std::string("\0image/jpeg\0\x03\0", 14);
  for (std::size_t i = 0; i < kPicture; ++i) picture.push_back(static_cast<char>((i * 13 + 5) % 256));
  // Each text body begins with a zero byte for its encoding. Before digits the literal is split in
  // two, since "\01999" would be read as the escape \01 followed by 999.
  std::string frames = Frame("TIT2", std::string("\0Title", 6)) + Frame("TPE1", std::string("\0Artist", 7)) +
                       Frame("TALB", std::string(1, '\0') + album) +
                       Frame("TYER", std::string("\0"
                                                 "1999",
                                                 5)) +
                       Frame("TRCK", std::string("\0"
                                                 "3/12",
                                                 5)) +
                       Frame("APIC", picture);
  // Zero padding after the last frame; it counts towards the size in the header.
  frames += std::string(1024, '\0');
  const auto n = static_cast<std::uint32_t>(frames.size());
  std::string header("ID3\x03\0\0", 6);
  // Unlike a frame's size, the tag's size carries seven bits a byte, with the top bit clear: 200
  // becomes 00 00 01 48 in hex.
  for (int shift = 21; shift >= 0; shift -= 7) header.push_back(static_cast<char>((n >> shift) & 0x7F));
  return header + frames;
}

// The album argument reaches only the front tag. The block at the end always says "New", so
// passing "Old" makes the two tags disagree.
std::string Track(const std::string& album) {
  std::string audio(kAudio, '\0');
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>((i * 7 + 1) % 251);
  std::string block = "TAG" + std::string(124, ' ');
  // Each replacement is as long as what it replaces, so the fields stay at offsets 3, 33, 63 and
  // 93 and the last byte brings the block to 128.
  block.replace(3, 5, "Title");
  block.replace(33, 6, "Artist");
  block.replace(63, 3, "New");
  block.replace(93, 4, "1999");
  block.push_back('\x0D');
  return Tag(album) + audio + block;
}

struct Tracks {
  ScratchDir dir;
  std::vector<std::u32string> paths;
  Tracks() {
    // The ID3v2 album differs from the ID3v1 one: every load shows the marker.
    const std::string bytes =
        Tag("Old") + std::string(64 * 1024, '\x55') + Track("Old").substr(Track("Old").size() - 128);
    // These tracks carry 64 KiB of filler instead of kAudio, which keeps each file near 577 KiB
    // while the tag stays full size.
    for (int i = 0; i < kTracks; ++i) WriteFixture(TrackPath(dir.path(), i), bytes);
    paths = TrackPaths(dir.path(), kTracks, kTracks);
  }
};

// Built on the first call and shared by the load benchmark and its floor. Both call it before
// their loops, so the writing is not timed.
Tracks& Loaded() {
  static Tracks t;
  return t;
}

void BM_LoadTrackWithId3v2Picture200(benchmark::State& state) {
  Session s;
  s.model->List1.AddItems(Loaded().paths);
  SelectEachEntry(state, *s.model, kTracks);
  // Guards the figure: without the marker, the loads may not have compared the two tags at all.
  if (s.model->Label15.Caption().empty()) state.SkipWithError("no marker shown");
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_LoadTrackWithId3v2Picture200)->Unit(benchmark::kMillisecond);

void BM_ReadTagBytesFloor200(benchmark::State& state) {
  std::vector<std::string> names;
  for (const auto& p : Loaded().paths) names.push_back(platform::ToUtf8(p));
  // Sized from an identical tag, so that each read covers the whole tag and none of the filler
  // behind it.
  std::string buffer(Tag("Old").size(), '\0');
  for (auto _ : state)
    for (const auto& n : names) {
      const int fd = ::open(n.c_str(), O_RDONLY);
      benchmark::DoNotOptimize(::pread(fd, buffer.data(), buffer.size(), 0));
      ::close(fd);
    }
  state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_ReadTagBytesFloor200)->Unit(benchmark::kMillisecond);

void BM_EnterAlsoWriteId3v2Track4MiB(benchmark::State& state) {
  ScratchDir dir;
  const auto path = dir.path() / "a.mp3";
  const std::string old = Track("Old");
  Session s;
  s.model->AlsoWriteId3v2.SetValue(1);
  // The path is listed before the file exists; the first pass writes it before selecting it.
  s.model->List1.AddItem(platform::FromPath(path));
  for (auto _ : state) {
    state.PauseTiming();
    // The Enter changes the file, so each pass puts the old bytes back first, with the clock
    // stopped.
    WriteFixture(path, old);
    s.model->List1.SetListIndex(0);
    state.ResumeTiming();
    s.model->KeyDown("Text2", quillmar::app::keys::Enter, 0);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(old.size()));
}
BENCHMARK(BM_EnterAlsoWriteId3v2Track4MiB)->Unit(benchmark::kMillisecond);

void BM_CopyFileFloor4MiB(benchmark::State& state) {
  ScratchDir dir;
  const auto path = dir.path() / "a.mp3";
  const std::string old = Track("Old");
  WriteFixture(path, old);
  for (auto _ : state) {
    const int in = ::open(path.c_str(), O_RDONLY);
    const int out = ::open((dir.path() / "b.mp3").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Copy, sync and rename are all timed. The copy ends up as c.mp3, so a.mp3 stays the same
    // source for every pass.
    benchmark::DoNotOptimize(platform::CopyRange(in, 0, old.size(), out, 0));
    ::fsync(out);
    ::close(out);
    ::close(in);
    ::rename((dir.path() / "b.mp3").c_str(), (dir.path() / "c.mp3").c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(old.size()));
}
BENCHMARK(BM_CopyFileFloor4MiB)->Unit(benchmark::kMillisecond);

}  // namespace
