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

std::u32string FullWidthNameChars(std::u32string_view text) {
  std::u32string out(text);
  // The full-width forms of U+0021..U+007E lie 0xFEE0 above them.
  for (char32_t& c : out)
    if (!CheckNameChars(std::u32string_view(&c, 1))) c += 0xFEE0;
  return out;
}

NameParts WithFullWidthNames(int option, NameParts p) {
  if (option >= 1 && option <= 4) p.title = FullWidthNameChars(p.title);
  if (option == 2) p.artist = FullWidthNameChars(p.artist);
  if (option == 3) {
    p.album = FullWidthNameChars(p.album);
    p.number = FullWidthNameChars(p.number);
  }
  if (option == 4) {
    p.prefix = FullWidthNameChars(p.prefix);
    p.suffix = FullWidthNameChars(p.suffix);
    p.number = FullWidthNameChars(p.number);
  }
  if (option == 5) p.nameBox = FullWidthNameChars(p.nameBox);
  return p;
}

}  // namespace quillmar::naming
