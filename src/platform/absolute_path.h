#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::platform {

/// `path` made absolute against `base` (an absolute folder) when it is
/// relative; empty and absolute paths stay as they are. Nothing is resolved:
/// ".." and links keep their meaning.
std::u32string AbsoluteFrom(std::u32string_view path, const std::filesystem::path& base);

/// `path` made absolute against the working folder of this moment, so that
/// no later step depends on it.
std::u32string AbsoluteNow(std::u32string_view path);

/// AbsoluteNow for each of `paths`, in place, the working folder read once
/// and only when one of them is relative.
void MakeAbsoluteNow(std::vector<std::u32string>& paths);

}  // namespace quillmar::platform
