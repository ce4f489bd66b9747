#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"

namespace quillmar::testing {

/// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
 public:
  /// Made in the system's temporary folder, or in `parent`.
  explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// A fresh folder on /dev/shm when that is another file system than `near`,
/// removed afterwards; path() is empty on a machine without one.
class OtherFileSystemDir {
 public:
  explicit OtherFileSystemDir(const std::filesystem::path& near = std::filesystem::temp_directory_path());
  ~OtherFileSystemDir();
  OtherFileSystemDir(const OtherFileSystemDir&) = delete;
  OtherFileSystemDir& operator=(const OtherFileSystemDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The real file system, with a sleep that records and never blocks.
class RecordingFiles : public platform::PosixFiles {
 public:
  void Sleep(std::chrono::milliseconds duration) override { sleeps.push_back(duration); }
  std::vector<std::chrono::milliseconds> sleeps;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

/// `bodyBytes` bytes of a made-up MPEG body (never containing "TAG"), then `block`.
std::string Mp3(std::size_t bodyBytes, const std::string& block);

/// A 128-byte block from raw field bytes (each padded with `fill`), genre last.
std::string Block(const std::string& title, const std::string& artist = "", const std::string& album = "",
                  const std::string& year = "", const std::string& comment = "", std::uint8_t genre = 255,
                  char fill = ' ');

}  // namespace quillmar::testing
