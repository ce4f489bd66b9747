#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "tag/tag_file.h"

namespace quillmar::tag {

/// A track held open from reading its ends to writing its block: what is
/// written goes to the file that was read, in one positioned write.
class OpenTrack {
 public:
  /// Opens the regular file `path` for reading and, with `forWriting`, for
  /// writing too, and reads its ends (the first four bytes only with
  /// `signature`) and its identity (whether the path was a link only when
  /// not for writing). Sets `ec` (NotRegularFile for a folder) and leaves the
  /// track closed when it cannot.
  OpenTrack(const std::string& path, bool forWriting, bool signature, std::error_code& ec);
  ~OpenTrack();
  OpenTrack(const OpenTrack&) = delete;
  OpenTrack& operator=(const OpenTrack&) = delete;
  OpenTrack(OpenTrack&& other) noexcept;

  const TrackEnd& End() const { return end_; }
  /// The attribute word (platform::attr) the file had when it was opened.
  std::uint32_t Attributes() const { return attributes_; }
  bool Writable() const { return writable_; }

  /// Writes `block` (128 bytes) over the last 128 bytes that were read,
  /// which must be a tag block of a file longer than 128 bytes; then closes.
  std::error_code WriteBlock(std::string_view block);
  /// Appends `block` after the last byte that was read; then closes.
  std::error_code AppendBlock(std::string_view block);
  /// The file's identity just after WriteBlock wrote it (all zero before).
  const platform::FileIdentity& Written() const { return written_; }

 private:
  /// Closes the file, reporting what close says.
  std::error_code Close();

  int fd_ = -1;
  TrackEnd end_;
  std::uint32_t attributes_ = 0;
  bool writable_ = false;
  platform::FileIdentity written_;
};

}  // namespace quillmar::tag
