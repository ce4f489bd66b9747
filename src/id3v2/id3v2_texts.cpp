#include "id3v2/id3v2_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/unique_fd.h"
#include "tag/tag_block.h"

namespace quillmar::id3v2 {
namespace {

constexpr std::size_t kHeaderSize = 10;
// Pictures make tags of a few megabytes; anything past this is not read.
constexpr std::uint64_t kMaxTagLength = 64ull * 1024 * 1024;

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

std::array<const std::u32string*, 6> Fields(const Id3v2Texts& t) {
  return {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment, &t.Genre};
}

}  // namespace

const std::error_category& Id3v2RenderCategory() {
  static const Id3v2RenderCategoryImpl category;
  return category;
}

std::error_code make_error_code(Id3v2RenderError e) { return {static_cast<int>(e), Id3v2RenderCategory()}; }

Id3v2Reading ReadId3v2(const std::filesystem::path& path, std::error_code& ec, const platform::Codec* codec) {
  ec.clear();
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
  if (length >= static_cast<std::uint64_t>(tag::kBlockSize) + kHeaderSize &&
      readAt(end, 3, static_cast<off_t>(length - tag::kBlockSize)) && end == "TAG")
    room -= tag::kBlockSize;
  if (tagLength == 0 || tagLength > room || tagLength > kMaxTagLength) return unreadable;
  std::string tag;
  if (!readAt(tag, static_cast<std::size_t>(tagLength), 0)) {
    ec = std::make_error_code(std::errc::io_error);
    return {};
  }
  return ParseId3v2(tag, codec);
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
    if (c < 0x20 || c == 0x7F) return false;
    if (codec.IsDoubleByte(c)) doubleByte = true;
  }
  return doubleByte;
}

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
