#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codec.h"

namespace quillmar::tag {

/// Byte length of `text` in code page 932: two for a double-byte character, one otherwise.
std::int32_t ByteLength(const platform::Codec& codec, std::u32string_view text);

/// `text` cut to at most `limit` bytes. A double-byte character that would
/// cross the limit is dropped and a U+0000 takes the last byte.
std::u32string CutToBytes(const platform::Codec& codec, std::u32string_view text, std::int32_t limit);

/// The characters of `text` that have no code page 932 form, each once, in
/// the order met; the first `most` of them.
std::u32string CharsWithoutForm(const platform::Codec& codec, std::u32string_view text, std::size_t most = 16);
/// `text` as it reads back once written: each character without a code page
/// 932 form becomes the substitute "?".
std::u32string WithSubstitutes(const platform::Codec& codec, std::u32string_view text);
/// `chars` for a message: separated by spaces, an invisible one as U+XXXX,
/// at most `most` of them and then "…".
std::u32string ListChars(std::u32string_view chars, std::size_t most = 12);

/// The characters of `DecodeInput` up to the one at which the byte count
/// equals `DecodeLimit`; the whole input when the count steps over it.
std::u32string DecodeField(const platform::Codec& codec, std::u32string_view DecodeInput, std::uint8_t DecodeLimit);

/// What an edit box shows of a decoded field: trailing spaces removed, then
/// the text ended before its first U+0000; for the `comment`, also without
/// the spaces before that U+0000.
std::u32string FieldDisplayText(std::u32string_view DecodeOutput, bool comment = false);
/// `DecodeOutput` cut in place to the same text.
void CutToDisplayText(std::u32string& DecodeOutput, bool comment = false);

}  // namespace quillmar::tag
