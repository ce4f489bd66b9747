#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::testing {

/// An ID3v2 tag as a ripper leaves it, made by TagLib: the six texts, and
/// beside them a picture, a track number and a described comment (iTunes'
/// normalisation data), which a write must keep.
struct Id3v2Fields {
  int version = 3;
  std::u32string title, artist, album, year, comment, genre;
  bool others = true;
};

/// The rendered tag (TagLib's own padding after the frames).
std::string MakeId3v2(const Id3v2Fields& fields);

/// One frame of a tag as it lies on disk: its ID and its bytes, header included.
struct RawId3v2Frame {
  std::string id;
  std::string bytes;
  bool operator==(const RawId3v2Frame&) const = default;
};

/// The frames of a plain 2.3 or 2.4 tag (no unsynchronisation, extended
/// header or footer), walked to the padding.
std::vector<RawId3v2Frame> RawFrames(std::string_view tag);
/// The IDs of RawFrames(tag), in order.
std::vector<std::string> FrameIds(std::string_view tag);

/// A frame of `version` (3 or 4) with `body` as its content and no flags.
std::string RawFrame(int version, std::string_view id, std::string_view body);
/// `tag` with `frame` added after its last frame, the header's size grown by it.
std::string WithFrame(std::string_view tag, std::string_view frame);
/// A tag of `version` holding `frames` one after the other, then `padding` zero bytes.
std::string RawTag(int version, const std::vector<std::string>& frames, std::size_t padding = 64);
/// A text frame's content: Latin-1 (its bytes as given), or UTF-16 with a byte order mark.
std::string Latin1Body(std::string_view bytes);
std::string Utf16Body(std::u32string_view text);
/// A COMM frame's content in Latin-1.
std::string CommentBody(std::string_view language, std::string_view description, std::string_view text);

/// The tag's size as its header gives it, header included.
std::uint64_t TagSize(std::string_view tag);

}  // namespace quillmar::testing
