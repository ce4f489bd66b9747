/*
 * Finds a folder the process can write into: the program folder first, else a per-user one made on
 * demand. ChooseTempFolder drives this, taking the fallback path from UserStateFolder, creating it
 * with MakeFolders and judging both candidates with IsWritableFolder. Failure comes back as an
 * empty path with ec set.
 */
#include "state/temp_folder.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillmar::state {
using platform::LastError;

std::error_code MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path built;
  for (const auto& part : folder) {
    // For /home/u/x this makes /, /home, /home/u and /home/u/x in turn. Whatever already exists at
    // a level passes as EEXIST, even a plain file, so the caller must check the result.
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return LastError();
  }
  return {};
}

// For /music/a.mp3 this gives /music/.a.mp3.quillmar-part.
std::filesystem::path PartialCopyOf(const std::filesystem::path& to) {
  std::string name(1, '.');
  name += to.filename().string();
  name += ".quillmar-part";
  return to.parent_path() / name;
}

std::filesystem::path UserStateFolder() {
  // A relative or empty value is ignored, and the home folder is used instead.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
    return std::filesystem::path(state) / "quillmar";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* pw = ::getpwuid(::geteuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return {};
  return std::filesystem::path(home) / ".local" / "state" / "quillmar";
}

bool IsWritableFolder(const std::filesystem::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // The owner write bit is what the read-only attribute means here; it holds
  // even for a user whom the access check would let through.
  if (!(st.st_mode & S_IWUSR)) return false;
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::filesystem::path ChooseTempFolder(const std::filesystem::path& programFolder, std::error_code& ec) {
  ec.clear();
  if (IsWritableFolder(programFolder)) return programFolder;
  const auto state = UserStateFolder();
  if (state.empty()) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  if (auto made = MakeFolders(state)) {
    ec = made;
    return {};
  }
  struct stat st {};
  // Not stat: a link at the last level must fail the S_ISDIR test below, since MakeFolders accepts
  // one.
  if (::lstat(state.c_str(), &st) != 0) {
    ec = LastError();
    return {};
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    ec = std::make_error_code(std::errc::not_a_directory);
    return {};
  }
  if (!IsWritableFolder(state)) {
    ec = std::make_error_code(std::errc::permission_denied);
    return {};
  }
  return state;
}

}  // namespace quillmar::state
