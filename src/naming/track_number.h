#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmar::naming {

/// The number box's text for the entry at `index` (0-based): "01" to "09", then "10" on.
std::u32string TrackNumberAt(int index);

/// The number box's text after `text` with "start from this number": the
/// next number with the same leading zero rule; nothing when `text` is no
/// whole number from 0 to 32766 (spaces around it allowed) to go on from.
std::optional<std::u32string> NextTrackNumber(std::u32string_view text);

}  // namespace quillmar::naming
