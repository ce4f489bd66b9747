#pragma once

#include "platform/files.h"

namespace quillmar::platform {

class PosixFiles : public Files {
 public:
  void Sleep(std::chrono::milliseconds duration) override;
  std::uint32_t GetAttributes(const std::filesystem::path& path, std::error_code& ec) override;
  std::error_code SetAttributes(const std::filesystem::path& path, std::uint32_t attributes) override;
  std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  std::error_code MoveFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) override;
  std::vector<std::string> ListMp3Files(const std::filesystem::path& folder, std::error_code& ec) override;

 protected:
  /// Runs before each step of a move across file systems; an error fails
  /// that step with it (tests break or race a move there).
  virtual std::error_code BeforeMoveStep(MoveStep) { return {}; }

 private:
  std::error_code CopyAcross(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);
};

/// Appends the whole of the open file `in` to the open file `out` at its
/// current offset: copy_file_range, falling back to a buffered copy.
std::error_code CopyFd(int in, int out);

}  // namespace quillmar::platform
