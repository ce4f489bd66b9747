#pragma once

#include <string>
#include <string_view>

namespace quillmar::naming {

/// The separator of this platform's paths.
inline constexpr char32_t kSeparator = U'/';

/// What follows the last separator; empty when the path ends in one; the
/// whole path when it holds none.
std::u32string FileNamePart(std::u32string_view path, char32_t separator = kSeparator);
/// What precedes the last separator, without it; empty when there is none.
std::u32string FolderPart(std::u32string_view path, char32_t separator = kSeparator);

}  // namespace quillmar::naming
