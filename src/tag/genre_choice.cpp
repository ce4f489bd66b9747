/*
 * Turns a genre byte into the genre box's text and that text back into a byte, using the table
 * both ways.
 */
#include "tag/genre_choice.h"

namespace quillmar::tag {

ShownGenre ShowGenreFor(const GenreTable& table, std::uint8_t genre) {
  ShownGenre shown{GenreNameOf(table, genre), false};
  // An entry whose name is empty counts as no match.
  if (shown.text.empty()) shown = {std::u32string(kNoGenreText), true};
  return shown;
}

ChosenGenre GenreForName(const GenreTable& table, std::u32string_view name, std::uint8_t current) {
  ChosenGenre chosen{current, false};
  if (auto genre = GenreByteOf(table, name)) chosen.genre = *genre;
  // Checked after the lookup, so it wins over the table's number for this name.
  if (name == kDefaultGenreName) {
    chosen.genre = kDefaultGenreByte;
  } else if (name.empty()) {
    chosen = {kDefaultGenreByte, true};
  }
  return chosen;
}

}  // namespace quillmar::tag
