/*
 * Reads the title, artist, album, year, comment and genre from an ID3v2 tag and builds a new tag
 * with changed texts. TagLib decodes the texts from a copy in memory, while WalkFrames finds where
 * each frame lies in the raw bytes; the two are compared before positions are relied on. ReadId3v2
 * fetches the tag from a track and hands it to ParseId3v2, which RenderId3v2 also calls first.
 * Rendering replaces only frames whose text changed, copies the others byte for byte, and returns
 * the new bytes without writing the track.
 */
#include "tag/id3v2_texts.h"

#include <commentsframe.h>
#include <fcntl.h>
#include <id3v2frame.h>
#include <id3v2header.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <sys/stat.h>
#include <tbytevectorstream.h>
#include <textidentificationframe.h>
#include <unistd.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"
#include "platform/utf8.h"
#include "tag/tag_block.h"

namespace quillmar::tag {
namespace {

// Three bytes "ID3", two of version, one of flags (byte 5) and four of size (bytes 6 to 9).
constexpr std::size_t kHeaderSize = 10;
// Pictures make tags of a few megabytes; anything past this is not read.
constexpr std::uint64_t kMaxTagLength = 64ull * 1024 * 1024;

enum HeaderFlag : unsigned char { kUnsynchronised = 0x80, kExtendedHeader = 0x40, kFooter = 0x10 };

class Id3v2RenderCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "ID3v2 tag"; }
  // An error_code can hold a number outside the enum, which is what the return after the switch is
  // for.
  std::string message(int e) const override {
    switch (static_cast<Id3v2RenderError>(e)) {
      case Id3v2RenderError::Unreadable: return "it cannot be read";
      case Id3v2RenderError::OldVersion: return "it is an ID3v2.2 tag, which is not written";
      case Id3v2RenderError::Layout: return "it is unsynchronised or has an extended header or a footer";
      case Id3v2RenderError::Link: return "the track is a symbolic link, which is never replaced";
    }
    return "unknown error";
  }
};

// Does no bounds check: the caller makes sure that n bytes, at most 4, lie at `at`. The bytes 00
// 00 01 02 give 258.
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

// Each byte carries seven bits, so 00 00 02 01 gives 2 * 128 + 1 = 257, where BigEndian would give
// 513.
std::uint32_t SyncSafeValue(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 7) | (static_cast<unsigned char>(b[at + i]) & 0x7F);
  return v;
}

// Answers false past the end, so WalkFrames can probe at a position computed from an unchecked
// size.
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
  // The first test keeps the unsigned subtraction from wrapping. Together they ensure a whole
  // frame header and at least one byte after it, which the reads of `rest` below depend on.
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
      // Up to 127 both readings agree, so only larger sizes are doubtful, and the frame that
      // should follow decides. The bytes 00 00 01 10 give 144 or 272: if no frame ID stands at 154
      // but one does at 282, the size is 272. With neither, as before padding, the first reading
      // stays.
      if (size > 127 && !FrameIdAt(rest, size + 10)) {
        const std::uint32_t plain = BigEndian(rest, 4, 4);
        if (FrameIdAt(rest, plain + 10)) size = plain;
      }
    }
    // A bad ID means the walk has lost its place, so the whole result is dropped instead of
    // returning the frames found so far.
    for (std::size_t i = 0; i < idLength; ++i) {
      const char c = rest[i];
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
    }
    // Checked before the size is used to step on or to reach into the frame's data; the loop
    // condition keeps the subtraction from wrapping.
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

std::u32string FromTagLib(const TagLib::String& s) { return platform::FromUtf8(s.to8Bit(true)); }

TagLib::String ToTagLib(std::u32string_view s) { return TagLib::String(platform::ToUtf8(s), TagLib::String::UTF8); }

/// The first comment without a description, as players show it.
const TagLib::ID3v2::CommentsFrame* PlainComment(const TagLib::ID3v2::Tag& t) {
  // The result points into the tag's own frame list and is valid only as long as that tag.
  for (TagLib::ID3v2::Frame* f : t.frameList("COMM")) {
    auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(f);
    if (comment && comment->description().isEmpty()) return comment;
  }
  return nullptr;
}

// Each field keeps its default when the tag has no frame for it. The year is cut to four
// characters, so "2004-05-01" shows as "2004"; RenderId3v2 compares these shortened texts, and a
// full date therefore survives until the year itself is edited.
Id3v2Texts TextsOf(const TagLib::ID3v2::Tag& t) {
  Id3v2Texts texts;
  texts.Title = FromTagLib(t.title());
  texts.Artist = FromTagLib(t.artist());
  texts.Album = FromTagLib(t.album());
  // A 2.3 year is read into TDRC, its date and time joined to it.
  if (const auto& years = t.frameList("TDRC"); !years.isEmpty())
    texts.Year = FromTagLib(years.front()->toString()).substr(0, 4);
  if (const auto* comment = PlainComment(t)) texts.Comment = FromTagLib(comment->text());
  texts.Genre = FromTagLib(t.genre());
  return texts;
}

