#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tag/tag_block.h"

namespace quillmar::tag {

/// The five text fields in the order of FieldTexts.
inline constexpr std::array<FieldLayout, 5> kTextFields = {kTitleField, kArtistField, kAlbumField, kYearField,
                                                           kCommentField};
using FieldMask = std::array<bool, 5>;

/// Which text fields of the 128-byte tag block `block` come back byte for
/// byte when shown in their boxes and written again as shown, so that they
/// need be neither decoded nor encoded: ASCII without a zero byte (a comment
/// also without a leading space, unless it is all spaces).
FieldMask FieldsThatComeBack(std::string_view block);

}  // namespace quillmar::tag
