/*
 * Splits a path at its last separator by text alone, without asking the file system.
 */
#include "naming/path_parts.h"

namespace quillmar::naming {

std::u32string FileNamePart(std::u32string_view path, char32_t separator) {
  if (path.empty() || path.back() == separator) return {};
  const auto p = path.rfind(separator);
  if (p == std::u32string_view::npos) return std::u32string(path);
  return std::u32string(path.substr(p + 1));
}

std::u32string FolderPart(std::u32string_view path, char32_t separator) {
  const auto p = path.rfind(separator);
  if (p == std::u32string_view::npos) return {};
  // "/a.mp3" gives an empty folder, just as "a.mp3" does; InSameFolder tests for the separator
  // itself.
  return std::u32string(path.substr(0, p));
}

}  // namespace quillmar::naming
