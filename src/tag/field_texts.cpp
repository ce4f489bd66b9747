#include "tag/field_texts.h"

#include <cstdint>

#include "tag/text_rules.h"

namespace quillmar::tag {

std::u32string ShownText(const platform::Codec& codec, std::u32string_view field, std::size_t width, bool comment) {
  std::u32string shown = DecodeField(codec, field, static_cast<std::uint8_t>(width));
  CutToDisplayText(shown, comment);
  return shown;
}

FieldTexts ShownTexts(const platform::Codec& codec, const TagBlock& tag) {
  return {ShownText(codec, tag.Title, kTitleField.width), ShownText(codec, tag.Artist, kArtistField.width),
          ShownText(codec, tag.Album, kAlbumField.width), ShownText(codec, tag.Year, kYearField.width),
          ShownText(codec, tag.Comment, kCommentField.width, true)};
}

FieldTexts ShownTexts(const platform::Codec& codec, TagBlock&& tag) {
  auto shown = [&](std::u32string& field, std::size_t width, bool comment = false) {
    // DecodeField gives back a field within its width whole: no copy needed.
    if (codec.ByteLength(field) > static_cast<std::int64_t>(width))
      field = DecodeField(codec, field, static_cast<std::uint8_t>(width));
    CutToDisplayText(field, comment);
    return std::move(field);
  };
  FieldTexts texts;
  texts.title = shown(tag.Title, kTitleField.width);
  texts.artist = shown(tag.Artist, kArtistField.width);
  texts.album = shown(tag.Album, kAlbumField.width);
  texts.year = shown(tag.Year, kYearField.width);
  texts.comment = shown(tag.Comment, kCommentField.width, true);
  return texts;
}

void AssignFields(TagBlock& tag, const FieldTexts& texts) {
  tag.Title = FixWidth(texts.title, kTitleField.width);
  tag.Artist = FixWidth(texts.artist, kArtistField.width);
  tag.Album = FixWidth(texts.album, kAlbumField.width);
  tag.Year = FixWidth(texts.year, kYearField.width);
  tag.Comment = FixWidth(texts.comment, kCommentField.width);
}

}  // namespace quillmar::tag
