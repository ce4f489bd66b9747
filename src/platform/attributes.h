#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace quillmar::platform {

/// The attribute word (see attr) of the file at `path` whose status is `st`.
std::uint32_t AttributesOf(const struct stat& st, std::string_view path);

}  // namespace quillmar::platform
