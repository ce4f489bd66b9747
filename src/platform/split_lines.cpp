#include "platform/split_lines.h"

namespace quillmar::platform {
std::size_t FindLineEnd(std::string_view bytes, std::size_t from) {
  // A plain scan: find_first_of asks its two-byte set once per byte.
  for (std::size_t i = from; i < bytes.size(); ++i)
    if (bytes[i] == '\r' || bytes[i] == '\n') return i;
  return std::string_view::npos;
}

std::vector<std::string> SplitLines(std::string_view bytes, std::size_t maxLines) {
  // CR and LF never occur inside a double-byte character of code page 932,
  // so the bytes can be split before they are decoded.
  std::vector<std::string> lines;
  ForEachLine(bytes, maxLines, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace quillmar::platform
