#include "tag/field_texts.h"

#include <algorithm>
#include <cstdint>

#include "tag/text_rules.h"

namespace quillmar::tag {

std::u32string ShownText(const platform::Codec& codec, std::u32string_view field, std::size_t width, bool comment) {
  // A field within its width decodes whole: only the shown part is copied.
  if (codec.ByteLength(field) <= static_cast<std::int64_t>(width)) return FieldDisplayText(field, comment);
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

namespace {

/// Puts `text` into the field `f` of `block` (filled with spaces) as the tag
/// block's own steps put it: the text's first f.width characters padded with
/// spaces, cut to `limit` bytes (a double-byte character cut in two becomes
/// a zero byte), encoded; for the comment, without the spaces at either end.
/// The same bytes, without a string made on the way for a text in ASCII.
/// Returns how many bytes went in.
std::size_t PutField(const platform::Codec& codec, std::string& block, FieldLayout f, std::u32string_view text,
                     std::size_t limit, bool trimmed) {
  const std::u32string_view v = text.substr(0, f.width);
  const auto ascii = [](char32_t c) { return c >= 0x20 && c < 0x7f; };
  // A byte a character: the cut is at the limit.
  std::size_t count = 0, keep = limit;
  bool zero = false;
  // Past the text the padding counts a byte a space.
  if (!std::all_of(v.begin(), v.end(), ascii))
    for (std::size_t j = 1; j <= limit; ++j) {
      count += j <= v.size() && codec.IsDoubleByte(v[j - 1]) ? 2 : 1;
      if (count == limit) {
        keep = j;
        break;
      }
      if (count == limit + 1) {
        keep = j - 1;
        zero = true;
        break;
      }
    }
  std::u32string_view kept = v.substr(0, std::min(keep, v.size()));
  if (trimmed) {
    while (!kept.empty() && kept.front() == U' ') kept.remove_prefix(1);
    if (!zero)
      while (!kept.empty() && kept.back() == U' ') kept.remove_suffix(1);
  }
  char* at = block.data() + f.offset;
  std::size_t n = 0;
  if (std::all_of(kept.begin(), kept.end(), ascii)) {
    for (const char32_t c : kept) at[n++] = static_cast<char>(c);
  } else {
    const std::string bytes = codec.Encode(kept);
    n = std::min(bytes.size(), static_cast<std::size_t>(f.width));
    std::copy_n(bytes.data(), n, at);
  }
  if (zero && n < f.width) at[n++] = '\0';
  return n;
}

}  // namespace

std::string BlockOf(const platform::Codec& codec, const FieldTexts& texts, std::uint8_t genre,
                    std::uint8_t trackNumber) {
  std::string block(static_cast<std::size_t>(kBlockSize), ' ');
  block.replace(0, 3, "TAG");
  PutField(codec, block, kTitleField, texts.title, kTitleField.width, false);
  PutField(codec, block, kArtistField, texts.artist, kArtistField.width, false);
  PutField(codec, block, kAlbumField, texts.album, kAlbumField.width, false);
  PutField(codec, block, kYearField, texts.year, kYearField.width, false);
  const std::size_t commentWidth = CommentWidth(trackNumber);
  const std::size_t used = PutField(codec, block, kCommentField, texts.comment,
                                    std::min(commentWidth, static_cast<std::size_t>(kCommentField.width)), true);
  block[kGenreOffset] = static_cast<char>(genre);
  // ID3v1.1: the comment's text (cut to 28 bytes above), then zero bytes up
  // to byte 125; 126 the track.
  if (trackNumber != 0) {
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(kCommentField.offset + used), block.begin() + 126, '\0');
    block[126] = static_cast<char>(trackNumber);
  }
  return block;
}

}  // namespace quillmar::tag
