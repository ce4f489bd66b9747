/*
 * Converts text through two iconv descriptors, one for each direction, and answers questions about
 * single characters from bit tables without calling iconv. Encode and Decode skip iconv for pure
 * ASCII; otherwise they run it until it stops, write a substitute, step over the offending input
 * and resume. Both are const but change the state held in the descriptors, so calls on one object
 * must not overlap between threads.
 */
#include "platform/posix/cp932_codec.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "platform/posix/cp932_bytes.h"

namespace quillmar::platform {
namespace {

// One bit for each character below 0x10000, eight to a byte, lowest bit first: U+3042 is bit 2 of
// byte 0x608.
constexpr std::uint8_t kDoubleByte[0x10000 / 8] = {
#include "cp932_double_byte.inc"
};

constexpr std::uint8_t kHasForm[0x10000 / 8] = {
#include "cp932_has_form.inc"
};

using cp932::AllAscii;
using cp932::kUndecodable;
using cp932::UndecodableLength;

iconv_t Open(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert code page 932");
  return cd;
}

}  // namespace

Cp932Codec::Cp932Codec() : to932_(Open("CP932", "UTF-32LE")), from932_(Open("UTF-32LE", "CP932")) {}

Cp932Codec::~Cp932Codec() {
  iconv_close(to932_);
  iconv_close(from932_);
}

bool Cp932Codec::IsDoubleByte(char32_t c) const { return c < 0x10000 && (kDoubleByte[c >> 3] >> (c & 7)) & 1; }

bool Cp932Codec::HasForm(char32_t c) const { return c < 0x10000 && (kHasForm[c >> 3] >> (c & 7)) & 1; }

// One byte for each character and one more for each double-byte one; a character without a form
// counts as one, which matches the '?' that Encode writes.
std::int64_t Cp932Codec::ByteLength(std::u32string_view text) const {
  std::int64_t n = static_cast<std::int64_t>(text.size());
  for (char32_t c : text) n += IsDoubleByte(c);
  return n;
}

std::string Cp932Codec::Encode(std::u32string_view text) const {
  if (AllAscii(text)) return std::string(text.begin(), text.end());
  std::string in;
  in.reserve(text.size() * 4);
  for (char32_t c : text) {
    // glibc drops the tag characters U+E0000..U+E007F without a word; they
    // have no code page 932 form, so they take the substitute like the rest.
    if (c >= 0xE0000 && c <= 0xE007F) c = U'?';
    // Lowest byte first whatever the machine's own order, as the descriptor was opened for
    // UTF-32LE.
    in.push_back(static_cast<char>(c & 0xFF));
    in.push_back(static_cast<char>((c >> 8) & 0xFF));
    in.push_back(static_cast<char>((c >> 16) & 0xFF));
    in.push_back(static_cast<char>((c >> 24) & 0xFF));
  }
  std::string out(text.size() * 2 + 4, '\0');
  char* inp = in.data();
  size_t inleft = in.size();
  char* outp = out.data();
  size_t outleft = out.size();
  // The descriptor outlives the call, so each conversion begins by clearing what an earlier one
  // may have left in it.
  iconv(to932_, nullptr, nullptr, nullptr, nullptr);
  while (inleft > 0) {
    if (iconv(to932_, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1)) break;
    if (errno == EILSEQ || errno == EINVAL) {
      // No code page 932 form: the one-byte substitute.
      *outp++ = '?';
      --outleft;
      // iconv leaves inp at the character it refused, and each character is four bytes here, so
      // this steps over exactly that one.
      inp += 4;
      inleft -= 4;
      iconv(to932_, nullptr, nullptr, nullptr, nullptr);
    } else {
      break;  // E2BIG cannot happen: two bytes per character at most.
    }
  }
  out.resize(static_cast<std::size_t>(outp - out.data()));
  return out;
}

std::u32string Cp932Codec::Decode(std::string_view bytes) const {
  if (AllAscii(bytes)) return std::u32string(bytes.begin(), bytes.end());
  // A byte yields at most one character of four bytes, so the output cannot run out of room.
  std::string out(bytes.size() * 4 + 4, '\0');
  char* inp = const_cast<char*>(bytes.data());
  size_t inleft = bytes.size();
  char* outp = out.data();
  size_t outleft = out.size();
  auto put = [&](char32_t c) {
    outp[0] = static_cast<char>(c & 0xFF);
    outp[1] = static_cast<char>((c >> 8) & 0xFF);
    // The upper half is fixed at zero, so this takes only characters below 0x10000, as
    // kUndecodable is.
    outp[2] = 0;
    outp[3] = 0;
    outp += 4;
    outleft -= 4;
  };
  iconv(from932_, nullptr, nullptr, nullptr, nullptr);
  while (inleft > 0) {
    if (iconv(from932_, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // A lead byte followed by a valid trail byte is skipped as a pair; in 0x81 0x20 only 0x81 is,
    // and the space is still decoded.
    const std::size_t skip = UndecodableLength(std::string_view(inp, inleft));
    put(kUndecodable);
    inp += skip;
    inleft -= skip;
    iconv(from932_, nullptr, nullptr, nullptr, nullptr);
  }
  std::u32string text;
  const std::size_t n = static_cast<std::size_t>(outp - out.data()) / 4;
  text.reserve(n);
  const auto* u = reinterpret_cast<const unsigned char*>(out.data());
  for (std::size_t i = 0; i < n; ++i)
    text.push_back(static_cast<char32_t>(u[4 * i]) | (static_cast<char32_t>(u[4 * i + 1]) << 8) |
                   (static_cast<char32_t>(u[4 * i + 2]) << 16) | (static_cast<char32_t>(u[4 * i + 3]) << 24));
  return text;
}

}  // namespace quillmar::platform
