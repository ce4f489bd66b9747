/*
 * Searches a text from its end for characters barred from file names; an empty text passes.
 */
#include "naming/name_check.h"

namespace quillmar::naming {

bool CheckNameChars(std::u32string_view text) {
  static constexpr std::u32string_view kForbidden = U"?*;,:/\\\"<>|";
  for (auto it = text.rbegin(); it != text.rend(); ++it)
    if (kForbidden.find(*it) != std::u32string_view::npos) return false;
  return true;
}

}  // namespace quillmar::naming
