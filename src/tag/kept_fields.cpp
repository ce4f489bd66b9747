#include "tag/kept_fields.h"

#include <algorithm>

namespace quillmar::tag {

FieldMask FieldsThatComeBack(std::string_view block) {
  FieldMask back{};
  if (block.size() != static_cast<std::size_t>(kBlockSize)) return back;
  for (std::size_t f = 0; f < kTextFields.size(); ++f) {
    const std::string_view bytes = block.substr(kTextFields[f].offset, kTextFields[f].width);
    // ASCII decodes and encodes as itself; a box drops only trailing spaces,
    // which the fixed width puts back; a zero byte would end the text.
    bool plain = std::none_of(bytes.begin(), bytes.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b == 0 || b >= 0x80;
    });
    // The comment is written without its leading spaces.
    if (plain && kTextFields[f].offset == kCommentField.offset && bytes.front() == ' ')
      plain = bytes.find_first_not_of(' ') == std::string_view::npos;
    back[f] = plain;
  }
  return back;
}

}  // namespace quillmar::tag
