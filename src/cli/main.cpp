#include <filesystem>
#include <iostream>

#include "cli/cli.h"
#include "platform/posix/cp932_table_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/user_settings_folder.h"

namespace {

/// The folder of the resolved executable, where the window reads its settings files too.
std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::weakly_canonical(std::filesystem::absolute(argv0, ec), ec);
  return exe.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmar;
  platform::PosixFiles files;
  // Tables rather than iconv: nothing to load before the first file.
  platform::Cp932TableCodec codec;
  cli::Context ctx(files, codec, ProgramFolder(argv[0]), std::cin, std::cout, std::cerr, platform::UserSettingsFolder());
  return cli::Run(argc, argv, ctx);
}
