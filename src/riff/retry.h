#pragma once

#include <chrono>
#include <system_error>

#include "platform/files.h"

namespace quillmar::riff {

inline constexpr int kTries = 20;
inline constexpr std::chrono::milliseconds kPause{100};

/// Runs `step` until it succeeds, at most kTries times with a pause between tries.
template <class Step>
std::error_code Retried(platform::Files& files, Step step) {
  std::error_code ec = step();
  for (int i = 1; i < kTries && ec; ++i) {
    files.Sleep(kPause);
    ec = step();
  }
  return ec;
}

}  // namespace quillmar::riff
