#include "naming/name_fields.h"

namespace quillmar::naming {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

/// The name without ".mp3", which every option 1 to 4 name ends in.
std::optional<std::u32string_view> Stem(std::u32string_view name) {
  constexpr std::u32string_view kExtension = U".mp3";
  if (name.size() < kExtension.size()) return std::nullopt;
  const std::u32string_view end = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < end.size(); ++i)
    if (Lower(end[i]) != kExtension[i]) return std::nullopt;
  return name.substr(0, name.size() - kExtension.size());
}

/// At the start of `s`: digits, then `suffix`, then `after`. The longest run
/// of digits that is so followed wins, so that an empty suffix leaves no
/// digit to the title. Gives the digits and what follows `after`.
std::optional<std::pair<std::u32string_view, std::u32string_view>> NumberThen(std::u32string_view s,
                                                                              std::u32string_view suffix,
                                                                              std::u32string_view after) {
  std::size_t digits = 0;
  while (digits < s.size() && IsDigit(s[digits])) ++digits;
  for (std::size_t n = digits; n > 0; --n) {
    const std::u32string_view rest = s.substr(n);
    if (rest.starts_with(suffix) && rest.substr(suffix.size()).starts_with(after))
      return std::pair{s.substr(0, n), rest.substr(suffix.size() + after.size())};
  }
  return std::nullopt;
}

/// "(artist)title": the artist ends at the ")" that closes the first "(",
/// so that an artist with parentheses of its own reads back whole.
std::optional<NameParts> ArtistTitle(std::u32string_view stem) {
  if (!stem.starts_with(U'(')) return std::nullopt;
  int depth = 0;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (stem[i] == U'(') ++depth;
    else if (stem[i] == U')' && --depth == 0) {
      NameParts p;
      p.artist = stem.substr(1, i - 1);
      p.title = stem.substr(i + 1);
      return p;
    }
  }
  return std::nullopt;
}

/// "(album" prefix number suffix ")title": the first place where the prefix,
/// a number, the suffix and ")" follow each other ends the album.
std::optional<NameParts> AlbumNumberTitle(std::u32string_view stem, std::u32string_view prefix,
                                          std::u32string_view suffix) {
  if (!stem.starts_with(U'(')) return std::nullopt;
  for (std::size_t at = 1; at < stem.size(); ++at) {
    const std::u32string_view rest = stem.substr(at);
    if (!rest.starts_with(prefix)) continue;
    if (auto number = NumberThen(rest.substr(prefix.size()), suffix, U")")) {
      NameParts p;
      p.album = stem.substr(1, at - 1);
      p.number = number->first;
      p.title = number->second;
      return p;
    }
  }
  return std::nullopt;
}

std::optional<NameParts> NumberTitle(std::u32string_view stem, std::u32string_view prefix, std::u32string_view suffix) {
  if (!stem.starts_with(prefix)) return std::nullopt;
  auto number = NumberThen(stem.substr(prefix.size()), suffix, U"");
  if (!number) return std::nullopt;
  NameParts p;
  p.number = number->first;
  p.title = number->second;
  return p;
}

}  // namespace

std::optional<NameParts> FieldsFromFileName(int option, std::u32string_view name, std::u32string_view prefix,
                                            std::u32string_view suffix) {
  const auto stem = Stem(name);
  if (!stem) return std::nullopt;
  std::optional<NameParts> parts;
  switch (option) {
    case 1:
      parts.emplace();
      parts->title = *stem;
      break;
    case 2: parts = ArtistTitle(*stem); break;
    case 3: parts = AlbumNumberTitle(*stem, prefix, suffix); break;
    case 4: parts = NumberTitle(*stem, prefix, suffix); break;
    default: break;
  }
  if (parts && parts->title.empty()) return std::nullopt;
  return parts;
}

}  // namespace quillmar::naming
