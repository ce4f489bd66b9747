#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::platform {

/// The lines of a text file: each ends at CR LF, a lone CR or a lone LF, and
/// the end is not part of it. A last line without an end is a line; nothing
/// follows a final end. At most `maxLines` lines are taken.
std::vector<std::string> SplitLines(std::string_view bytes,
                                    std::size_t maxLines = std::numeric_limits<std::size_t>::max());

}  // namespace quillmar::platform
