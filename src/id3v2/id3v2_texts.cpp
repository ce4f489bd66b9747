/*
 * Works out a tag's length from its header, recognises Shift-JIS text stored as Latin-1 and
 * supplies the error codes for rendering. It also turns a plain set of texts into an edit, by
 * comparing them with what the tag holds, and passes that to the RenderId3v2 overload that takes
 * an edit. Everything here works on bytes already in memory.
 */
#include "id3v2/id3v2_texts.h"

#include <array>

namespace quillmar::id3v2 {
namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr unsigned char kFooter = 0x10;

/// Four bytes of seven bits each from `at`.
bool SyncSafe(std::string_view b, std::size_t at) {
  // Reads four bytes without a bounds check, so the caller must have made sure of the length.
  for (std::size_t i = at; i < at + 4; ++i)
    if (static_cast<unsigned char>(b[i]) & 0x80) return false;
  return true;
}

// Each byte adds seven bits: 00 00 02 01 is 2 * 128 + 1 = 257. The bytes must have passed
// SyncSafe, or their top bits would run into the neighbouring group.
std::uint32_t SyncSafeValue(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = at; i < at + 4; ++i) v = v << 7 | static_cast<unsigned char>(b[i]);
  return v;
}

class Id3v2RenderCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "ID3v2 tag"; }
  std::string message(int e) const override {
    switch (static_cast<Id3v2RenderError>(e)) {
      case Id3v2RenderError::Unreadable: return "it cannot be read";
      case Id3v2RenderError::OldVersion: return "it is an ID3v2.2 tag, which is not written";
      case Id3v2RenderError::Layout: return "it is unsynchronised or has an extended header or a footer";
      case Id3v2RenderError::Link: return "the track is a symbolic link, which is never replaced";
      case Id3v2RenderError::NoEngine: return "the ID3v2 module cannot be loaded";
    }
    return "unknown error";
  }
};

// The order must match the indexes of Id3v2Edit::changed. The pointers lead into t, which has to
// outlive the array.
std::array<const std::u32string*, 6> Fields(const Id3v2Texts& t) {
  return {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment, &t.Genre};
}

}  // namespace

// Error codes compare their categories by address, so all of them must share this one instance.
const std::error_category& Id3v2RenderCategory() {
  static const Id3v2RenderCategoryImpl category;
  return category;
}

std::error_code make_error_code(Id3v2RenderError e) { return {static_cast<int>(e), Id3v2RenderCategory()}; }

// The size field leaves out the header and the footer, so both are added: a size of 257 with the
// footer flag set gives 10 + 257 + 10 = 277. A valid header gives at least 10, which leaves 0 free
// to mean a short or malformed one.
std::uint64_t Id3v2TagLength(std::string_view head) {
  if (head.size() < kHeaderSize || head.substr(0, 3) != "ID3" || !SyncSafe(head, 6)) return 0;
  const bool footer = static_cast<unsigned char>(head[5]) & kFooter;
  return kHeaderSize + SyncSafeValue(head, 6) + (footer ? 10 : 0);
}

std::string_view Id3v2EncodingName(Id3v2Encoding e) {
  switch (e) {
    case Id3v2Encoding::None: return "";
    case Id3v2Encoding::Latin1: return "latin1";
    case Id3v2Encoding::ShiftJisInLatin1: return "shift-jis-in-latin1";
    case Id3v2Encoding::Utf16: return "utf16";
    case Id3v2Encoding::Utf8: return "utf8";
  }
  return "";
}

bool Id3v2Reading::HasShiftJis() const {
  for (Id3v2Encoding e : encodings)
    if (e == Id3v2Encoding::ShiftJisInLatin1) return true;
  return false;
}

// Bytes 0x80 to 0x9F are control codes in Latin-1 but common lead bytes in Shift-JIS, so text
// without one is taken as real Latin-1; an accent such as 0xE9 proves nothing. The decoded text
// must then encode back to the same bytes and hold a double-byte character.
bool IsShiftJisInLatin1(const platform::Codec& codec, std::string_view bytes) {
  bool c1 = false;
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (u >= 0x80 && u <= 0x9F) c1 = true;
  }
  if (!c1) return false;
  const std::u32string text = codec.Decode(bytes);
  // Undecodable bytes come back as another byte pair, so the round trip fails on them.
  if (codec.Encode(text) != bytes) return false;
  bool doubleByte = false;
  for (char32_t c : text) {
    // Tabs and line breaks are control characters too, so text holding one is not recognised.
    if (c < 0x20 || c == 0x7F) return false;
    if (codec.IsDoubleByte(c)) doubleByte = true;
  }
  return doubleByte;
}

// Marks as changed only the fields that differ from the tag's own texts. The tag is parsed without
// a codec, so the comparison is with that plain reading.
std::string RenderId3v2(std::string_view tag, const Id3v2Texts& texts, std::error_code& ec) {
  const Id3v2Reading old = ParseId3v2(tag);
  Id3v2Edit edit;
  edit.texts = texts;
  const auto was = Fields(old.texts);
  const auto now = Fields(texts);
  for (std::size_t i = 0; i < was.size(); ++i) edit.changed[i] = *was[i] != *now[i];
  return RenderId3v2(tag, edit, ec);
}

}  // namespace quillmar::id3v2
