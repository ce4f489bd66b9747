/*
 * Flattens a text to one line of UTF-8: CR LF becomes one space, a lone CR or LF one each.
 */
#include "cli/cli_prompts.h"

#include "platform/utf8.h"

namespace quillmar::cli {

std::string OneLine(const std::u32string& text) {
  std::u32string t;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
    t.push_back(text[i] == U'\n' || text[i] == U'\r' ? U' ' : text[i]);
  }
  return platform::ToUtf8(t);
}

}  // namespace quillmar::cli
