#include "cli/commands.h"
#include "cli/track.h"
#include "platform/utf8.h"
#include "tag/genre_choice.h"

namespace quillmar::cli {

int Set(Context& ctx, const std::vector<std::string>& files, const SetOptions& o) {
  std::optional<std::uint8_t> genre;
  if (o.genre) {
    genre = ResolveGenre(ctx, *o.genre);
    if (!genre) return 64;
  }
  // The texts given, converted once for all files.
  auto text = [](const std::optional<std::string>& v) {
    return v ? std::optional<std::u32string>(platform::FromUtf8(*v)) : std::nullopt;
  };
  const auto title = text(o.title), artist = text(o.artist), album = text(o.album), year = text(o.year),
             comment = text(o.comment);
  TagEdit edit;
  edit.genre = genre;
  edit.cut = o.cut;
  edit.addTag = o.addTag;
  edit.yes = o.yes;
  edit.id3v2 = o.id3v2;
  edit.id3v2Changed = {title.has_value(), artist.has_value(),  album.has_value(),
                       year.has_value(),  comment.has_value(), genre.has_value()};
  // Fields not given keep what the window would show of them.
  const tag::FieldMask changed = {title.has_value(), artist.has_value(), album.has_value(), year.has_value(),
                                  comment.has_value()};
  // The ID3v2 tag may be created: it takes every field, so every field is read.
  const tag::FieldMask read = o.id3v2 ? tag::FieldMask{true, true, true, true, true} : changed;
  return WriteEach(ctx, files, edit, read, [&](std::size_t, tag::FieldTexts& texts) {
    auto take = [](std::u32string& box, const std::optional<std::u32string>& value) {
      if (value) box = *value;
    };
    take(texts.title, title);
    take(texts.artist, artist);
    take(texts.album, album);
    take(texts.year, year);
    take(texts.comment, comment);
  });
}

}  // namespace quillmar::cli
