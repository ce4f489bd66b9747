#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

/// A child program started with its standard output on a pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

/// Starts `program` with `args`; no child when the pipe cannot be made.
Child StartChild(const char* program, const std::vector<std::string>& args);

/// All that `fd` gives until its end; closes it.
std::string ReadAll(int fd);

/// A child's uninterrupted run: what it printed, its wait status and how
/// long it took from start to end.
struct ChildRun {
  std::string out;
  int status = 0;
  std::chrono::steady_clock::duration time{};
};
ChildRun RunToEnd(const char* program, const std::vector<std::string>& args);

/// The bytes of a track before and after an uninterrupted run of a child that
/// prints the number of steps it took, and how long that run lasts.
struct Reference {
  std::string original;
  std::string finished;
  long steps = 0;
  std::chrono::steady_clock::duration runTime{};
};

/// Writes `original` to `track`, runs `program` with `args` to its end (which
/// must be a clean exit) and reads the track back.
Reference MakeReference(std::string original, const std::filesystem::path& track, const char* program,
                        const std::vector<std::string>& args);

/// Waits until the child stops itself (or ends); its wait status.
int WaitStopped(const Child& c);

/// Kills the child with SIGKILL, reaps it and drains its output.
void Kill(const Child& c);

}  // namespace quillmar::testing
