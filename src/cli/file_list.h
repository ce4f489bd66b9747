#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.h"

namespace quillmar::cli {

/// The files of one run, in order: the FILE arguments, then the paths of
/// --from-file. A list in a regular file is read a chunk of paths at a time,
/// each chunk checked against what a first pass over the whole list saw, so
/// that a list of any length takes the same memory.
class FileList {
 public:
  /// Every path at hand already.
  explicit FileList(std::vector<std::string> paths);
  FileList(FileList&&) noexcept;
  FileList& operator=(FileList&&) noexcept;
  ~FileList();

  /// The next path into `path`; false at the end, or after a message when
  /// the list no longer holds what the first pass read (Stopped() then).
  bool Next(std::string& path);
  /// The list changed or became unreadable during the run: its later paths were left alone.
  bool Stopped() const;
  /// `between` is called after each chunk's worth of paths, when the run has
  /// none in hand: the run's own upkeep goes there.
  void BetweenChunks(std::function<void()> between) { between_ = std::move(between); }

  struct Stream;

 private:
  FileList(std::vector<std::string> paths, std::unique_ptr<Stream> stream);
  friend std::optional<FileList> CollectFiles(Context&, const std::string&, std::vector<std::string>,
                                              const std::string&, bool, int&);
  std::vector<std::string> paths_;
  std::size_t at_ = 0, served_ = 0;
  std::unique_ptr<Stream> stream_;
  std::function<void()> between_;
};

/// The files of `command`: `files`, then the paths of the list `list` (none
/// when empty; "-" standard input), ended by NUL bytes when `nul`. Nothing
/// after a message when a line of the list is refused or none is given;
/// `status` then says why (kUsageError for a list that needs -0, 1 for one
/// too long or unreadable). A list that is not a regular file (standard
/// input, a pipe) is read whole, within 64 MiB and 1,048,576 paths.
std::optional<FileList> CollectFiles(Context& ctx, const std::string& command, std::vector<std::string> files,
                                     const std::string& list, bool nul, int& status);

/// The paths a chunk of a list file holds (4096 unless set); for tests.
void SetListChunkPaths(std::size_t paths);
std::size_t ListChunkPaths();

}  // namespace quillmar::cli
