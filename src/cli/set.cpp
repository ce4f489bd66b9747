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
  edit.substitute = o.substitute;
  edit.dropTrack = o.dropTrack;
  // Fields not given keep what the window would show of them.
  const tag::FieldMask changed = {title.has_value(), artist.has_value(), album.has_value(), year.has_value(),
                                  comment.has_value()};
  return WriteEach(ctx, files, edit, changed, [&](std::size_t, tag::FieldTexts& texts) {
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
