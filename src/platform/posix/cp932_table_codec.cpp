#include "platform/posix/cp932_table_codec.h"

#include <cstdint>

#include "platform/posix/cp932_bytes.h"

namespace quillmar::platform {
namespace {

#include "cp932_maps.inc"

constexpr std::uint16_t kDropped = 0xFFFF;

using cp932::AllAscii;
using cp932::kUndecodable;
using cp932::UndecodableLength;

}  // namespace

bool Cp932TableCodec::IsDoubleByte(char32_t c) const {
  return c < 0x10000 && kEncode[c] >= 0x8100 && kEncode[c] != kDropped;
}

bool Cp932TableCodec::HasForm(char32_t c) const { return c < 0x10000 && kEncode[c] != 0 && kEncode[c] != kDropped; }

std::int64_t Cp932TableCodec::ByteLength(std::u32string_view text) const {
  std::int64_t n = static_cast<std::int64_t>(text.size());
  // ASCII is one byte each; most texts are nothing else.
  char32_t any = 0;
  for (char32_t c : text) any |= c;
  if (any < 0x80) return n;
  for (char32_t c : text)
    if (c >= 0x80) n += IsDoubleByte(c);
  return n;
}

std::string Cp932TableCodec::Encode(std::u32string_view text) const {
  // The same shortcut as Cp932Codec's, so that both agree on every text.
  if (AllAscii(text)) return std::string(text.begin(), text.end());
  std::string out;
  out.reserve(text.size() * 2);
  for (char32_t c : text) {
    const std::uint16_t e = c < 0x10000 ? kEncode[c] : 0;
    if (e == 0) {
      out.push_back('?');  // no code page 932 form: the one-byte substitute
    } else if (e == kDropped) {
    } else if (e < 0x200) {
      out.push_back(static_cast<char>(e & 0xFF));
    } else {
      out.push_back(static_cast<char>(e >> 8));
      out.push_back(static_cast<char>(e & 0xFF));
    }
  }
  return out;
}

std::u32string Cp932TableCodec::Decode(std::string_view bytes) const {
  if (AllAscii(bytes)) return std::u32string(bytes.begin(), bytes.end());
  std::u32string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (kSingle[b] != 0xFFFFFFFFu) {
      text.push_back(static_cast<char32_t>(kSingle[b]));
      ++i;
      continue;
    }
    const bool more = i + 1 < bytes.size();
    const auto t = more ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (kLead[b] && more && kPair[b << 8 | t] != 0xFFFF) {
      text.push_back(kPair[b << 8 | t]);
      i += 2;
      continue;
    }
    // Where iconv stops: one character for the byte, or for the pair it starts.
    text.push_back(kUndecodable);
    i += UndecodableLength(bytes.substr(i));
  }
  return text;
}

}  // namespace quillmar::platform
