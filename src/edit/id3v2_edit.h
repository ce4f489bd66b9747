#pragma once

#include <array>
#include <cstdint>

#include "id3v2/id3v2_texts.h"
#include "platform/codec.h"
#include "tag/field_texts.h"
#include "tag/genre_table.h"

namespace quillmar::edit {

/// What an Enter writes into the ID3v2 tag beside its block: the edit boxes'
/// `texts` whole, without the spaces around them that the block does not keep
/// either, and `genre` by its name (byte 255, what taggers write for no genre,
/// never names one); only the `changed` fields (title, artist, album, year,
/// comment, genre). A file without the tag gets one; Shift-JIS texts in
/// Latin-1 frames are repaired.
id3v2::Id3v2Edit Id3v2EditFor(const platform::Codec& codec, const tag::GenreTable& genres, const tag::FieldTexts& texts,
                              std::uint8_t genre, const std::array<bool, 6>& changed);

}  // namespace quillmar::edit
