#pragma once

#include <string_view>

namespace quillmar::naming {

/// True when `text` holds none of ? * ; , : / \ " < > | (the whole text is checked, whatever its length).
bool CheckNameChars(std::u32string_view text);

}  // namespace quillmar::naming
