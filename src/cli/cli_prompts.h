#pragma once

#include <vector>

#include "platform/prompts.h"

namespace quillmar::cli {

/// Nothing is asked at a terminal: each question the core would put to the
/// user gets the answer that an option gave, and every message is kept for
/// the command to report.
class CliPrompts final : public platform::Prompts {
 public:
  /// The answer to an OK / Cancel question (creating a folder).
  bool okToCreate = false;
  /// The answer to a Yes / No question (replacing a file).
  bool yes = false;
  std::vector<platform::Message> asked;

  platform::Answer MsgBox(const platform::Message& message) override;
  std::u32string BrowseForFolder(const std::u32string&) override { return {}; }
  std::u32string ShowOpenFileDialog(platform::Window, const std::u32string&, const std::u32string&) override {
    return {};
  }
};

/// A message of the core on one line: its line breaks become spaces.
std::string OneLine(const std::u32string& text);

}  // namespace quillmar::cli
