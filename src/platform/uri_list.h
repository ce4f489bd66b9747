#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar::platform {

/// The local file paths of a text/uri-list (what a file manager drops), as
/// raw bytes, in order. Comment lines and URIs that name no local file are
/// left out.
std::vector<std::string> LocalPathsOfUriList(std::string_view uriList);
/// The same paths as program text (see FromUtf8).
std::vector<std::u32string> LocalFilePathsOfUriList(std::string_view uriList);

}  // namespace quillmar::platform
