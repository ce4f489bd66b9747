#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codec.h"

namespace quillmar::tag {

/// The ID3v1 block: the file's last 128 bytes.
inline constexpr std::int64_t kBlockSize = 128;

struct FieldLayout {
  std::size_t offset;  // from the block's first byte, i.e. L - 128 + offset in the file
  std::size_t width;   // bytes on disk, characters in memory
};
inline constexpr FieldLayout kIdentifierField{0, 3};
inline constexpr FieldLayout kTitleField{3, 30};
inline constexpr FieldLayout kArtistField{33, 30};
inline constexpr FieldLayout kAlbumField{63, 30};
inline constexpr FieldLayout kYearField{93, 4};
inline constexpr FieldLayout kCommentField{97, 30};
inline constexpr std::size_t kGenreOffset = 127;

/// The block in memory: six fixed-width text fields. A field that was
/// assigned holds exactly its width in characters; one read from a file holds
/// what its bytes decode to.
struct TagBlock {
  std::u32string Identifier;
  std::u32string Title;
  std::u32string Artist;
  std::u32string Album;
  std::u32string Year;
  std::u32string Comment;

  bool operator==(const TagBlock&) const = default;
};

/// The first `width` characters of `text`, filled with spaces to `width`.
std::u32string FixWidth(std::u32string_view text, std::size_t width);

/// "TAG", 124 spaces, genre 255: appended when the user agrees to add a tag.
std::string FreshBlock();
/// "TAG" and 125 zero bytes: appended on the way to a RIFF MP3.
std::string BlankBlock();

/// True when `block` (128 bytes) begins with "TAG".
bool HasIdentifier(std::string_view block);

/// The text fields of a 128-byte block, each decoded from its own bytes.
TagBlock ParseBlock(const platform::Codec& codec, std::string_view block);

/// Cuts every text field whose byte length exceeds its width with CutToBytes and
/// fills it up again to its width in characters (title, artist, album, comment, year);
/// the comment to `commentWidth` bytes (CommentWidth).
void CutFieldsToWidths(const platform::Codec& codec, TagBlock& tag, std::size_t commentWidth = 30);

/// The 128 bytes written for `tag` (already cut) and `genre`: each text field's
/// first bytes, the comment without leading and trailing spaces after 30 spaces,
/// and `identifier` (the three bytes already on disk) kept as it is.
std::string RenderBlock(const platform::Codec& codec, const TagBlock& tag, std::uint8_t genre,
                        std::string_view identifier);

/// The bytes the comment may take: 28 while an ID3v1.1 track number `track`
/// (0 for none) keeps the field's last two bytes.
inline constexpr std::size_t CommentWidth(std::uint8_t track) {
  return track == 0 ? kCommentField.width : kCommentField.width - 2;
}

/// The ID3v1.1 track number of a 128-byte block: byte 126 when byte 125 is
/// zero; 0 for none.
std::uint8_t TrackNumberOf(std::string_view block);

/// `rendered` (RenderBlock of `tag`) with the ID3v1.1 track number `track`
/// put back into byte 126, the comment's text followed by zero bytes up to
/// byte 125, when the comment written takes 28 bytes or fewer; unchanged for
/// track 0 or a longer comment.
std::string KeepTrackNumber(const platform::Codec& codec, const TagBlock& tag, std::string rendered,
                            std::uint8_t track);

}  // namespace quillmar::tag
