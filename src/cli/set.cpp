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
  int status = 0;
  for (const std::string& given : files) {
    auto track = LoadTrack(ctx, given, Use::Write);
    if (!track) {
      status = 1;
      continue;
    }
    // Fields not given keep what the window would show of them.
    TagEdit edit;
    edit.texts = std::move(track->texts);
    auto take = [](std::u32string& box, const std::optional<std::u32string>& value) {
      if (value) box = *value;
    };
    take(edit.texts.title, title);
    take(edit.texts.artist, artist);
    take(edit.texts.album, album);
    take(edit.texts.year, year);
    take(edit.texts.comment, comment);
    edit.genreText = std::move(track->genreText);
    edit.genre = genre;
    edit.cut = o.cut;
    edit.addTag = o.addTag;
    edit.yes = o.yes;
    if (!WriteTrackTag(ctx, *track, edit)) status = 1;
  }
  return status;
}

}  // namespace quillmar::cli
