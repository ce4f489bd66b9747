// File services that count the file steps of a write, for the kill tests'
// child programs: at the chosen step the program stops itself with SIGSTOP
// so that its parent can kill it exactly there.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdint>

#include "platform/posix/posix_files.h"

namespace quillmar::testing {

class Steps {
 public:
  /// `stopAt` -1 never stops.
  explicit Steps(long stopAt) : stopAt_(stopAt) {}
  void Take() {
    if (++taken_ == stopAt_) std::raise(SIGSTOP);
  }
  long taken() const { return taken_; }

 private:
  long stopAt_;
  long taken_ = 0;
};

/// Every file step of the replace counts one; with a `piece` size the audio's
/// copy goes one piece at a time, a step after each (0 copies it whole, as
/// the program does); `aroundReplace` counts entering and leaving the
/// replace too.
class SteppedFiles : public platform::PosixFiles {
 public:
  SteppedFiles(Steps& steps, std::uint64_t piece, bool aroundReplace)
      : steps_(steps), piece_(piece), aroundReplace_(aroundReplace) {}

  std::error_code ReplaceFile(const std::filesystem::path& target, const platform::FileIdentity& expected,
                              const platform::ReplaceWriter& write, const platform::ReplaceOptions& options) override {
    platform::ReplaceOptions stepped = options;
    stepped.onStep = [this, inner = options.onStep] {
      steps_.Take();
      if (inner) inner();
    };
    if (aroundReplace_) steps_.Take();
    auto ec = PosixFiles::ReplaceFile(target, expected, write, stepped);
    if (aroundReplace_) steps_.Take();
    return ec;
  }

  std::error_code CopyRange(int srcFd, std::uint64_t srcOffset, std::uint64_t length, int dstFd,
                            std::uint64_t dstOffset) override {
    if (piece_ == 0) return PosixFiles::CopyRange(srcFd, srcOffset, length, dstFd, dstOffset);
    for (std::uint64_t done = 0; done < length;) {
      const std::uint64_t n = std::min(piece_, length - done);
      if (auto ec = PosixFiles::CopyRange(srcFd, srcOffset + done, n, dstFd, dstOffset + done)) return ec;
      done += n;
      steps_.Take();
    }
    return {};
  }

 private:
  Steps& steps_;
  std::uint64_t piece_;
  bool aroundReplace_;
};

}  // namespace quillmar::testing
