#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "cli/cli.h"
#include "platform/posix/cp932_table_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/user_settings_folder.h"

namespace {

/// The folder of the resolved executable, where the window reads its settings files too.
std::filesystem::path ProgramFolder(const char* argv0) {
  // The name the program was started by, its links followed (bin/quillmar-cli
  // is one): a few look-ups of cached names, where /proc/self/exe makes the
  // kernel build new entries for this process's folder in /proc first.
  if (const auto* given = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) {
    struct stat st {};
    if (::lstat(given, &st) == 0 && S_ISREG(st.st_mode)) {
      std::error_code ec;
      auto folder = std::filesystem::absolute(given, ec).lexically_normal().parent_path();
      if (!ec) return folder;
    }
    char resolved[PATH_MAX];
    if (S_ISLNK(st.st_mode) && ::realpath(given, resolved)) return std::filesystem::path(resolved).parent_path();
  }
  // readlink itself: read_symlink looks the link up twice.
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer)
    return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path();
  std::error_code ec;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(argv0, ec), ec).parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmar;
  // A short run frees little: no heap given back and taken again.
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  ::mallopt(M_TOP_PAD, 1 << 20);
  // A batch frees a group's blocks of 128 bytes and paths together: freed
  // and taken again without merging.
  ::mallopt(M_MXFAST, 160);
  platform::PosixFiles files;
  // Tables rather than iconv: nothing to load before the first file.
  platform::Cp932TableCodec codec;
  cli::Context ctx(files, codec, ProgramFolder(argv[0]), std::cin, std::cout, std::cerr,
                   platform::UserSettingsFolder());
  ctx.exitsAfterRun = true;
  return cli::Run(argc, argv, ctx);
}
