#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tag/genre_table.h"

namespace quillmar::tag {

/// What the genre box shows for a genre byte.
struct ShownGenre {
  std::u32string text;       // the table's name, or "[No Genre]"
  bool noSuchGenre = false;  // no entry names the byte: the user is told so
};
ShownGenre ShowGenreFor(const GenreTable& table, std::uint8_t genre);

/// The genre byte written for the genre box's text `name`, given the byte
/// the track holds now.
struct ChosenGenre {
  std::uint8_t genre = kDefaultGenreByte;
  bool noSuchGenre = false;  // the box was empty: the user is told so
};
ChosenGenre GenreForName(const GenreTable& table, std::u32string_view name, std::uint8_t current);

/// The byte written for a genre box left as it was shown for `genre`:
/// GenreForName(table, ShowGenreFor(table, genre).text, genre).genre, for a
/// table given as `number(n)` (entry n's number text) and `nameIs(n, text)`
/// (whether entry n's name is `text`), so that no name need be decoded that
/// the answer does not turn on. `name(n)` is entry n's name.
template <typename Number, typename Name, typename NameIs>
std::uint8_t KeptGenre(std::uint8_t genre, Number&& number, Name&& name, NameIs&& nameIs) {
  // What the box shows: the last entry carrying the byte, by the table's rule.
  std::u32string shown;
  for (std::size_t n = GenreTable::kEntries; n >= 1; --n) {
    if (GenreNumberValue(number(n)) == genre) {
      shown = name(n);
      break;
    }
  }
  if (shown.empty()) shown = kNoGenreText;
  if (shown == kDefaultGenreName) return kDefaultGenreByte;
  // And back: the last entry 1..155 of that name whose number is a genre byte.
  std::optional<std::uint8_t> found;
  for (std::size_t n = 1; n <= GenreTable::kEntries - 1; ++n) {
    const auto b = GenreByteFromNumber(number(n));
    if (b && nameIs(n, std::u32string_view(shown))) found = b;
  }
  return found ? *found : genre;
}

}  // namespace quillmar::tag
