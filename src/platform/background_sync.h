#pragma once

#include <string_view>

namespace quillmar::platform {

/// What a process left behind syncs after this one ends.
struct BackgroundSync {
  int fd = -1;                // the file whose data goes to the disk; -1 for none
  std::string_view folder;    // a folder synced after it (a new name in it); empty for none
  std::string_view failure;   // said on standard error when it is a terminal and a sync fails
  bool terminal = false;      // standard error is a terminal: kept open for the failure
  const int* keep = nullptr;  // descriptors left open until it ends (the files to close last)
  std::size_t keepCount = 0;
};

/// Starts a process that shares this one's memory, leaves the terminal's
/// session, closes every descriptor but `job.fd`, those in `job.keep` and
/// (for a terminal) standard error, syncs, and ends: 0 when every sync
/// succeeded. Cheaper than a fork, since no page is copied, and so it runs
/// nothing but system calls. Returns its process id, or -1 when it could not
/// start one (the one before still running, a path too long, a processor it
/// does not know): then the caller forks.
int StartBackgroundSync(const BackgroundSync& job);

}  // namespace quillmar::platform
