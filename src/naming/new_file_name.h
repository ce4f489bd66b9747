#pragma once

#include <string>
#include <string_view>

namespace quillmar::naming {

/// The texts a new name is made of, as the boxes hold them.
struct NameParts {
  std::u32string title, artist, album, prefix, number, suffix, nameBox;
};

/// The new file name that naming option `option` (1 to 5) gives; empty for
/// any other option.
std::u32string NewFileName(int option, const NameParts& parts);
/// `name` in the folder of `path`; just `name` when the path names no folder.
std::u32string InSameFolder(std::u32string_view path, const std::u32string& name);

}  // namespace quillmar::naming
