// A track scenario with a small file system of its own, for the tests of
// commands that run out of room or find the disk read-only.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <string>

#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "support/track_scenario.h"

namespace quillmar::testing {

/// A 1 MiB file system mounted on `small()` inside the work folder; skipped
/// where it cannot be mounted.
class SmallDiskScenario : public TrackScenario {
 protected:
  void SetUp() override {
    small_ = std::make_unique<TempDir>(work());
    mount_ = std::make_unique<SmallMount>(small_->path(), 1);
    if (!mount_->mounted()) GTEST_SKIP() << mount_->error() << " (needs root)";
  }
  void TearDown() override {
    mount_.reset();
    small_.reset();
  }
  const std::filesystem::path& small() const { return small_->path(); }
  std::u32string Text(const std::filesystem::path& p) const { return platform::FromPath(p); }

  /// Writes small()/filler a page at a time, until `most` bytes or the file
  /// system's last page; false when the filler cannot be made.
  bool FillUp(std::size_t most = std::numeric_limits<std::size_t>::max()) const {
    const int fd = ::open((small() / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return false;
    const std::string page(4096, 'x');
    std::size_t written = 0;
    while (written<most&& ::write(fd, page.data(), page.size())> 0) written += page.size();
    ::close(fd);
    return true;
  }

 private:
  std::unique_ptr<TempDir> small_;
  std::unique_ptr<SmallMount> mount_;
};

}  // namespace quillmar::testing
