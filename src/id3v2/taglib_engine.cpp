// The ID3v2 tag read and rendered by TagLib, from memory only. The window
// and the tests link this; the command line loads it as a module of its
// own, so that a run that never reads an ID3v2 tag never loads TagLib.
#include <commentsframe.h>
#include <id3v2frame.h>
#include <id3v2header.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tbytevectorstream.h>
#include <textidentificationframe.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "id3v2/id3v2_texts.h"
#include "platform/utf8.h"

namespace quillmar::id3v2 {
namespace {

constexpr std::size_t kHeaderSize = 10;

enum HeaderFlag : unsigned char { kUnsynchronised = 0x80, kExtendedHeader = 0x40, kFooter = 0x10 };

std::uint32_t BigEndian(std::string_view b, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool SyncSafe(std::string_view b, std::size_t at) {
  for (std::size_t i = 0; i < 4; ++i)
    if (static_cast<unsigned char>(b[at + i]) >= 0x80) return false;
  return true;
}

std::uint32_t SyncSafeValue(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 7) | (static_cast<unsigned char>(b[at + i]) & 0x7F);
  return v;
}

std::uint64_t Id3v2TagLengthOf(std::string_view head) {
  if (head.size() < kHeaderSize || head.substr(0, 3) != "ID3" || !SyncSafe(head, 6)) return 0;
  const bool footer = static_cast<unsigned char>(head[5]) & kFooter;
  return kHeaderSize + SyncSafeValue(head, 6) + (footer ? 10 : 0);
}

bool FrameIdAt(std::string_view b, std::size_t at) {
  if (at + 4 > b.size()) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = b[at + i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

/// One frame of the tag as it lies on disk.
struct RawFrame {
  std::string id;
  std::size_t offset = 0;  // in the tag
  std::size_t length = 0;  // header included
};

/// The frames of a tag without unsynchronisation or extended header, walked
/// as TagLib walks them: up to the first zero byte, a frame's size in 2.4
/// taken as a plain number where iTunes wrote one.
std::optional<std::vector<RawFrame>> WalkFrames(std::string_view tag, int version) {
  const std::size_t frameHeader = version == 2 ? 6 : 10;
  const std::size_t idLength = version == 2 ? 3 : 4;
  std::string_view data = tag.substr(kHeaderSize, SyncSafeValue(tag, 6));
  if (static_cast<unsigned char>(tag[5]) & kFooter) data = data.substr(0, data.size() >= 10 ? data.size() - 10 : 0);
  std::vector<RawFrame> frames;
  std::size_t p = 0;
  while (data.size() > frameHeader && p < data.size() - frameHeader) {
    if (data[p] == '\0') break;  // padding
    std::string_view rest = data.substr(p);
    std::uint32_t size = 0;
    if (version == 2) {
      size = BigEndian(rest, 3, 3);
    } else if (version == 3) {
      size = BigEndian(rest, 4, 4);
    } else {
      size = SyncSafe(rest, 4) ? SyncSafeValue(rest, 4) : BigEndian(rest, 4, 4);
      if (size > 127 && !FrameIdAt(rest, size + 10)) {
        const std::uint32_t plain = BigEndian(rest, 4, 4);
        if (FrameIdAt(rest, plain + 10)) size = plain;
      }
    }
    for (std::size_t i = 0; i < idLength; ++i) {
      const char c = rest[i];
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
    }
    if (size == 0 || size > rest.size() - frameHeader) return std::nullopt;
    if (version == 4 && (static_cast<unsigned char>(rest[9]) & 0x09) == 0x01) {
      // An uncompressed frame's data length says how much TagLib reads: no
      // more than the frame holds, or it reads the bytes after the frame.
      if (size < 4) return std::nullopt;
      const std::uint32_t indicated = SyncSafe(rest, 10) ? SyncSafeValue(rest, 10) : BigEndian(rest, 10, 4);
      if (indicated > size - 4) return std::nullopt;
    }
    frames.push_back({std::string(rest.substr(0, idLength)), kHeaderSize + p, frameHeader + size});
    p += frameHeader + size;
  }
  return frames;
}

/// Where each frame of a 2.4 tag without unsynchronisation or extended
/// header stands when its size is read one way only, syncsafe or plain, to
/// the padding or the end; nothing when the frames do not line up so.
std::optional<std::vector<std::size_t>> StrictFrameStarts(std::string_view tag, bool plain) {
  std::string_view data = tag.substr(kHeaderSize, SyncSafeValue(tag, 6));
  std::vector<std::size_t> starts;
  std::size_t p = 0;
  while (p + 10 <= data.size() && data[p] != '\0') {
    if (!FrameIdAt(data, p)) return std::nullopt;
    if (!plain && !SyncSafe(data, p + 4)) return std::nullopt;
    const std::uint32_t size = plain ? BigEndian(data, p + 4, 4) : SyncSafeValue(data, p + 4);
    if (size > data.size() - p - 10) return std::nullopt;
    starts.push_back(kHeaderSize + p);
    p += 10 + size;
  }
  if (p < data.size() && data[p] != '\0') return std::nullopt;
  return starts;
}

/// The frame starts of a 2.4 tag whose frame sizes are plain numbers (as
/// iTunes wrote them), told as mutagen tells them: the frames line up only
/// when read so. Nothing for a tag of syncsafe sizes.
std::optional<std::vector<std::size_t>> PlainSizedFrames(std::string_view tag) {
  if (tag.size() < kHeaderSize || static_cast<unsigned char>(tag[3]) != 4 ||
      (static_cast<unsigned char>(tag[5]) & 0xC0) || Id3v2TagLengthOf(tag) != tag.size())
    return std::nullopt;
  if (StrictFrameStarts(tag, false)) return std::nullopt;
  return StrictFrameStarts(tag, true);
}

/// `tag` with the size of each frame starting at `starts` written the other way.
std::string ResizedFrames(std::string_view tag, const std::vector<std::size_t>& starts, bool toPlain) {
  std::string out(tag);
  for (std::size_t at : starts) {
    const std::uint32_t size = toPlain ? SyncSafeValue(out, at + 4) : BigEndian(out, at + 4, 4);
    for (int i = 0; i < 4; ++i) {
      const int shift = toPlain ? 24 - 8 * i : 21 - 7 * i;
      out[at + 4 + static_cast<std::size_t>(i)] = static_cast<char>((size >> shift) & (toPlain ? 0xFF : 0x7F));
    }
  }
  return out;
}

std::u32string FromTagLib(const TagLib::String& s) { return platform::FromUtf8(s.to8Bit(true)); }

TagLib::String ToTagLib(std::u32string_view s) { return TagLib::String(platform::ToUtf8(s), TagLib::String::UTF8); }

/// The first comment without a description, as players show it.
const TagLib::ID3v2::CommentsFrame* PlainComment(const TagLib::ID3v2::Tag& t) {
  for (TagLib::ID3v2::Frame* f : t.frameList("COMM")) {
    auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(f);
    if (comment && comment->description().isEmpty()) return comment;
  }
  return nullptr;
}

// Encodings are taken as numbers straight from TagLib: it keeps an unknown
// encoding byte as it is, which is no value of its enumeration.
constexpr int kLatin1 = static_cast<int>(TagLib::String::Latin1);
constexpr int kUtf8 = static_cast<int>(TagLib::String::UTF8);

Id3v2Encoding EncodingOf(int type) {
  if (type == kLatin1) return Id3v2Encoding::Latin1;
  if (type == kUtf8) return Id3v2Encoding::Utf8;
  // TagLib reads anything else as UTF-16.
  return Id3v2Encoding::Utf16;
}

/// A frame's text as its encoding says, or as code page 932 where a Latin-1
/// frame holds Shift-JIS bytes.
std::u32string Decoded(const TagLib::String& s, int type, const platform::Codec* codec, Id3v2Encoding& encoding) {
  encoding = EncodingOf(type);
  if (encoding == Id3v2Encoding::Latin1 && codec) {
    const std::string bytes = s.to8Bit(false);
    if (IsShiftJisInLatin1(*codec, bytes)) {
      encoding = Id3v2Encoding::ShiftJisInLatin1;
      return codec->Decode(bytes);
    }
  }
  return FromTagLib(s);
}

int TextEncodingOf(const TagLib::ID3v2::FrameList& frames) {
  if (frames.isEmpty()) return kLatin1;
  if (auto* f = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front()))
    return static_cast<int>(f->textEncoding());
  return kLatin1;
}

Id3v2Texts TextsOf(const TagLib::ID3v2::Tag& t, const platform::Codec* codec, std::array<Id3v2Encoding, 6>& encodings) {
  Id3v2Texts texts;
  encodings.fill(Id3v2Encoding::None);
  auto text = [&](const char* id, const TagLib::String& value, std::u32string& into, std::size_t i) {
    const TagLib::ID3v2::FrameList& frames = t.frameList(id);
    if (frames.isEmpty()) return;
    into = Decoded(value, TextEncodingOf(frames), codec, encodings[i]);
  };
  text("TIT2", t.title(), texts.Title, 0);
  text("TPE1", t.artist(), texts.Artist, 1);
  text("TALB", t.album(), texts.Album, 2);
  // A 2.3 year is read into TDRC, its date and time joined to it.
  if (const auto& years = t.frameList("TDRC"); !years.isEmpty()) text("TDRC", years.front()->toString(), texts.Year, 3);
  texts.Year = texts.Year.substr(0, 4);
  if (const auto* comment = PlainComment(t))
    texts.Comment = Decoded(comment->text(), static_cast<int>(comment->textEncoding()), codec, encodings[4]);
  text("TCON", t.genre(), texts.Genre, 5);
  return texts;
}

/// The tag parsed by TagLib from memory: the track itself is never opened by
/// TagLib, so TagLib can never write it.
class ParsedTag {
 public:
  explicit ParsedTag(std::string_view bytes)
      : data_(bytes.data(), static_cast<unsigned int>(bytes.size())),
        stream_(data_),
        file_(&stream_, TagLib::ID3v2::FrameFactory::instance(), false) {}
  ParsedTag(const ParsedTag&) = delete;
  ParsedTag& operator=(const ParsedTag&) = delete;

  TagLib::ID3v2::Tag* Tag() { return file_.isValid() && file_.hasID3v2Tag() ? file_.ID3v2Tag() : nullptr; }

 private:
  TagLib::ByteVector data_;
  TagLib::ByteVectorStream stream_;
  TagLib::MPEG::File file_;
};

bool Walkable(std::string_view tag, int version) {
  const auto flags = static_cast<unsigned char>(tag[5]);
  return !(flags & kExtendedHeader) && !((flags & kUnsynchronised) && version <= 3);
}

/// The frames on disk, when they are exactly the frames TagLib parsed.
std::optional<std::vector<RawFrame>> AgreedFrames(std::string_view tag, int version, const TagLib::ID3v2::Tag& t) {
  auto frames = WalkFrames(tag, version);
  if (!frames) return std::nullopt;
  const TagLib::ID3v2::FrameList& parsed = t.frameList();
  if (parsed.size() != frames->size()) return std::nullopt;
  const std::size_t frameHeader = version == 2 ? 6 : 10;
  std::size_t i = 0;
  for (const TagLib::ID3v2::Frame* f : parsed) {
    if (f->size() + frameHeader != (*frames)[i].length) return std::nullopt;
    ++i;
  }
  return frames;
}

bool IsAscii(std::u32string_view s) {
  for (char32_t c : s)
    if (c >= 0x80) return false;
  return true;
}

TagLib::String::Type EncodingFor(std::u32string_view text) {
  return IsAscii(text) ? TagLib::String::Latin1 : TagLib::String::UTF16;
}

std::string Bytes(const TagLib::ByteVector& v) { return std::string(v.data(), v.size()); }

std::string SyncSafeBytes(std::uint32_t size) {
  std::string out;
  for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<char>((size >> shift) & 0x7F));
  return out;
}

std::array<const std::u32string*, 6> Fields(const Id3v2Texts& t) {
  return {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment, &t.Genre};
}

/// A new frame rendered for the tag's version: sizes, flags and the text
/// encodings that version allows.
template <typename Frame>
class VersionedFrame : public Frame {
 public:
  template <typename... Args>
  VersionedFrame(int version, Args&&... args) : Frame(std::forward<Args>(args)...) {
    this->header()->setVersion(static_cast<unsigned int>(version));
  }
};

std::string TextFrame(const char* id, std::u32string_view text, int version) {
  VersionedFrame<TagLib::ID3v2::TextIdentificationFrame> f(version, TagLib::ByteVector(id), EncodingFor(text));
  f.setText(ToTagLib(text));
  return Bytes(f.render());
}

std::string CommentFrame(std::u32string_view text, const TagLib::ByteVector& language, int version) {
  VersionedFrame<TagLib::ID3v2::CommentsFrame> f(version, EncodingFor(text));
  f.setLanguage(language);
  f.setText(ToTagLib(text));
  return Bytes(f.render());
}

}  // namespace

Id3v2Reading ParseId3v2(std::string_view tag, const platform::Codec* codec) {
  // A tag of plain frame sizes is read as the same tag with syncsafe ones.
  if (const auto starts = PlainSizedFrames(tag)) return ParseId3v2(ResizedFrames(tag, *starts, false), codec);
  Id3v2Reading reading;
  if (tag.size() < 3 || tag.substr(0, 3) != "ID3") return reading;
  reading.state = Id3v2State::Unreadable;
  if (Id3v2TagLength(tag) != tag.size()) return reading;
  const int version = static_cast<unsigned char>(tag[3]);
  if (version < 2 || version > 4) return reading;
  // TagLib takes a 2.3 extended header's size as including its own four
  // bytes and so reads the frames from the wrong place.
  if (version == 3 && (static_cast<unsigned char>(tag[5]) & kExtendedHeader)) return reading;
  ParsedTag parsed(tag);
  TagLib::ID3v2::Tag* t = parsed.Tag();
  if (!t || t->header()->majorVersion() != static_cast<unsigned int>(version)) return reading;
  if (Walkable(tag, version) && !AgreedFrames(tag, version, *t)) return reading;
  reading.state = Id3v2State::Readable;
  reading.version = version;
  reading.texts = TextsOf(*t, codec, reading.encodings);
  return reading;
}

std::string RenderId3v2(std::string_view tag, const Id3v2Edit& edit, std::error_code& ec) {
  ec.clear();
  if (const auto starts = PlainSizedFrames(tag)) {
    // Written as a tag of syncsafe sizes, then every frame back to plain ones:
    // the frames kept have their bytes again, the new ones the tag's form.
    const std::string out = RenderId3v2(ResizedFrames(tag, *starts, false), edit, ec);
    if (ec) return {};
    const auto written = StrictFrameStarts(out, false);
    if (!written) {
      ec = Id3v2RenderError::Unreadable;
      return {};
    }
    return ResizedFrames(out, *written, true);
  }
  const Id3v2Reading old = ParseId3v2(tag, edit.codec);
  if (old.state != Id3v2State::Readable) {
    ec = Id3v2RenderError::Unreadable;
    return {};
  }
  if (old.version == 2) {
    ec = Id3v2RenderError::OldVersion;
    return {};
  }
  if (static_cast<unsigned char>(tag[5]) & (kUnsynchronised | kExtendedHeader | kFooter)) {
    ec = Id3v2RenderError::Layout;
    return {};
  }

  ParsedTag parsed(tag);
  TagLib::ID3v2::Tag* t = parsed.Tag();
  const auto frames = t ? AgreedFrames(tag, old.version, *t) : std::nullopt;
  if (!frames) {
    ec = Id3v2RenderError::Unreadable;
    return {};
  }
  const int version = old.version;
  auto isYear = [&](std::size_t i) { return (*frames)[i].id == "TYER" || (*frames)[i].id == "TDRC"; };
  // The comments without a description, by their place among the frames.
  std::vector<bool> plain(frames->size(), false);
  const TagLib::ID3v2::CommentsFrame* firstPlain = nullptr;
  {
    std::size_t i = 0;
    for (const TagLib::ID3v2::Frame* f : t->frameList()) {
      auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(f);
      if (comment && comment->description().isEmpty()) {
        plain[i] = true;
        if (!firstPlain) firstPlain = comment;
      }
      ++i;
    }
  }
  constexpr std::array<const char*, 6> kIds = {"TIT2", "TPE1", "TALB", "", "COMM", "TCON"};
  auto isOf = [&](std::size_t field, std::size_t i) {
    if (field == 3) return isYear(i);
    if (field == 4) return static_cast<bool>(plain[i]);
    return (*frames)[i].id == kIds[field];
  };
  auto anyOf = [&](std::size_t field) {
    for (std::size_t i = 0; i < frames->size(); ++i)
      if (isOf(field, i)) return true;
    return false;
  };

  // The texts to write: changed ones that are not in the tag yet, and
  // Shift-JIS ones that are repaired.
  const auto was = Fields(old.texts);
  const auto now = Fields(edit.texts);
  std::array<std::optional<std::u32string>, 6> write;
  bool any = false;
  for (std::size_t field = 0; field < write.size(); ++field) {
    const bool repair = edit.repair && edit.codec && old.encodings[field] == Id3v2Encoding::ShiftJisInLatin1;
    const bool changed = edit.changed[field];
    const std::u32string& text = changed ? *now[field] : *was[field];
    // An emptied field removes whatever frames it has, even ones without text.
    const bool needed = changed && text.empty() ? anyOf(field) : (changed && text != *was[field]) || repair;
    if (needed) {
      write[field] = text;
      any = true;
    }
  }
  if (!any) return std::string(tag);

  // What stands where an old frame stood: nothing (removed), itself, or a new frame.
  std::vector<std::optional<std::string>> out(frames->size());
  for (std::size_t i = 0; i < frames->size(); ++i)
    out[i] = std::string(tag.substr((*frames)[i].offset, (*frames)[i].length));
  std::string appended;

  // The new frame where the first old one stood; the others go.
  auto replace = [&](std::size_t field, const std::string& frame) {
    bool placed = false;
    for (std::size_t i = 0; i < frames->size(); ++i) {
      if (!isOf(field, i)) continue;
      if (!placed && !frame.empty()) out[i] = frame;
      else out[i].reset();
      placed = true;
    }
    if (!placed) appended += frame;
  };
  std::string yearId = version == 3 ? "TYER" : "TDRC";
  for (std::size_t i = 0; i < frames->size(); ++i)
    if (isYear(i)) {
      yearId = (*frames)[i].id;
      break;
    }
  for (std::size_t field = 0; field < write.size(); ++field) {
    if (!write[field]) continue;
    const std::u32string& text = *write[field];
    std::string frame;
    if (text.empty()) {
    } else if (field == 4) {
      const TagLib::ByteVector language = firstPlain ? firstPlain->language() : TagLib::ByteVector("XXX");
      frame = CommentFrame(text, language, version);
    } else {
      frame = TextFrame(field == 3 ? yearId.c_str() : kIds[field], text, version);
    }
    replace(field, frame);
  }

  std::string body;
  for (const auto& frame : out)
    if (frame) body += *frame;
  body += appended;
  const std::size_t oldBody = tag.size() - kHeaderSize;
  if (body.size() < oldBody) body.resize(oldBody, '\0');
  if (body.size() > 0x0FFFFFFF) {
    ec = Id3v2RenderError::Layout;
    return {};
  }
  std::string result(tag.substr(0, 6));
  result += SyncSafeBytes(static_cast<std::uint32_t>(body.size()));
  result += body;
  return result;
}

std::string NewId3v2(const Id3v2Texts& texts) {
  constexpr int kVersion = 3;
  // Room for later edits without moving the audio, as TagLib and mutagen leave.
  constexpr std::size_t kPadding = 1024;
  std::string body;
  auto text = [&](const char* id, const std::u32string& value) {
    if (!value.empty()) body += TextFrame(id, value, kVersion);
  };
  text("TIT2", texts.Title);
  text("TPE1", texts.Artist);
  text("TALB", texts.Album);
  text("TYER", texts.Year);
  if (!texts.Comment.empty()) body += CommentFrame(texts.Comment, TagLib::ByteVector("XXX"), kVersion);
  text("TCON", texts.Genre);
  if (body.empty()) return {};
  body.append(kPadding, '\0');
  return std::string("ID3\x03\x00\x00", 6) + SyncSafeBytes(static_cast<std::uint32_t>(body.size())) + body;
}

bool Id3v2EngineReady(std::string& why) {
  why.clear();
  return true;
}

}  // namespace quillmar::id3v2
