#pragma once

#include <string_view>

namespace quillmar::naming {

namespace Module4 {

/// True when `text` holds none of ? * ; , : / \ " < > | (the whole text is checked, whatever its length).
bool CheckNameChars(std::u32string_view text);

}  // namespace Module4

}  // namespace quillmar::naming
