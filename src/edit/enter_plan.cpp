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

bool EnterQuestions::TextOver() const {
  return std::any_of(overLimit.begin(), overLimit.end(), [](const OverLimit& o) { return o.field != Field::Year; });
}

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
    const std::int32_t bytes = tag::ByteLength(codec, text);
    if (const std::int32_t limit = LimitOf(f, request.trackNumber); bytes > limit)
      q.overLimit.push_back({f, bytes, limit});
  }
  return q;
}

EnterPlan PlanEnter(const platform::Codec& codec, const EnterRequest& request) {
  return {AskedBy(codec, request), EnterBlock(codec, request.texts, request.genre, request.trackNumber)};
}

namespace {

/// Puts `text` into the field `f` of `block` (filled with spaces) as the tag
/// block's own steps put it: the text's first f.width characters padded with
/// spaces, cut to `limit` bytes (a double-byte character cut in two becomes
/// a zero byte), encoded; for the comment, without the spaces at either end.
/// The same bytes, without a string made on the way for a text in ASCII.
/// Returns how many bytes went in.
std::size_t PutField(const platform::Codec& codec, std::string& block, tag::FieldLayout f, std::u32string_view text,
                     std::size_t limit, bool trimmed) {
  const std::u32string_view v = text.substr(0, f.width);
  const auto ascii = [](char32_t c) { return c >= 0x20 && c < 0x7f; };
  // A byte a character: the cut is at the limit.
  std::size_t count = 0, keep = limit;
  bool zero = false;
  // Past the text the padding counts a byte a space.
  if (!std::all_of(v.begin(), v.end(), ascii))
    for (std::size_t j = 1; j <= limit; ++j) {
      count += j <= v.size() && codec.IsDoubleByte(v[j - 1]) ? 2 : 1;
      if (count == limit) {
        keep = j;
        break;
      }
      if (count == limit + 1) {
        keep = j - 1;
        zero = true;
        break;
      }
    }
  std::u32string_view kept = v.substr(0, std::min(keep, v.size()));
  if (trimmed) {
    while (!kept.empty() && kept.front() == U' ') kept.remove_prefix(1);
    if (!zero)
      while (!kept.empty() && kept.back() == U' ') kept.remove_suffix(1);
  }
  char* at = block.data() + f.offset;
  std::size_t n = 0;
  if (std::all_of(kept.begin(), kept.end(), ascii)) {
    for (const char32_t c : kept) at[n++] = static_cast<char>(c);
  } else {
    const std::string bytes = codec.Encode(kept);
    n = std::min(bytes.size(), static_cast<std::size_t>(f.width));
    std::copy_n(bytes.data(), n, at);
  }
  if (zero && n < f.width) at[n++] = '\0';
  return n;
}

}  // namespace

std::string EnterBlock(const platform::Codec& codec, const tag::FieldTexts& texts, std::uint8_t genre,
                       std::uint8_t trackNumber) {
  std::string block(static_cast<std::size_t>(tag::kBlockSize), ' ');
  block.replace(0, 3, "TAG");
  PutField(codec, block, tag::kTitleField, texts.title, tag::kTitleField.width, false);
  PutField(codec, block, tag::kArtistField, texts.artist, tag::kArtistField.width, false);
  PutField(codec, block, tag::kAlbumField, texts.album, tag::kAlbumField.width, false);
  PutField(codec, block, tag::kYearField, texts.year, tag::kYearField.width, false);
  const std::size_t commentWidth = tag::CommentWidth(trackNumber);
  const std::size_t used = PutField(codec, block, tag::kCommentField, texts.comment,
                                    std::min(commentWidth, static_cast<std::size_t>(tag::kCommentField.width)), true);
  block[tag::kGenreOffset] = static_cast<char>(genre);
  // ID3v1.1: the comment's text (cut to 28 bytes above), then zero bytes up
  // to byte 125; 126 the track.
  if (trackNumber != 0) {
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(tag::kCommentField.offset + used), block.begin() + 126, '\0');
    block[126] = static_cast<char>(trackNumber);
  }
  return block;
}

tag::FieldTexts WithSubstitutes(const platform::Codec& codec, tag::FieldTexts texts) {
  for (Field f : kFields) TextOf(texts, f) = tag::WithSubstitutes(codec, TextOf(texts, f));
  return texts;
}

}  // namespace quillmar::edit
