#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"
#include "tag/field_texts.h"

namespace quillmar::edit {

/// The five text fields, in the order of tag::FieldTexts.
enum class Field { Title, Artist, Album, Year, Comment };
inline constexpr std::array<Field, 5> kFields = {Field::Title, Field::Artist, Field::Album, Field::Year,
                                                 Field::Comment};

/// "title", "artist", "album", "year", "comment".
const char* FieldName(Field field);
const std::u32string& TextOf(const tag::FieldTexts& texts, Field field);
std::u32string& TextOf(tag::FieldTexts& texts, Field field);

/// The bytes a field's text may take: 30, the year 4, the comment 28 while
/// an ID3v1.1 track number `trackNumber` (0 for none) keeps its last two.
std::int32_t LimitOf(Field field, std::uint8_t trackNumber);

/// What a face hands over for one Enter.
struct EnterRequest {
  tag::FieldTexts texts;  // the edit boxes
  std::uint8_t genre = 255;
  std::uint8_t trackNumber = 0;  // the one the block keeps; 0 for none
  /// The ID3v2 tag takes the whole texts: only the year's limit is a question.
  bool alsoId3v2 = false;
};

/// A field whose text is longer than its limit.
struct OverLimit {
  Field field;
  std::int32_t bytes;
  std::int32_t limit;
};

/// A field with characters that have no code page 932 form.
struct NoForm {
  Field field;
  std::u32string chars;  // each once, in the order met
};

/// What the face must ask (or refuse) before the plan's block is written.
struct EnterQuestions {
  std::vector<NoForm> noForm;        // write them as "?"?
  std::vector<OverLimit> overLimit;  // in field order

  bool Over(Field field) const;
  /// Only texts of 30 bytes' room are over (title, artist, album, comment).
  bool TextOver() const;
  /// Of those only the comment, and only over the 28 bytes a track number leaves it.
  bool OnlyCommentOver28() const;
};

struct EnterPlan {
  EnterQuestions questions;
  std::string block;  // the 128 bytes Enter writes, every text cut to its field
};

/// The request's questions and block; asks nothing, touches no file.
EnterPlan PlanEnter(const platform::Codec& codec, const EnterRequest& request);

/// The questions alone.
EnterQuestions AskedBy(const platform::Codec& codec, const EnterRequest& request);

/// The 128 bytes Enter writes for `texts` and `genre`: each text assigned and
/// cut to its field, an ID3v1.1 track number kept where the comment leaves it
/// room (over 28 bytes it is cut to 28 to keep it).
std::string EnterBlock(const platform::Codec& codec, const tag::FieldTexts& texts, std::uint8_t genre,
                       std::uint8_t trackNumber);

/// `texts` as they read back once written: characters without a code page
/// 932 form as "?".
tag::FieldTexts WithSubstitutes(const platform::Codec& codec, tag::FieldTexts texts);

}  // namespace quillmar::edit
