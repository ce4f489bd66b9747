#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/file_identity.h"
#include "platform/files.h"

namespace quillmar::id3v2 {

/// The identity of the regular file at `path`, not following a link;
/// nothing when no regular file stands there.
std::optional<platform::FileIdentity> IdentityAt(const std::filesystem::path& path);

/// One file to put back as it was before an Enter: where it is now and what
/// that Enter left in it, where it was and what it ended in then.
struct PutBackRequest {
  std::filesystem::path now;
  platform::FileIdentity identity;  // of the file at `now`
  std::string written;              // the 128 bytes the Enter wrote at its end
  std::filesystem::path back;
  std::string previous;  // the 128 bytes it ended in before
  bool wasRiff = false;  // it began with "RIFF" when the Enter wrote it
  /// The ID3v2 tag the Enter wrote in front and the one it replaced; both
  /// empty when it left the front alone. Then the file is put back by one
  /// replace of the whole file, not by a write into it.
  std::string id3v2Written = {}, id3v2Previous = {};
};

struct PutBackResult {
  enum class Outcome {
    Done,
    Changed,         // not the same file at `now`, or not the bytes written: nothing done
    Unwritable,      // cannot be opened for writing: nothing done
    NameTaken,       // something stands at `back`: nothing done
    MoveFailed,      // the move back failed: the file is still at `now`
    TagNotRestored,  // at `back` (when `moved`), still ending in the bytes written
  } outcome = Outcome::Changed;
  std::error_code error;            // Unwritable, MoveFailed, TagNotRestored
  bool converted = false;           // Changed: what stands at `now` has become a RIFF MP3
  bool copyLeft = false;            // MoveFailed: a whole copy was left at `back` as well
  bool moved = false;               // the file went from `now` to `back`
  platform::FileIdentity identity;  // Done, TagNotRestored: the file's identity where it is, at the end
};

/// Checks that `now` still holds the file and bytes the Enter left, then
/// moves it back to `back` (never replacing; across file systems a synced
/// copy, then the original removed) and writes `previous` over its last 128
/// bytes in one positioned write. Nothing is changed unless every check passed.
PutBackResult PutBack(platform::Files& files, const PutBackRequest& request);

}  // namespace quillmar::id3v2
