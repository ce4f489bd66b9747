#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quillmar::tag {

/// The six texts of an ID3v2 tag that stand beside the ID3v1 fields.
struct Id3v2Texts {
  std::u32string Title, Artist, Album, Year, Comment, Genre;

  bool operator==(const Id3v2Texts&) const = default;
};

enum class Id3v2State {
  None,        // the file does not begin with an ID3v2 tag
  Readable,    // texts read; `version` says which
  Unreadable,  // it begins with "ID3" but the tag cannot be parsed
};

struct Id3v2Reading {
  Id3v2State state = Id3v2State::None;
  int version = 0;  // major version: 2, 3 or 4
  Id3v2Texts texts;

  bool operator==(const Id3v2Reading&) const = default;
};

/// Bytes of the ID3v2 tag that `head` (the file's first 10 bytes or more)
/// announces, header and footer included; 0 when it announces none.
std::uint64_t Id3v2TagLength(std::string_view head);

/// Reads `tag`, the whole tag as Id3v2TagLength measures it. Readable only
/// when the frames can be walked to the padding as TagLib walks them.
/// The year is the first four characters of the recording time; the comment
/// is the first comment without a description; the genre as TagLib names it.
Id3v2Reading ParseId3v2(std::string_view tag);

/// The ID3v2 tag at the start of the file, read without writing anything.
/// A tag reaching into the last 128 bytes of a file that ends in "TAG" is Unreadable.
Id3v2Reading ReadId3v2(const std::filesystem::path& path, std::error_code& ec);

enum class Id3v2RenderError {
  Unreadable = 1,  // ParseId3v2 does not read it
  OldVersion,      // ID3v2.2: no longer written
  Layout,          // unsynchronised, an extended header or a footer: not rewritten
  Link,            // the track is a symbolic link, which is never replaced
};
const std::error_category& Id3v2RenderCategory();
std::error_code make_error_code(Id3v2RenderError e);

/// `tag` with the six texts written into it, keeping its version, its header
/// flags and every other frame byte for byte, in place. Only the frames whose
/// text differs from `texts` are replaced (TIT2, TPE1, TALB, TYER in 2.3 or
/// TDRC in 2.4, the comment without a description, TCON), each where the old
/// one stood or after the last frame; an empty text removes its frame. The
/// tag keeps its length while the frames fit, padding with zeros.
/// Returns the tag unchanged when no text differs.
std::string RenderId3v2(std::string_view tag, const Id3v2Texts& texts, std::error_code& ec);

}  // namespace quillmar::tag

template <>
struct std::is_error_code_enum<quillmar::tag::Id3v2RenderError> : std::true_type {};
