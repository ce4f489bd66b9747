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
  int status = 0;
  for (const std::string& given : files) {
    auto track = LoadTrack(ctx, given);
    if (!track) {
      status = 1;
      continue;
    }
    // Fields not given keep what the window would show of them.
    TagEdit edit;
    edit.texts = track->texts;
    auto take = [](std::u32string& box, const std::optional<std::string>& value) {
      if (value) box = platform::FromUtf8(*value);
    };
    take(edit.texts.title, o.title);
    take(edit.texts.artist, o.artist);
    take(edit.texts.album, o.album);
    take(edit.texts.year, o.year);
    take(edit.texts.comment, o.comment);
    edit.genreText = track->genreText;
    edit.genre = genre;
    edit.cut = o.cut;
    edit.addTag = o.addTag;
    edit.yes = o.yes;
    if (!WriteTrackTag(ctx, *track, edit)) status = 1;
  }
  return status;
}

}  // namespace quillmar::cli
