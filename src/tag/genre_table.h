#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quillmar::tag {

/// Genre names and numbers as the genre files give them, line n -> entry n.
/// Entry 0 is never used; there is room for entries 1 to 156 and no more.
struct GenreTable {
  static constexpr int kEntries = 156;
  std::array<std::u32string, kEntries + 1> GenreNames;
  std::array<std::u32string, kEntries + 1> GenreNumbers;  // as written in the file
};

}  // namespace quillmar::tag
