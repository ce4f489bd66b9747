#pragma once

#include <string>

namespace quillmar::cli {

/// A message of the core on one line: its line breaks become spaces.
std::string OneLine(const std::u32string& text);

}  // namespace quillmar::cli
