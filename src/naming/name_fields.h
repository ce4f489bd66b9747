#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "naming/new_file_name.h"

namespace quillmar::naming {

/// The fields a file name gives when read back after naming option `option`
/// (1 to 4) with these number prefix and suffix: the title always, the
/// artist for option 2, the album and the number for option 3, the number for
/// option 4; the other members stay empty. Nothing when the name does not fit
/// the option, or when it ends in no ".mp3" (in any letter case) or leaves the
/// title empty. A number is one or more digits.
std::optional<NameParts> FieldsFromFileName(int option, std::u32string_view name, std::u32string_view prefix,
                                            std::u32string_view suffix);

}  // namespace quillmar::naming
