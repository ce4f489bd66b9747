/*
 * Looks at a destination folder, makes it and words the message when that fails. The look changes
 * nothing on disk, and both steps refuse an empty name or one with a NUL, which would cut the path
 * short.
 */
#include "naming/ensure_folder.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/utf8.h"

namespace quillmar::naming {

FolderCheck CheckFolder(const std::u32string& folder) {
  if (folder.empty() || folder.find(U'\0') != std::u32string::npos)
    return {FolderCheck::State::Unusable, std::make_error_code(std::errc::invalid_argument)};
  struct stat st {};
  if (::stat(platform::ToPath(folder).c_str(), &st) == 0) return {FolderCheck::State::Present, {}};
  // Whatever made stat fail, the answer is Missing; the precise reason comes from mkdir if
  // CreateFolder is tried.
  return {FolderCheck::State::Missing, {}};
}

std::error_code CreateFolder(const std::u32string& folder) {
  if (folder.empty() || folder.find(U'\0') != std::u32string::npos)
    return std::make_error_code(std::errc::invalid_argument);
  if (::mkdir(platform::ToPath(folder).c_str(), 0777) != 0) return {errno, std::generic_category()};
  return {};
}

std::u32string CannotCreateFolderText(const std::u32string& folder, const std::error_code& ec) {
  return U"Cannot create the folder \"" + folder + U"\" (" + platform::ErrorText(ec) + U").\r\nNo file was moved.";
}

}  // namespace quillmar::naming
