#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codec.h"
#include "tag/tag_block.h"

namespace quillmar::tag {

/// The five texts of a tag as the edit boxes hold them.
struct FieldTexts {
  std::u32string title, artist, album, year, comment;

  bool operator==(const FieldTexts&) const = default;
};

/// What an edit box shows of a field held in memory: its characters up to
/// its width in bytes, without trailing spaces, ended before a U+0000.
/// The `comment` also without spaces before that U+0000.
std::u32string ShownText(const platform::Codec& codec, std::u32string_view field, std::size_t width,
                         bool comment = false);
/// The five texts shown for `tag`, identifier aside.
FieldTexts ShownTexts(const platform::Codec& codec, const TagBlock& tag);
/// The same for a block read just now, whose fields become the texts.
FieldTexts ShownTexts(const platform::Codec& codec, TagBlock&& tag);

/// The edit boxes' texts assigned to the fixed-width fields of `tag`: each
/// keeps its first width characters and is filled with spaces.
void AssignFields(TagBlock& tag, const FieldTexts& texts);

/// The 128 bytes of `texts` and `genre` with the ID3v1.1 track number
/// `trackNumber` (0 for none): the bytes AssignFields, CutFieldsToWidths to
/// CommentWidth(trackNumber), RenderBlock and KeepTrackNumber make, put
/// together in one buffer.
std::string BlockOf(const platform::Codec& codec, const FieldTexts& texts, std::uint8_t genre,
                    std::uint8_t trackNumber);

}  // namespace quillmar::tag
