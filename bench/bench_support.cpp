/*
 * Creates and inspects the files on disk that the benchmarks work on: scratch folders, fake MP3
 * tracks that end in a 128-byte tag block, and folder listings. A track lives only as long as the
 * ScratchDir whose folder holds it. Failing to create or write a fixture throws, while cleanup and
 * lookups stay silent.
 */
#include "bench_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace quillmar::bench {

ScratchDir::ScratchDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quillmar-bench-XXXXXX").string();
  // mkdtemp fills in the X's inside tmpl itself, so path_ can be set only after it succeeds.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  // With an error code remove_all reports failure without throwing, which in a destructor would
  // end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TrackPath(const std::filesystem::path& folder, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.mp3", index);
  return folder / name;
}

void WriteFixture(const std::filesystem::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot write fixture");
  ::close(fd);
}

void MakeTracks(const std::filesystem::path& folder, int count) {
  std::string data(64 * 1024, '\0');
  // The bytes start 1, 8, 15 and repeat every 251, so a track never opens with "ID3" or "RIFF".
  for (std::size_t i = 0; i < data.size() - 128; ++i) data[i] = static_cast<char>((i * 7 + 1) % 251);
  std::string block = "TAG" + std::string(124, ' ');
  block.push_back('\x0D');
  data.replace(data.size() - 128, 128, block);
  for (int i = 0; i < count; ++i) WriteFixture(TrackPath(folder, i), data);
}

void MakeLargeTrack(const std::filesystem::path& path, std::size_t bytes) {
  std::string chunk(1 << 20, '\0');
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 7 + 1) % 251);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write fixture");
  for (std::size_t done = 0; done < bytes; done += chunk.size()) {
    // Only the last chunk gets the block: 3 + 124 + 1 = 128 bytes.
    if (done + chunk.size() >= bytes) chunk.replace(chunk.size() - 128, 128, "TAG" + std::string(124, ' ') + '\x0D');
    if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
      throw std::runtime_error("cannot write fixture");
  }
  ::fsync(fd);
  ::close(fd);
}

std::unordered_map<std::string_view, unsigned char> ListFolder(const std::string& folder, std::string& store) {
  std::vector<std::pair<std::size_t, unsigned char>> at;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      // Offsets are kept, not views, because a later append may move the store's buffer. Views are
      // made once it has stopped growing.
      at.emplace_back(store.size(), e->d_type);
      store.append(e->d_name).push_back('\0');
    }
    ::closedir(d);
  }
  std::unordered_map<std::string_view, unsigned char> types(at.size());
  for (const auto& [offset, type] : at) types.emplace(std::string_view(store.data() + offset), type);
  return types;
}

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

}  // namespace quillmar::bench
