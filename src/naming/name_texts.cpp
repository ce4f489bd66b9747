#include "naming/name_texts.h"

#include "naming/name_check.h"
#include "naming/path_parts.h"

namespace quillmar::naming {
namespace {

/// Option 3 leaves the number's prefix and suffix to the file system, which
/// takes ':' and the like; a separator or a NUL would break the name itself.
bool OneName(std::u32string_view text) {
  return text.find(kSeparator) == std::u32string_view::npos && text.find(U'\0') == std::u32string_view::npos;
}

}  // namespace

NamePart FirstUnfitNamePart(int option, const NameParts& p) {
  using Module4::CheckNameChars;
  if (option >= 1 && option <= 4 && !CheckNameChars(p.title)) return NamePart::Title;
  if (option == 2 && !CheckNameChars(p.artist)) return NamePart::Artist;
  // The number box is tested too: a separator in it would move the file elsewhere.
  if (option == 3) {
    if (!CheckNameChars(p.album)) return NamePart::Album;
    if (!CheckNameChars(p.number)) return NamePart::Number;
    if (!OneName(p.prefix)) return NamePart::Prefix;
    if (!OneName(p.suffix)) return NamePart::Suffix;
  }
  if (option == 4) {
    if (!CheckNameChars(p.prefix)) return NamePart::Prefix;
    if (!CheckNameChars(p.suffix)) return NamePart::Suffix;
    if (!CheckNameChars(p.number)) return NamePart::Number;
  }
  if (option == 5 && !CheckNameChars(p.nameBox)) return NamePart::NameBox;
  return NamePart::None;
}

}  // namespace quillmar::naming
