/*
 * Converts between UTF-8 bytes and UTF-32 text, giving an undecodable byte a code point of its own
 * that encoding turns back into that byte. The path functions are built on the same pair. Both
 * directions size their output first and then fill it through a raw pointer without bounds checks,
 * so the size worked out and the units written have to stay in step.
 */
#include "platform/utf8.h"

namespace quillmar::platform {

std::u32string ErrorText(const std::error_code& ec) { return FromUtf8(ec.message()); }

std::u32string FromUtf8(std::string_view s) {
  // Sized once and shrunk at the end: a drop converts a whole collection.
  std::u32string out(s.size(), U'\0');
  // A step takes at least one byte and writes one character, so s.size() characters are enough.
  char32_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length; anything below it is an overlong form. C0 80
    // would give 0, which is under 0x80, and is refused.
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
      min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
      min = 0x10000;
    }
    // Checked before the loop so that no byte past the end is read. `len` is still 0 for a stray
    // continuation byte or a lead of F8 and above.
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Encoded surrogates must fail: ED B2 80 would otherwise become U+DC80 and be written back as
    // the single byte 80.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))) ok = false;
    if (ok) {
      *o++ = cp;
      i += static_cast<std::size_t>(len);
    } else {
      *o++ = 0xDC00 + b;
      // Only one byte is given up, so C3 41 gives U+DCC3 and then a normal 'A'.
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

namespace {

// Has to agree with the branches of AppendUtf8. Other surrogates and values past U+10FFFF count
// three bytes, the length of U+FFFD.
std::size_t Utf8Size(char32_t c) {
  if ((c >= 0xDC80 && c <= 0xDCFF) || c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000 || c > 0x10FFFF) return 3;
  return 4;
}

}  // namespace

void AppendUtf8(std::u32string_view text, std::string& out) {
  // Paths are mostly ASCII: one check and a narrowing copy, both in wide steps.
  std::uint32_t any = 0;
  for (char32_t c : text) any |= static_cast<std::uint32_t>(c);
  if (any < 0x80) {
    const std::size_t at = out.size();
    out.resize(at + text.size());
    char* o = out.data() + at;
    for (std::size_t i = 0; i < text.size(); ++i) o[i] = static_cast<char>(text[i]);
    return;
  }
  // Sized once, then written through a pointer: a drop converts every path.
  std::size_t size = 0;
  for (char32_t c : text) size += Utf8Size(c);
  const std::size_t at = out.size();
  out.resize(at + size);
  char* o = out.data() + at;
  for (char32_t c : text) {
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      *o++ = static_cast<char>(c - 0xDC00);
    } else if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+DC80..U+DCFF went to an earlier branch, so only the other surrogates are replaced here.
      if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = '\xEF';
      *o++ = '\xBF';
      *o++ = '\xBD';
    }
  }
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  AppendUtf8(text, out);
  return out;
}

std::filesystem::path ToPath(std::u32string_view text) { return std::filesystem::path(ToUtf8(text)); }

std::u32string FromPath(const std::filesystem::path& path) { return FromUtf8(path.native()); }

}  // namespace quillmar::platform
