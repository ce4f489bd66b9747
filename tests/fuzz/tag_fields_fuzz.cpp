// Any 128 bytes read as a tag block and shown as the edit boxes would show them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/cp932_codec.h"
#include "tag/tag_block.h"
#include "tag/text_rules.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quillmar::platform::Cp932Codec codec;
  namespace tag = quillmar::tag;
  std::string block(reinterpret_cast<const char*>(data), size);
  // Whatever bytes decode to, every character comes back counted.
  const std::u32string all = codec.Decode(block);
  Check(codec.ByteLength(all) >= 0);
  Check(codec.Encode(all).size() == static_cast<std::size_t>(codec.ByteLength(all)));
  block.resize(128, '\0');
  const tag::TagBlock t = tag::ParseBlock(codec, block);
  const std::u32string* fields[] = {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment};
  const std::uint8_t limits[] = {30, 30, 30, 4, 30};
  for (int i = 0; i < 5; ++i) {
    const std::u32string out = tag::DecodeField(codec, *fields[i], limits[i]);
    Check(out.size() <= fields[i]->size());
    const std::u32string shown = tag::FieldDisplayText(out);
    Check(shown.find(U'\0') == std::u32string::npos);
    // A shown field, assigned and cut again, always fits its width in bytes.
    tag::TagBlock again;
    again.Title = tag::FixWidth(shown, 30);
    again.Year = tag::FixWidth(shown, 4);
    tag::CutFieldsToWidths(codec, again);
    const std::u32string cut = tag::CutToBytes(codec, shown, 30);
    Check(tag::ByteLength(codec, shown) <= 30 ? cut == shown : tag::ByteLength(codec, cut) == 30);
    const std::string rendered = tag::RenderBlock(codec, again, 0, "TAG");
    Check(rendered.size() == 128);
  }
  return 0;
}
