#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace quillmar::testing {

/// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value);
  ~EnvVar();
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// The whole of a file, read in one go (empty when it is missing).
std::string Slurp(const std::filesystem::path& path);

/// Every name in `folder`, hidden ones included.
std::set<std::string> NamesIn(const std::filesystem::path& folder);

/// The shipped settings files copied into `folder`; their names.
std::set<std::string> CopyShippedSettings(const std::filesystem::path& folder);

/// A small file system of `megabytes` mounted on `at` (root only); unmounted
/// on destruction. `error` says why there is none.
class SmallMount {
 public:
  SmallMount(const std::filesystem::path& at, int megabytes);
  ~SmallMount();
  SmallMount(const SmallMount&) = delete;
  SmallMount& operator=(const SmallMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace quillmar::testing
