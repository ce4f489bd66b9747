#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quillmar::platform {

// File names and arguments are UTF-8. A byte that is not valid UTF-8 maps to
// U+DC80..U+DCFF and back, so any name on disk survives the round trip.
std::u32string FromUtf8(std::string_view utf8);
/// The system's words for `ec`, for a message that says why.
std::u32string ErrorText(const std::error_code& ec);
std::string ToUtf8(std::u32string_view text);
/// ToUtf8(text) appended to `out`.
void AppendUtf8(std::u32string_view text, std::string& out);

std::filesystem::path ToPath(std::u32string_view text);
std::u32string FromPath(const std::filesystem::path& path);

}  // namespace quillmar::platform
