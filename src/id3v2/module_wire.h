// What passes between the command line and its ID3v2 module: plain bytes,
// so that no C++ object crosses from one C++ runtime to the other (the
// command line carries its own; the module shares TagLib's).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "id3v2/id3v2_texts.h"

namespace quillmar::id3v2::wire {

/// Changes whenever a function or a layout below changes: a module of
/// another build is refused rather than misread.
constexpr unsigned kInterface = 1;

// The module's functions. Results are allocated with malloc and freed by the
// caller with free. 0 is success; a positive value an Id3v2RenderError; -1 a
// failure of the module itself.
using ParseFn = int (*)(const char* tag, std::size_t size, int decode, char** out, std::size_t* outSize);
using RenderFn = int (*)(const char* tag, std::size_t size, const char* edit, std::size_t editSize, char** out,
                         std::size_t* outSize);
using NewFn = int (*)(const char* texts, std::size_t size, char** out, std::size_t* outSize);
using InterfaceFn = unsigned (*)();

class Writer {
 public:
  void U32(std::uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out_.append(b, 4);
  }
  void Bytes(std::string_view b) {
    U32(static_cast<std::uint32_t>(b.size()));
    out_.append(b);
  }
  // Each character whole, whatever its value: the text comes back as it went.
  void Text(std::u32string_view t) {
    U32(static_cast<std::uint32_t>(t.size()));
    for (char32_t c : t) U32(static_cast<std::uint32_t>(c));
  }
  void Texts(const Id3v2Texts& t) {
    for (const std::u32string* s : {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment, &t.Genre}) Text(*s);
  }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return in_.empty(); }
  std::uint32_t U32() {
    if (in_.size() < 4) return Fail();
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in_[i])) << (8 * i);
    in_.remove_prefix(4);
    return v;
  }
  std::string Bytes() {
    const std::uint32_t n = U32();
    if (!ok_ || in_.size() < n) return Fail(), std::string();
    std::string b(in_.substr(0, n));
    in_.remove_prefix(n);
    return b;
  }
  std::u32string Text() {
    const std::uint32_t n = U32();
    if (!ok_ || in_.size() / 4 < n) return Fail(), std::u32string();
    std::u32string t(n, U'\0');
    for (auto& c : t) c = static_cast<char32_t>(U32());
    return t;
  }
  Id3v2Texts Texts() {
    Id3v2Texts t;
    for (std::u32string* s : {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment, &t.Genre}) *s = Text();
    return t;
  }

 private:
  std::uint32_t Fail() {
    ok_ = false;
    in_ = {};
    return 0;
  }
  std::string_view in_;
  bool ok_ = true;
};

inline std::string EncodeReading(const Id3v2Reading& r) {
  Writer w;
  w.U32(static_cast<std::uint32_t>(r.state));
  w.U32(static_cast<std::uint32_t>(r.version));
  w.Texts(r.texts);
  for (Id3v2Encoding e : r.encodings) w.U32(static_cast<std::uint32_t>(e));
  return std::move(w.Out());
}

inline bool DecodeReading(std::string_view bytes, Id3v2Reading& r) {
  Reader in(bytes);
  const std::uint32_t state = in.U32();
  r.version = static_cast<int>(in.U32());
  r.texts = in.Texts();
  for (Id3v2Encoding& e : r.encodings) {
    const std::uint32_t v = in.U32();
    if (v > static_cast<std::uint32_t>(Id3v2Encoding::Utf8)) return false;
    e = static_cast<Id3v2Encoding>(v);
  }
  if (!in.ok() || !in.AtEnd() || state > static_cast<std::uint32_t>(Id3v2State::Unreadable)) return false;
  r.state = static_cast<Id3v2State>(state);
  return true;
}

/// The edit without its codec: only whether it has one goes, and the module
/// decodes with its own code page 932 tables.
inline std::string EncodeEdit(const Id3v2Edit& e) {
  Writer w;
  w.Texts(e.texts);
  for (bool c : e.changed) w.U32(c ? 1 : 0);
  w.U32(e.create ? 1 : 0);
  w.U32(e.repair ? 1 : 0);
  w.U32(e.codec ? 1 : 0);
  return std::move(w.Out());
}

/// The edit, and in `withCodec` whether it had a codec.
inline bool DecodeEdit(std::string_view bytes, Id3v2Edit& e, bool& withCodec) {
  Reader in(bytes);
  e.texts = in.Texts();
  for (bool& c : e.changed) c = in.U32() != 0;
  e.create = in.U32() != 0;
  e.repair = in.U32() != 0;
  withCodec = in.U32() != 0;
  return in.ok() && in.AtEnd();
}

}  // namespace quillmar::id3v2::wire
