#include "platform/absolute_path.h"

#include "platform/utf8.h"

namespace quillmar::platform {

std::u32string AbsoluteFrom(std::u32string_view path, const std::filesystem::path& base) {
  if (path.empty() || path.front() == U'/') return std::u32string(path);
  std::u32string out = FromPath(base);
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

}  // namespace quillmar::platform
