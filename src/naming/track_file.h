#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace quillmar::naming {

/// Error 53: the file that the member needs cannot be opened.
class FileNotFound : public std::runtime_error {
 public:
  explicit FileNotFound(std::u32string path);
  const std::u32string& path() const { return path_; }
  static constexpr int kNumber = 53;

 private:
  std::u32string path_;
};

/// What became of a move; the caller rewrites its list entry only on Moved.
struct MoveResult {
  enum class Outcome {
    Moved,
    TargetExists,  // a file of that name is there; nothing changed
    Failed,
  } outcome = Outcome::Failed;
  std::error_code error;       // Failed
  std::u32string destination;  // the file's new full path, on Moved
};

/// Whether a move may replace a file of the same name in the destination.
enum class Replace { No, Yes };

/// Operations on the one file that FileName names.
class TrackFile {
 public:
  explicit TrackFile(platform::Files& files);
  TrackFile(const TrackFile&) = delete;
  TrackFile& operator=(const TrackFile&) = delete;

  const std::u32string& FileName() const { return fileName_; }
  void SetFileName(std::u32string fileName) { fileName_ = std::move(fileName); }

  /// True when the file can be opened for reading; never throws.
  bool Enabled() const;

  // Each of these throws FileNotFound when Enabled is false. A setter
  // returns what kept it from writing the attribute (operation_not_supported
  // for a bit that the file's name or kind decides here).
  bool ReadOnly() const;
  std::error_code SetReadOnly(bool value);

  /// Moves the file into the folder `destination` under its own name, across
  /// file systems too. A file of that name there is replaced only with
  /// Replace::Yes; otherwise the result is TargetExists, so the caller can
  /// ask and call again.
  MoveResult Move(const std::u32string& destination, Replace replace = Replace::No);

 private:
  bool GetAttrBit(std::uint32_t mask) const;
  std::error_code SetAttrBit(std::uint32_t mask, bool value);
  std::filesystem::path Path() const;
  /// `destination` joined with the file's own name.
  std::u32string TargetIn(const std::u32string& destination) const;

  platform::Files& files_;
  std::u32string fileName_;
};

}  // namespace quillmar::naming
