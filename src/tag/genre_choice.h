#pragma once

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

}  // namespace quillmar::tag