/// The tag parsed by TagLib from memory: the track itself is never opened by
/// TagLib, so TagLib can never write it.
class ParsedTag {
 public:
  // The last argument tells TagLib not to read audio properties, as the bytes hold a tag and no
  // audio.
  explicit ParsedTag(std::string_view bytes)
      : data_(bytes.data(), static_cast<unsigned int>(bytes.size())),
        stream_(data_),
        file_(&stream_, TagLib::ID3v2::FrameFactory::instance(), false) {}
  // file_ keeps the address of stream_, so a copy would point into the original object.
  ParsedTag(const ParsedTag&) = delete;
  ParsedTag& operator=(const ParsedTag&) = delete;

  // The tag belongs to file_ and must not be used after this object is gone.
  TagLib::ID3v2::Tag* Tag() { return file_.isValid() && file_.hasID3v2Tag() ? file_.ID3v2Tag() : nullptr; }

 private:
  // Declaration order is construction order: the stream needs the bytes and the file needs the
  // stream. Destruction runs the other way.
  TagLib::ByteVector data_;
  TagLib::ByteVectorStream stream_;
  TagLib::MPEG::File file_;
};

// Up to 2.3 unsynchronisation covers the tag as a whole, so sizes no longer match positions on
// disk; in 2.4 frame sizes count the stored bytes. ParseId3v2 skips the comparison for a tag that
// is not walkable, and RenderId3v2 refuses such a tag.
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
    // TagLib's size leaves out the frame header, RawFrame's length includes it.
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

// Both choices exist in 2.3 as well as 2.4, whereas UTF-8 came only with 2.4.
TagLib::String::Type EncodingFor(std::u32string_view text) {
  return IsAscii(text) ? TagLib::String::Latin1 : TagLib::String::UTF16;
}

std::string Bytes(const TagLib::ByteVector& v) { return std::string(v.data(), v.size()); }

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

// Error codes compare categories by address, so there has to be exactly one object.
const std::error_category& Id3v2RenderCategory() {
  static const Id3v2RenderCategoryImpl category;
  return category;
}

std::error_code make_error_code(Id3v2RenderError e) { return {static_cast<int>(e), Id3v2RenderCategory()}; }

// Without the "ID3" mark the reading is returned as constructed; from then on any refusal is
// Unreadable. `tag` must be exactly the tag, with nothing after it, or the length test fails.
Id3v2Reading ParseId3v2(std::string_view tag) {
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
  // A disagreement means that frames were skipped or measured differently, so the texts may not be
  // all the tag holds.
  if (Walkable(tag, version) && !AgreedFrames(tag, version, *t)) return reading;
  reading.state = Id3v2State::Readable;
  reading.version = version;
  reading.texts = TextsOf(*t);
  return reading;
}

