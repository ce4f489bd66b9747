#pragma once

#include <filesystem>
#include <system_error>

namespace quillmar::state {

/// The folder Quillmar keeps its state in (ChooseTempFolder), with a lock
/// that one process at a time holds, for as long as the object lives.
class StateFolder {
 public:
  explicit StateFolder(const std::filesystem::path& programFolder);
  ~StateFolder();
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

  const std::filesystem::path& programFolder() const { return programFolder_; }
  /// Empty when there is no folder to keep state in.
  const std::filesystem::path& folder() const { return folder_; }
  /// Why there is no folder, or the lock file could not be made.
  std::error_code error() const { return error_; }
  /// True while this process holds the folder.
  bool held() const { return lock_ >= 0; }
  /// Tries again to take the lock (the other Quillmar may have ended).
  bool TryHold();
  /// The lock file's descriptor while held, else -1.
  int lockFd() const { return lock_; }

  /// Held open and locked; it also names the hidden new file of the
  /// conversion running now (empty when none runs).
  std::filesystem::path LockFile() const { return folder_ / "quillmar.lock"; }

 private:
  std::filesystem::path programFolder_;
  std::filesystem::path folder_;
  std::error_code error_;
  int lock_ = -1;
};

/// Writes `hidden` (an absolute path) into the held lock file. Not synced: it
/// serves a start-up after a kill, which finds it in the page cache, and a
/// hidden file that a power cut leaves unnamed here harms nothing.
std::error_code RecordHiddenName(const StateFolder& state, const std::filesystem::path& hidden);
/// Empties the record.
void ForgetHiddenName(const StateFolder& state);

/// Start-up of the holder: removes the new file a conversion that died left
/// under its hidden name (only a regular file of ReplaceFile's own name
/// pattern at an absolute path, never through a link), then empties the record.
void RemoveReplaceLeftover(const StateFolder& state);

}  // namespace quillmar::state
