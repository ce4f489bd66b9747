// The ID3v2 module the command line loads: TagLib's reading and rendering
// behind plain C functions. Nothing thrown here leaves it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "id3v2/id3v2_texts.h"
#include "id3v2/module_wire.h"
#include "platform/posix/cp932_table_codec.h"

namespace {

using namespace quillmar;

// Copies the bytes into a malloc block that the caller must free; `out` and `outSize` are set only
// when it returns 0.
int Give(const std::string& bytes, char** out, std::size_t* outSize) {
  // One byte at least: malloc(0) may give null.
  char* p = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!p) return -1;
  std::memcpy(p, bytes.data(), bytes.size());
  *out = p;
  *outSize = bytes.size();
  return 0;
}

// The command line converts with these tables too.
const platform::Codec& Codec() {
  // Built on the first call and kept until exit, so the pointer put into an edit stays valid while
  // it renders.
  static const platform::Cp932TableCodec codec;
  return codec;
}

}  // namespace

// C linkage keeps the names unmangled, as the loader looks them up by plain string.
#define QUILLMAR_EXPORT extern "C" __attribute__((visibility("default")))

QUILLMAR_EXPORT unsigned quillmar_id3v2_interface() { return id3v2::wire::kInterface; }

QUILLMAR_EXPORT int quillmar_id3v2_parse(const char* tag, std::size_t size, int decode, char** out,
                                         std::size_t* outSize) {
  try {
    // An Unreadable tag is still a result: it travels in the reading's state, with 0 returned.
    const id3v2::Id3v2Reading r = id3v2::ParseId3v2(std::string_view(tag, size), decode ? &Codec() : nullptr);
    return Give(id3v2::wire::EncodeReading(r), out, outSize);
  } catch (...) {
    return -1;
  }
}

QUILLMAR_EXPORT int quillmar_id3v2_render(const char* tag, std::size_t size, const char* edit, std::size_t editSize,
                                          char** out, std::size_t* outSize) {
  try {
    id3v2::Id3v2Edit e;
    bool withCodec = false;
    if (!id3v2::wire::DecodeEdit(std::string_view(edit, editSize), e, withCodec)) return -1;
    if (withCodec) e.codec = &Codec();
    std::error_code ec;
    const std::string rendered = id3v2::RenderId3v2(std::string_view(tag, size), e, ec);
    // The loader casts a positive value to Id3v2RenderError, so only that category's codes may
    // pass: Layout goes out as 3, while a system error 5 would arrive as NoEngine and becomes -1
    // instead.
    if (ec) return ec.category() == id3v2::Id3v2RenderCategory() && ec.value() > 0 ? ec.value() : -1;
    return Give(rendered, out, outSize);
  } catch (...) {
    return -1;
  }
}

QUILLMAR_EXPORT int quillmar_id3v2_new(const char* texts, std::size_t size, char** out, std::size_t* outSize) {
  try {
    id3v2::wire::Reader in(std::string_view(texts, size));
    const id3v2::Id3v2Texts t = in.Texts();
    // Both checks are needed: a failed read empties the input, so AtEnd() alone would accept
    // truncated texts.
    if (!in.ok() || !in.AtEnd()) return -1;
    return Give(id3v2::NewId3v2(t), out, outSize);
  } catch (...) {
    return -1;
  }
}
