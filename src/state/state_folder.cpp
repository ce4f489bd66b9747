/*
 * Chooses the state folder once, in the constructor, and guards it with a non-blocking flock on a
 * file inside it. The locked descriptor stays open in lock_ and also carries the hidden file's
 * path. The free functions write, empty and act on that record, but only while the lock is held.
 */
#include "state/state_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/replace_file.h"
#include "platform/unique_fd.h"
#include "state/temp_folder.h"

namespace quillmar::state {
namespace {

constexpr std::size_t kRecordLimit = 8192;

}  // namespace

StateFolder::StateFolder(const std::filesystem::path& programFolder) : programFolder_(programFolder) {
  folder_ = ChooseTempFolder(programFolder, error_);
  if (!error_) TryHold();
}

StateFolder::~StateFolder() {
  if (lock_ >= 0) ::close(lock_);
}

bool StateFolder::TryHold() {
  if (held()) return true;
  if (folder_.empty()) return false;
  platform::UniqueFd fd(::open(LockFile().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.ok()) {
    error_ = platform::LastError();
    return false;
  }
  // A lock held elsewhere fails at once and leaves error_ as it was; fd closes itself.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  error_.clear();
  lock_ = fd.release();
  return true;
}

std::error_code RecordHiddenName(const StateFolder& state, const std::filesystem::path& hidden) {
  if (!state.held()) return std::make_error_code(std::errc::no_lock_available);
  // Writing at offset 0 does not shorten the file: a 20-byte path over a 30-byte one would keep 10
  // old bytes.
  if (::ftruncate(state.lockFd(), 0) != 0) return platform::LastError();
  return platform::WriteAt(state.lockFd(), 0, hidden.string());
}

void ForgetHiddenName(const StateFolder& state) {
  if (state.held()) (void)::ftruncate(state.lockFd(), 0);
}

void RemoveReplaceLeftover(const StateFolder& state) {
  if (!state.held()) return;
  std::string recorded;
  const auto ec = platform::ReadAt(state.lockFd(), 0, kRecordLimit, recorded);
  if (ec && ec != std::errc::no_message_available) return;
  if (recorded.empty()) return;
  const std::filesystem::path hidden = recorded;
  struct stat st {};
  if (hidden.is_absolute() && platform::IsReplaceLeftoverName(hidden.filename().string()) &&
      ::lstat(hidden.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ::unlink(hidden.c_str());
  // Reached even when the name was refused, so a bad record is not tried again.
  ForgetHiddenName(state);
}

}  // namespace quillmar::state
