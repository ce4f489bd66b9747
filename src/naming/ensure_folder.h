#pragma once

#include <string>
#include <system_error>

namespace quillmar::naming {

/// What stands at a move's destination folder, before anything is made.
struct FolderCheck {
  enum class State {
    Present,   // a folder, or anything else: the move then says what it is
    Missing,   // nothing there; CreateFolder can make it
    Unusable,  // no folder can be made under that name
  } state = State::Unusable;
  std::error_code error;  // Unusable
};

FolderCheck CheckFolder(const std::u32string& folder);

/// Makes the folder, one level only: a missing parent is reported, not made.
std::error_code CreateFolder(const std::u32string& folder);

/// The message for a folder that CheckFolder or CreateFolder refused.
std::u32string CannotCreateFolderText(const std::u32string& folder, const std::error_code& ec);

}  // namespace quillmar::naming
