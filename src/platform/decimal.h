#pragma once

#include <optional>
#include <string_view>

namespace quillmar::platform {

/// The value of `text`, an optional '-', digits with at most one '.' and an
/// optional exponent ('e', an optional '-', digits), rounded to the nearest
/// double whatever the locale says a decimal point is. Nothing when it is
/// out of a double's range either way.
std::optional<double> DecimalValue(std::string_view text);

}  // namespace quillmar::platform
