/*
 * Works out what one Enter would write and what has to be asked first. PlanEnter pairs the
 * 128-byte block with the questions from AskedBy, which checks each field for characters the codec
 * cannot write and for texts over their limit. The block is made whatever the questions are, so
 * the caller must settle them before writing it. TextOf and LimitOf let the checks run over
 * kFields instead of naming each field.
 */
#include "edit/enter_plan.h"

#include <algorithm>

#include "tag/tag_block.h"
#include "tag/text_rules.h"

namespace quillmar::edit {

const char* FieldName(Field field) {
  switch (field) {
    case Field::Title: return "title";
    case Field::Artist: return "artist";
    case Field::Album: return "album";
    case Field::Year: return "year";
    case Field::Comment: return "comment";
  }
  return "";
}

const std::u32string& TextOf(const tag::FieldTexts& texts, Field field) {
  switch (field) {
    case Field::Title: return texts.title;
    case Field::Artist: return texts.artist;
    case Field::Album: return texts.album;
    case Field::Year: return texts.year;
    case Field::Comment: break;
  }
  return texts.comment;
}

std::u32string& TextOf(tag::FieldTexts& texts, Field field) {
  // Casting const away is sound here, because the texts came in as a non-const reference.
  return const_cast<std::u32string&>(TextOf(static_cast<const tag::FieldTexts&>(texts), field));
}

std::int32_t LimitOf(Field field, std::uint8_t trackNumber) {
  switch (field) {
    case Field::Year: return static_cast<std::int32_t>(tag::kYearField.width);
    case Field::Comment: return static_cast<std::int32_t>(tag::CommentWidth(trackNumber));
    case Field::Title: return static_cast<std::int32_t>(tag::kTitleField.width);
    case Field::Artist: return static_cast<std::int32_t>(tag::kArtistField.width);
    case Field::Album: break;
  }
  return static_cast<std::int32_t>(tag::kAlbumField.width);
}

bool EnterQuestions::Over(Field field) const {
  return std::any_of(overLimit.begin(), overLimit.end(), [&](const OverLimit& o) { return o.field == field; });
}

// True says nothing about the year, which may be over its limit as well.
bool EnterQuestions::TextOver() const {
  return std::any_of(overLimit.begin(), overLimit.end(), [](const OverLimit& o) { return o.field != Field::Year; });
}

// With a track number, a comment of 29 or 30 bytes passes and one of 31 does not. A year over its
// limit is ignored. The closing check is needed because an empty list passes the loop.
bool EnterQuestions::OnlyCommentOver28() const {
  for (const OverLimit& o : overLimit)
    if (o.field != Field::Year && (o.field != Field::Comment || o.bytes > 30)) return false;
  return Over(Field::Comment);
}

EnterQuestions AskedBy(const platform::Codec& codec, const EnterRequest& request) {
  EnterQuestions q;
  for (Field f : kFields) {
    const std::u32string& text = TextOf(request.texts, f);
    if (std::u32string chars = tag::CharsWithoutForm(codec, text); !chars.empty()) q.noForm.push_back({f, chars});
    // With the ID3v2 tag written too, the ID3v1 copy of a text is cut; the year is not.
    if (request.alsoId3v2 && f != Field::Year) continue;
    // Limits count encoded bytes, not characters: 16 kanji of two bytes each make 32 and are over
    // a title's 30. A text exactly at its limit fits.
    const std::int32_t bytes = tag::ByteLength(codec, text);
    if (const std::int32_t limit = LimitOf(f, request.trackNumber); bytes > limit)
      q.overLimit.push_back({f, bytes, limit});
  }
  return q;
}

EnterPlan PlanEnter(const platform::Codec& codec, const EnterRequest& request) {
  return {AskedBy(codec, request), EnterBlock(codec, request.texts, request.genre, request.trackNumber)};
}

std::string EnterBlock(const platform::Codec& codec, const tag::FieldTexts& texts, std::uint8_t genre,
                       std::uint8_t trackNumber) {
  return tag::BlockOf(codec, texts, genre, trackNumber);
}

tag::FieldTexts WithSubstitutes(const platform::Codec& codec, tag::FieldTexts texts) {
  // Writes through the reference into the by-value parameter, so the caller's texts stay as they
  // were.
  for (Field f : kFields) TextOf(texts, f) = tag::WithSubstitutes(codec, TextOf(texts, f));
  return texts;
}

}  // namespace quillmar::edit
