#include "naming/ensure_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "platform/utf8.h"

namespace quillmar::naming {
namespace {

bool CannotCreate(platform::Prompts& prompts, const std::u32string& folder, const std::error_code& ec) {
  prompts.MsgBox({U"Cannot create the folder \"" + folder + U"\" (" + platform::FromUtf8(ec.message()) +
                      U").\r\nNo file was moved.",
                  platform::Buttons::Ok, platform::Icon::Critical, U""});
  return false;
}

}  // namespace

bool EnsureFolder(platform::Prompts& prompts, const std::u32string& folder) {
  if (folder.empty() || folder.find(U'\0') != std::u32string::npos)
    return CannotCreate(prompts, folder, std::make_error_code(std::errc::invalid_argument));
  const std::filesystem::path path = platform::ToPath(folder);
  // A file at the path is as good as a folder here; the move then reports it.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;

  const auto answer = prompts.MsgBox(
      {U"そのフォルダはないみたいだけど、作る？", platform::Buttons::OkCancel, platform::Icon::None, U"おおっと！"});
  if (answer != platform::Answer::Ok) {
    prompts.MsgBox({U"ファイルの移動を中止します", platform::Buttons::Ok, platform::Icon::None, U""});
    return false;
  }
  // One level only: a missing parent is reported, not made.
  if (::mkdir(path.c_str(), 0777) != 0) return CannotCreate(prompts, folder, {errno, std::generic_category()});
  return true;
}

}  // namespace quillmar::naming
