#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::platform {

/// The first CR or LF at or after `from`; npos when none.
std::size_t FindLineEnd(std::string_view bytes, std::size_t from);

/// Calls `line` with each line of `bytes` as SplitLines cuts them, without a
/// copy; at most `maxLines` lines.
template <typename Line>
void ForEachLine(std::string_view bytes, std::size_t maxLines, Line&& line) {
  std::size_t start = 0;
  for (std::size_t n = 0; start < bytes.size() && n < maxLines; ++n) {
    const std::size_t end = FindLineEnd(bytes, start);
    if (end == std::string_view::npos) {
      line(bytes.substr(start));
      break;
    }
    line(bytes.substr(start, end - start));
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
}

/// The lines of a text file: each ends at CR LF, a lone CR or a lone LF, and
/// the end is not part of it. A last line without an end is a line; nothing
/// follows a final end. At most `maxLines` lines are taken.
std::vector<std::string> SplitLines(std::string_view bytes,
                                    std::size_t maxLines = std::numeric_limits<std::size_t>::max());

}  // namespace quillmar::platform
