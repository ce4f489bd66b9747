#pragma once

#include "naming/new_file_name.h"

namespace quillmar::naming {

/// The texts a naming option puts into a new name.
enum class NamePart { None, Title, Artist, Album, Prefix, Number, Suffix, NameBox };

/// The first text that naming option `option` (0 to 5) would put into a new
/// name and that may not go there; None when every one may. Tested before
/// anything is written.
NamePart FirstUnfitNamePart(int option, const NameParts& parts);

/// `text` with each character a file name may not hold (\ / : , ; * ? " < > |)
/// replaced by its full-width form (＼ ／ ： ， ； ＊ ？ ＂ ＜ ＞ ｜).
std::u32string FullWidthNameChars(std::u32string_view text);
/// The texts that FirstUnfitNamePart checks for `option`, each through FullWidthNameChars.
NameParts WithFullWidthNames(int option, NameParts parts);

}  // namespace quillmar::naming
