/*
 * Builds the attribute word from the mode bits and the path's text.
 */
#include "platform/attributes.h"

#include "platform/files.h"

namespace quillmar::platform {

std::uint32_t AttributesOf(const struct stat& st, std::string_view path) {
  std::uint32_t a = 0;
  if (!(st.st_mode & S_IWUSR)) a |= attr::ReadOnly;
  const std::size_t slash = path.rfind('/');
  // Without a slash the whole path is the name; "a/.b" tests ".b".
  if (path.substr(slash == std::string_view::npos ? 0 : slash + 1).starts_with('.')) a |= attr::Hidden;
  if (S_ISDIR(st.st_mode)) a |= attr::Directory;
  return a;
}

}  // namespace quillmar::platform
