/*
 * Makes relative paths absolute by putting a folder's text in front of them, without looking at
 * the files they name. When the working folder cannot be read, the paths stay relative and no
 * error is reported.
 */
#include "platform/absolute_path.h"

#include "platform/utf8.h"

namespace quillmar::platform {

std::u32string AbsoluteFrom(std::u32string_view path, const std::filesystem::path& base) {
  if (path.empty() || path.front() == U'/') return std::u32string(path);
  std::u32string out = FromPath(base);
  // A base of "/" already ends in the separator: "a.mp3" becomes "/a.mp3", not "//a.mp3".
  if (out.empty() || out.back() != U'/') out += U'/';
  out += path;
  return out;
}

std::u32string AbsoluteNow(std::u32string_view path) {
  if (path.empty() || path.front() == U'/') return std::u32string(path);
  std::error_code ec;
  const auto here = std::filesystem::current_path(ec);
  if (ec) return std::u32string(path);
  return AbsoluteFrom(path, here);
}

void MakeAbsoluteNow(std::vector<std::u32string>& paths) {
  std::u32string base;
  bool looked = false;
  for (auto& path : paths) {
    if (path.empty() || path.front() == U'/') continue;
    // Read at the first relative path and then reused, so the whole list gets one base.
    if (!looked) {
      looked = true;
      std::error_code ec;
      const auto here = std::filesystem::current_path(ec);
      if (ec) return;  // each path stays as it is, as AbsoluteNow leaves it
      base = FromPath(here);
      if (base.empty() || base.back() != U'/') base += U'/';
    }
    path.insert(0, base);
  }
}

}  // namespace quillmar::platform
