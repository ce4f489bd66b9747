/*
 * Starts child programs, stops or kills them, and reads files back so that tests can compare bytes
 * before and after. A child's standard output goes into a pipe, and its environment is the test's
 * own, so an EnvVar must be set before the child starts. RunToEnd and Kill both reap the child and
 * close its pipe, so a started child goes through one of them, once. MakeReference builds on
 * RunToEnd and takes the step count from what the child printed.
 */
#include "reliability/reliability_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "support/files_fixture.h"
#include "support/shipped_data.h"

namespace quillmar::testing {

// Only the pointer `name` is kept, so the name must outlive the object, as a string literal does.
// An unset `old_` means the variable did not exist, which the destructor tells apart from one that
// was set but empty.
EnvVar::EnvVar(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  ::setenv(name, value.c_str(), 1);
}

EnvVar::~EnvVar() {
  if (old_) ::setenv(name_, old_->c_str(), 1);
  else ::unsetenv(name_);
}

std::string Slurp(const std::filesystem::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // pread may give fewer bytes than asked, so the loop goes on from `done`; it ends early if the
    // file shrank after fstat, and the resize below then drops the unread zeros.
    for (ssize_t n; done < bytes.size() &&
                    (n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done))) > 0;)
      done += static_cast<std::size_t>(n);
    bytes.resize(done);
  }
  ::close(fd);
  return bytes;
}

std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::set<std::string> CopyShippedSettings(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(ShippedDataFolder()))
    if (e.path().extension() == ".txt") {
      // copy_file without options throws when the target exists, so `folder` must not hold these
      // names yet.
      std::filesystem::copy_file(e.path(), folder / e.path().filename());
      names.insert(e.path().filename().string());
    }
  return names;
}

SmallMount::SmallMount(const std::filesystem::path& at, int megabytes) : at_(at) {
  const std::string options = "size=" + std::to_string(megabytes) + "m";
  if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0) {
    mounted_ = true;
  } else {
    error_ = std::string("cannot mount a tmpfs of ") + options + " on " + at.string() + ": " + std::strerror(errno);
  }
}

SmallMount::~SmallMount() {
  // MNT_DETACH takes the mount out of the tree at once even if a file on it is still open, where a
  // plain unmount would fail as busy.
  if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

Child StartChild(const char* program, const std::vector<std::string>& args) {
  // The argument list is made before the fork: the child only execs.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  // The parent closes its copy of the write end too, or ReadAll would never see the end of the
  // output. If execv fails, _exit ends the child with 127 without running the test program's exit
  // handlers or flushing its copied buffers.
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

std::string ReadAll(int fd) {
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

ChildRun RunToEnd(const char* program, const std::vector<std::string>& args) {
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const Child c = StartChild(program, args);
  // Read before waiting: a child that filled the pipe would block on its write and never exit.
  run.out = ReadAll(c.out);
  ::waitpid(c.pid, &run.status, 0);
  run.time = std::chrono::steady_clock::now() - start;
  return run;
}

Reference MakeReference(std::string original, const std::filesystem::path& track, const char* program,
                        const std::vector<std::string>& args) {
  Reference r;
  r.original = std::move(original);
  WriteFile(track, r.original);
  const ChildRun run = RunToEnd(program, args);
  // The leading "0" makes empty output count as 0 steps instead of making stol throw; "17" becomes
  // "017", still 17 in base ten.
  r.steps = std::stol("0" + run.out);
  r.runTime = run.time;
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
  r.finished = Slurp(track);
  return r;
}

// WUNTRACED makes waitpid return for a stopped child as well. A child that ended instead is reaped
// here, so callers check WIFSTOPPED before they go on to Kill.
int WaitStopped(const Child& c) {
  int status = 0;
  ::waitpid(c.pid, &status, WUNTRACED);
  return status;
}

// SIGKILL also ends a stopped child, with no SIGCONT needed. Once waitpid returns the child can
// change no more files, so the caller may inspect them.
void Kill(const Child& c) {
  ::kill(c.pid, SIGKILL);
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  ReadAll(c.out);
}

}  // namespace quillmar::testing
