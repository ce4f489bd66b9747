#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/prompts.h"

namespace quillmar::bench {

/// The benchmarks expect no prompt at all: one means the fixture is wrong.
class NoPrompts : public platform::Prompts {
 public:
  platform::Answer MsgBox(const platform::Message&) override { std::abort(); }
  std::u32string BrowseForFolder(const std::u32string&) override { return folder; }
  std::u32string ShowOpenFileDialog(platform::Window, const std::u32string&, const std::u32string&) override {
    std::abort();
  }
  std::u32string folder;  // what Add Folder's dialog answers
};

/// A fresh folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The fixture tracks' names: folder/0000.mp3, folder/0001.mp3 ...
std::filesystem::path TrackPath(const std::filesystem::path& folder, int index);

/// Writes `bytes` to a new or emptied file at `path`; throws when it cannot.
void WriteFixture(const std::filesystem::path& path, const std::string& bytes);

/// `count` MP3-like files of 64 KiB ending in a tag block, named 0000.mp3 ...
void MakeTracks(const std::filesystem::path& folder, int count);

/// A synced track of `bytes` bytes (a multiple of 1 MiB) ending in a tag
/// block, so that no figure pays for flushing the fixture.
void MakeLargeTrack(const std::filesystem::path& path, std::size_t bytes);

/// The entry types (d_type) of one folder from one listing, keyed by name;
/// the names live in `store`, which must outlive the map.
std::unordered_map<std::string_view, unsigned char> ListFolder(const std::string& folder, std::string& store);

/// The settings files shipped beside the benchmark executable.
std::filesystem::path ProgramFolder();

}  // namespace quillmar::bench
