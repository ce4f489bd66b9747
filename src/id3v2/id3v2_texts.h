#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/codec.h"

namespace quillmar::id3v2 {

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

/// How a text stands in its frame; None when the tag has no frame for it.
enum class Id3v2Encoding { None, Latin1, ShiftJisInLatin1, Utf16, Utf8 };

/// The word `show` prints for an encoding ("latin1", "shift-jis-in-latin1", "utf16", "utf8"; "" for None).
std::string_view Id3v2EncodingName(Id3v2Encoding e);

struct Id3v2Reading {
  Id3v2State state = Id3v2State::None;
  int version = 0;  // major version: 2, 3 or 4
  Id3v2Texts texts;
  /// Title, artist, album, year, comment, genre, in the order of Id3v2Texts.
  std::array<Id3v2Encoding, 6> encodings{};

  /// Whether some text is Shift-JIS in a Latin-1 frame.
  bool HasShiftJis() const;
  /// What the tag says; how each text was stored is not compared.
  bool operator==(const Id3v2Reading& o) const { return state == o.state && version == o.version && texts == o.texts; }
};

/// Whether the bytes of a Latin-1 frame are really code page 932: they
/// decode to text with at least one double-byte character and back to the
/// same bytes, and read as Latin-1 they would hold C1 control codes
/// (0x80-0x9F), which no Latin-1 text holds. Anything else stays Latin-1.
bool IsShiftJisInLatin1(const platform::Codec& codec, std::string_view bytes);

/// Bytes of the ID3v2 tag that `head` (the file's first 10 bytes or more)
/// announces, header and footer included; 0 when it announces none.
std::uint64_t Id3v2TagLength(std::string_view head);

/// Reads `tag`, the whole tag as Id3v2TagLength measures it. Readable only
/// when the frames can be walked to the padding as TagLib walks them.
/// The year is the first four characters of the recording time; the comment
/// is the first comment without a description; the genre as TagLib names it.
/// With `codec`, Latin-1 texts that IsShiftJisInLatin1 are read as code page 932.
Id3v2Reading ParseId3v2(std::string_view tag, const platform::Codec* codec = nullptr);

/// The ID3v2 tag at the start of the file, read without writing anything.
/// A tag reaching into the last 128 bytes of a file that ends in "TAG" is Unreadable.
Id3v2Reading ReadId3v2(const std::filesystem::path& path, std::error_code& ec, const platform::Codec* codec = nullptr);

enum class Id3v2RenderError {
  Unreadable = 1,  // ParseId3v2 does not read it
  OldVersion,      // ID3v2.2: no longer written
  Layout,          // unsynchronised, an extended header or a footer: not rewritten
  Link,            // the track is a symbolic link, which is never replaced
  NoEngine,        // the command line could not load its ID3v2 module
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

/// What an Enter writes into the ID3v2 tag.
struct Id3v2Edit {
  Id3v2Texts texts;
  /// The fields the user changed, in the order of Id3v2Texts: only their
  /// frames are written. An empty text removes its frames.
  std::array<bool, 6> changed{};
  /// A file without an ID3v2 tag gets one (2.3) holding the non-empty texts.
  bool create = false;
  /// With `codec`: Shift-JIS texts in Latin-1 frames are rewritten as UTF-16.
  bool repair = false;
  const platform::Codec* codec = nullptr;
};

/// `tag` with the changed texts of `edit` written into it, as the other
/// RenderId3v2 writes them, every other frame kept byte for byte. Every
/// duplicate of a written frame goes, and with the comment every other
/// comment without a description. The year goes into the frame the tag
/// holds it in (TYER or TDRC), else TYER in 2.3 and TDRC in 2.4. A text the
/// frame already holds leaves it as it is.
std::string RenderId3v2(std::string_view tag, const Id3v2Edit& edit, std::error_code& ec);

/// Whether ParseId3v2, RenderId3v2 and NewId3v2 can work: the command line
/// loads them as a module of its own when first asked, and `why` then says
/// what failed (naming the module). Always true where TagLib is linked in.
bool Id3v2EngineReady(std::string& why);

/// A new ID3v2.3 tag holding the non-empty `texts` (ASCII as Latin-1, other
/// texts as UTF-16 with a byte order mark), followed by padding; empty when
/// every text is empty.
std::string NewId3v2(const Id3v2Texts& texts);

}  // namespace quillmar::id3v2

template <>
struct std::is_error_code_enum<quillmar::id3v2::Id3v2RenderError> : std::true_type {};
