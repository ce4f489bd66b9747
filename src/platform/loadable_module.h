#pragma once

#include <filesystem>
#include <string>

namespace quillmar::platform {

/// A shared module loaded at run time, its symbols bound at once. It stays
/// loaded until the program ends: what it made may still be in use then.
class LoadableModule {
 public:
  explicit LoadableModule(const std::filesystem::path& path);
  LoadableModule(const LoadableModule&) = delete;
  LoadableModule& operator=(const LoadableModule&) = delete;

  bool ok() const { return handle_ != nullptr; }
  /// Why it did not load, as the loader says it.
  const std::string& error() const { return error_; }
  /// The address of `name`; null when the module has none.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

/// The folder of the running program's executable, links resolved; empty when unknown.
std::filesystem::path ExecutableFolder();

}  // namespace quillmar::platform
