/*
 * Turns the contents of the edit boxes into an ID3v2 edit, with the texts in the same order as the
 * `changed` flags.
 */
#include "edit/id3v2_edit.h"

#include <string_view>

namespace quillmar::edit {
namespace {

// Strips only plain spaces: "  ab " keeps 2 characters from place 2, and a text of nothing but
// spaces becomes empty.
std::u32string Trimmed(std::u32string_view text) {
  const std::size_t first = text.find_first_not_of(U' ');
  if (first == std::u32string_view::npos) return {};
  return std::u32string(text.substr(first, text.find_last_not_of(U' ') - first + 1));
}

}  // namespace

id3v2::Id3v2Edit Id3v2EditFor(const platform::Codec& codec, const tag::GenreTable& genres, const tag::FieldTexts& texts,
                              std::uint8_t genre, const std::array<bool, 6>& changed) {
  id3v2::Id3v2Edit e;
  const std::u32string name = genre == tag::kDefaultGenreByte ? std::u32string() : tag::GenreNameOf(genres, genre);
  e.texts = {Trimmed(texts.title), Trimmed(texts.artist),  Trimmed(texts.album),
             Trimmed(texts.year),  Trimmed(texts.comment), name};
  e.changed = changed;
  e.create = true;
  e.repair = true;
  // Only the address is kept, so the codec must outlive the edit.
  e.codec = &codec;
  return e;
}

}  // namespace quillmar::edit
