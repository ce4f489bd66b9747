#pragma once

#include <string>

#include "platform/prompts.h"

namespace quillmar::naming {

/// True when something stands at `folder` or the user had it created; false
/// after the user declined (with the cancellation message) or the folder
/// could not be made (with a message saying why).
bool EnsureFolder(platform::Prompts& prompts, const std::u32string& folder);

}  // namespace quillmar::naming
