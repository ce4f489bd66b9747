/*
 * Converts between the 128 bytes of an ID3v1 tag and the decoded texts of a TagBlock. Text is
 * measured in two units: FixWidth counts characters, while the cutting and rendering functions
 * count encoded bytes. CutFieldsToWidths shortens the texts, RenderBlock lays them out, and
 * KeepTrackNumber then works on the rendered bytes, so it needs the same codec and tag that
 * RenderBlock was given.
 */
#include "tag/tag_block.h"

#include <algorithm>

#include "tag/text_rules.h"

namespace quillmar::tag {
namespace {

void CutField(const platform::Codec& codec, std::u32string& field, std::size_t width, std::size_t bytes) {
  const auto limit = static_cast<std::int32_t>(bytes);
  // Thirty characters of two bytes each make 60 bytes; cut to 30 bytes they leave 15 characters,
  // which FixWidth pads back to 30. A field within the limit is left as it is.
  if (ByteLength(codec, field) > limit) field = FixWidth(CutToBytes(codec, field, limit), width);
}

void CutField(const platform::Codec& codec, std::u32string& field, std::size_t width) {
  CutField(codec, field, width, width);
}

void Put(std::string& block, FieldLayout f, std::string_view bytes) {
  // Longer bytes are clipped so they cannot run into the next field; shorter ones leave the
  // block's filler behind them.
  std::string_view b = bytes.substr(0, f.width);
  std::copy(b.begin(), b.end(), block.begin() + static_cast<std::ptrdiff_t>(f.offset));
}

// The result points into the caller's text, which must outlive it.
std::u32string_view TrimSpaces(std::u32string_view s) {
  while (!s.empty() && s.front() == U' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == U' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::u32string FixWidth(std::u32string_view text, std::size_t width) {
  std::u32string out(text.substr(0, width));
  out.resize(width, U' ');
  return out;
}

std::string FreshBlock() {
  // 3 + 124 spaces + 1 makes 128 bytes, with 0xFF in the last one.
  std::string b = "TAG" + std::string(124, ' ');
  b.push_back('\xFF');
  return b;
}

std::string BlankBlock() { return "TAG" + std::string(125, '\0'); }

bool HasIdentifier(std::string_view block) { return block.size() >= 3 && block.substr(0, 3) == "TAG"; }

TagBlock ParseBlock(const platform::Codec& codec, std::string_view block) {
  // substr throws when the offset lies past the end, so `block` should be a full 128 bytes.
  auto field = [&](FieldLayout f) { return codec.Decode(block.substr(f.offset, f.width)); };
  TagBlock t;
  t.Identifier = field(kIdentifierField);
  t.Title = field(kTitleField);
  t.Artist = field(kArtistField);
  t.Album = field(kAlbumField);
  t.Year = field(kYearField);
  t.Comment = field(kCommentField);
  return t;
}

void CutFieldsToWidths(const platform::Codec& codec, TagBlock& tag, std::size_t commentWidth) {
  CutField(codec, tag.Title, kTitleField.width);
  CutField(codec, tag.Artist, kArtistField.width);
  CutField(codec, tag.Album, kAlbumField.width);
  // A smaller `commentWidth` lowers only the byte limit: at 28 the text is cut to 28 bytes but
  // still padded to 30 characters.
  CutField(codec, tag.Comment, kCommentField.width, std::min(commentWidth, kCommentField.width));
  CutField(codec, tag.Year, kYearField.width);
}

std::string RenderBlock(const platform::Codec& codec, const TagBlock& tag, std::uint8_t genre,
                        std::string_view identifier) {
  // Starting from spaces is what pads every field shorter than its width.
  std::string block(kBlockSize, ' ');
  Put(block, kIdentifierField, identifier);
  Put(block, kTitleField, codec.Encode(tag.Title));
  Put(block, kArtistField, codec.Encode(tag.Artist));
  Put(block, kAlbumField, codec.Encode(tag.Album));
  // Offset 97: 30 spaces, then the comment from the field's first byte.
  Put(block, kCommentField, codec.Encode(TrimSpaces(tag.Comment)));
  Put(block, kYearField, codec.Encode(tag.Year));
  block[kGenreOffset] = static_cast<char>(genre);
  return block;
}

std::uint8_t TrackNumberOf(std::string_view block) {
  // ID3v1.1: byte 125 zero, byte 126 the track.
  if (block.size() != static_cast<std::size_t>(kBlockSize) || block[125] != '\0') return 0;
  // Zero here also reads as no track, the same answer as for a block without the zero marker.
  return static_cast<std::uint8_t>(block[126]);
}

std::string KeepTrackNumber(const platform::Codec& codec, const TagBlock& tag, std::string rendered,
                            std::uint8_t track) {
  if (track == 0 || rendered.size() != static_cast<std::size_t>(kBlockSize)) return rendered;
  // Encoded and trimmed just as RenderBlock does it, so `used` tells where the text ends in the
  // rendered bytes.
  const std::size_t used = codec.Encode(TrimSpaces(tag.Comment)).size();
  // A comment too long to leave room wins over the track number, which is then dropped.
  if (used > CommentWidth(track)) return rendered;
  // ID3v1.1: the comment's text, then zero bytes up to byte 125; 126 the track.
  std::fill(rendered.begin() + static_cast<std::ptrdiff_t>(kCommentField.offset + used), rendered.begin() + 126, '\0');
  // With a four-byte comment at offset 97, bytes 101 to 125 are now zero and the track follows
  // them.
  rendered[126] = static_cast<char>(track);
  return rendered;
}

}  // namespace quillmar::tag
