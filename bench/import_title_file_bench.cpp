/*
 * Times the import of a 100,000-title text file in two ways: the parser alone on bytes in memory,
 * and a whole load through ImportWindowModel from a file on disk. TitleFileBytes makes the input
 * for both. In the load, ChosenFile answers the open dialog with the file's path and Host takes
 * the place of the main window, so nothing waits for a user.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/import_window/import_window_model.h"
#include "import/import_title_file.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"

namespace {

using namespace quillmar;

// 100,000 titles in code page 932, mixed kanji, kana and ASCII (about 3 MB).
std::string TitleFileBytes(bool japanese) {
  // The artist and album lines come first, so the file has 100,002 lines in all.
  std::string bytes = "Artist\r\nAlbum\r\n";
  const std::string piece = japanese ? "\x93\x8c\x8b\x9e\x82\xcc\x96\xe9 Tokyo \xb1\xc6\xd2 " : "Tokyo Night Song ";
  for (int i = 0; i < 100000; ++i) bytes += piece + std::to_string(i) + "\r\n";
  return bytes;
}

void BM_ParseImportTitleFile100k(benchmark::State& state) {
  const platform::Cp932Codec codec;
  const std::string bytes = TitleFileBytes(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(import::ParseImportTitleFile(codec, bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
// Argument 0 runs the plain ASCII titles, 1 the Japanese ones.
BENCHMARK(BM_ParseImportTitleFile100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class ChosenFile : public platform::Prompts {
 public:
  explicit ChosenFile(std::u32string path) : path_(std::move(path)) {}
  platform::Answer MsgBox(const platform::Message&) override { return platform::Answer::Ok; }
  std::u32string BrowseForFolder(const std::u32string&) override { return {}; }
  std::u32string ShowOpenFileDialog(platform::Window, const std::u32string&, const std::u32string&) override {
    return path_;
  }

 private:
  std::u32string path_;
};

class Host : public app::ImportHost {
 public:
  void TakeImportedFields(const std::u32string&, const std::u32string&, const std::u32string& title) override {
    benchmark::DoNotOptimize(title.data());
  }
  app::CheckBox& UseTxtFile() override { return check6_; }
  std::u32string CurrentFolder() const override { return U"/"; }

 private:
  app::CheckBox check6_;
};

// One Load of a 100,000-title file into an empty window: read, decode, append.
void BM_LoadImportTitleFile100k(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "quillmar-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::filesystem::path path = std::filesystem::path(dir) / "titles.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before any load reads it.
  std::ofstream(path, std::ios::binary) << TitleFileBytes(true);
  const platform::Cp932Codec codec;
  ChosenFile prompts(platform::FromPath(path));
  Host host;
  for (auto _ : state) {
    // A new model for each pass, because a load appends: a reused one would hold 200,000 titles
    // after the second.
    app::ImportWindowModel form2(host, prompts, codec);
    form2.ClickLoad();
    benchmark::DoNotOptimize(form2.TitleCount());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadImportTitleFile100k)->Unit(benchmark::kMillisecond);

}  // namespace