// `ec` reports trouble with the file itself, while a tag that is present but refused comes back as
// Unreadable with `ec` clear.
Id3v2Reading ReadId3v2(const std::filesystem::path& path, std::error_code& ec) {
  ec.clear();
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the regular file test below
  // then turns it away.
  platform::UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!f.ok()) {
    ec = platform::LastError();
    return {};
  }
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) {
    ec = platform::LastError();
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  // pread may deliver less than asked for, so it is repeated from where it stopped. Reaching the
  // end of the file early counts as failure.
  auto readAt = [&](std::string& out, std::size_t n, off_t offset) {
    out.assign(n, '\0');
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(f.get(), out.data() + done, n - done, offset + static_cast<off_t>(done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      done += static_cast<std::size_t>(r);
    }
    return true;
  };
  const auto length = static_cast<std::uint64_t>(st.st_size);
  std::string head;
  if (length < 3 || !readAt(head, static_cast<std::size_t>(std::min<std::uint64_t>(length, kHeaderSize)), 0) ||
      head.substr(0, 3) != "ID3")
    return {};
  Id3v2Reading unreadable;
  unreadable.state = Id3v2State::Unreadable;
  const std::uint64_t tagLength = Id3v2TagLength(head);
  std::uint64_t room = length;
  std::string end;
  // A closing "TAG" block is not room for the ID3v2 tag: in a track of 1000 bytes that ends in
  // one, the tag may take at most 872.
  if (length >= static_cast<std::uint64_t>(kBlockSize) + kHeaderSize &&
      readAt(end, 3, static_cast<off_t>(length - kBlockSize)) && end == "TAG")
    room -= kBlockSize;
  // Tested before the tag is read, so a false size in the header cannot cause a huge allocation.
  if (tagLength == 0 || tagLength > room || tagLength > kMaxTagLength) return unreadable;
  std::string tag;
  if (!readAt(tag, static_cast<std::size_t>(tagLength), 0)) {
    ec = std::make_error_code(std::errc::io_error);
    return {};
  }
  return ParseId3v2(tag);
}

// On failure `ec` is set and the result is empty. The version and layout checks come before the
// comparison of texts, so a tag that cannot be written is refused even when nothing changed.
std::string RenderId3v2(std::string_view tag, const Id3v2Texts& texts, std::error_code& ec) {
  ec.clear();
  const Id3v2Reading old = ParseId3v2(tag);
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
  if (old.texts == texts) return std::string(tag);

  // Parsed again because ParseId3v2 returns only texts; this object has to outlive plainComment,
  // which points into it.
  ParsedTag parsed(tag);
  TagLib::ID3v2::Tag* t = parsed.Tag();
  const auto frames = t ? AgreedFrames(tag, old.version, *t) : std::nullopt;
  if (!frames) {
    ec = Id3v2RenderError::Unreadable;
    return {};
  }
  const int version = old.version;
  const TagLib::ID3v2::CommentsFrame* plainComment = PlainComment(*t);

  // What stands where an old frame stood: nothing (removed), itself, or a new frame.
  std::vector<std::optional<std::string>> out(frames->size());
  for (std::size_t i = 0; i < frames->size(); ++i)
    out[i] = std::string(tag.substr((*frames)[i].offset, (*frames)[i].length));
  std::string appended;

  // The first matching frame gives its place to the new one and further matches are dropped, so
  // two TIT2 frames become one. An empty `frame` removes all matches, and without a match the new
  // frame goes to the end.
  auto replace = [&](auto isOld, const std::string& frame) {
    bool placed = false;
    for (std::size_t i = 0; i < frames->size(); ++i) {
      if (!isOld(i)) continue;
      if (!placed && !frame.empty()) out[i] = frame;
      else out[i].reset();
      placed = true;
    }
    if (!placed) appended += frame;
  };
  // An unchanged text leaves its frames alone, with their encoding and any duplicates.
  auto text = [&](const char* id, const std::u32string& was, const std::u32string& now) {
    if (was == now) return;
    replace([&](std::size_t i) { return (*frames)[i].id == id; },
            now.empty() ? std::string() : TextFrame(id, now, version));
  };
  text("TIT2", old.texts.Title, texts.Title);
  text("TPE1", old.texts.Artist, texts.Artist);
  text("TALB", old.texts.Album, texts.Album);
  // Matched against the ID on disk, which in 2.3 is TYER although TagLib lists the frame as TDRC.
  text(version == 3 ? "TYER" : "TDRC", old.texts.Year, texts.Year);
  if (old.texts.Comment != texts.Comment) {
    // Only the comment players show; described ones (iTunes' gapless data, say) stay.
    std::size_t index = frames->size();
    std::size_t i = 0;
    for (const TagLib::ID3v2::Frame* f : t->frameList()) {
      // Without a plain comment `index` stays one past the last frame, matches nothing, and the
      // new comment is appended.
      if (f == plainComment) index = i;
      ++i;
    }
    // An edited comment keeps its language code; a new one gets a three-letter placeholder, as the
    // field has a fixed length.
    const TagLib::ByteVector language = plainComment ? plainComment->language() : TagLib::ByteVector("XXX");
    replace([&](std::size_t j) { return j == index; },
            texts.Comment.empty() ? std::string() : CommentFrame(texts.Comment, language, version));
  }
  text("TCON", old.texts.Genre, texts.Genre);

  std::string body;
  for (const auto& frame : out)
    if (frame) body += *frame;
  body += appended;
  const std::size_t oldBody = tag.size() - kHeaderSize;
  // The old padding is not among the frames, so it is made anew here. If the old body was 1990
  // bytes and the frames now take 340, zeros fill it to 1990 and the tag keeps its length; a
  // larger body grows the tag and gets no padding.
  if (body.size() < oldBody) body.resize(oldBody, '\0');
  // Four bytes of seven bits can express no larger size.
  if (body.size() > 0x0FFFFFFF) {
    ec = Id3v2RenderError::Layout;
    return {};
  }
  // The mark, version and flags are carried over; the size is written anew and leaves out the
  // header. A body of 1990 bytes gives 00 00 0F 46, as 15 * 128 + 70 = 1990.
  std::string result(tag.substr(0, 6));
  const auto size = static_cast<std::uint32_t>(body.size());
  for (int shift = 21; shift >= 0; shift -= 7) result.push_back(static_cast<char>((size >> shift) & 0x7F));
  result += body;
  return result;
}

}  // namespace quillmar::tag
