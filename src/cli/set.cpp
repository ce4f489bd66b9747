/*
 * Writes the tag fields given as options and, with a naming option, fields taken from each file's
 * name. The genre and the given texts are converted once, before the run over the files starts.
 * Both ways share one TagEdit and the lambda that lays the given texts over a track's own:
 * WriteEach serves option 0, ForEachTrack with WriteTrackTag the others.
 */
#include "cli/commands.h"
#include "cli/track.h"
#include "naming/name_fields.h"
#include "naming/path_parts.h"
#include "platform/utf8.h"
#include "tag/genre_choice.h"

namespace quillmar::cli {
namespace {

// Indexed by the naming option, which must be 1 to 4 where this is read; entry 0 only keeps the
// numbers aligned.
constexpr const char* kOptionNames[] = {"", "title.mp3", "(artist)title.mp3", "(album+number)title.mp3",
                                        "number+title.mp3"};

}  // namespace

int Set(Context& ctx, FileList& files, const SetOptions& o) {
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
  const int option = o.fromName;
  edit.id3v2 = o.id3v2;
  // A field counts as changed when it is given or the file name supplies it: option 3 with a year
  // given marks title, album and year.
  edit.id3v2Changed = {title.has_value() || option != 0,
                       artist.has_value() || option == 2,
                       album.has_value() || option == 3,
                       year.has_value(),
                       comment.has_value(),
                       genre.has_value()};
  // Fields not given keep what the window would show of them.
  const tag::FieldMask changed = {title.has_value() || option != 0, artist.has_value() || option == 2,
                                  album.has_value() || option == 3, year.has_value(), comment.has_value()};
  // The ID3v2 tag may be created: it takes every field, so every field is read.
  const tag::FieldMask read = o.id3v2 ? tag::FieldMask{true, true, true, true, true} : changed;
  auto given = [&](tag::FieldTexts& texts) {
    auto take = [](std::u32string& box, const std::optional<std::u32string>& value) {
      // A given empty text still replaces the old one; only an absent value keeps it.
      if (value) box = *value;
    };
    take(texts.title, title);
    take(texts.artist, artist);
    take(texts.album, album);
    take(texts.year, year);
    take(texts.comment, comment);
  };
  if (option == 0)
    return WriteEach(
        ctx, files, edit, read, [&](std::size_t, const std::string&, tag::FieldTexts& texts) { given(texts); },
        changed);

  const std::u32string prefix = platform::FromUtf8(o.prefix), suffix = platform::FromUtf8(o.suffix);
  // Reused for every track: its texts are replaced whole each time, so none carry over from the
  // file before.
  TagEdit one = edit;
  return ForEachTrack(
      ctx, files, Use::Write,
      [&](const std::string& file, Track& track) {
        const std::u32string name = naming::FileNamePart(track.Path());
        const auto fields = naming::FieldsFromFileName(option, name, prefix, suffix);
        if (!fields) {
          ctx.Fail(file, "its name does not fit naming option " + std::to_string(option) + " (" + kOptionNames[option] +
                             ") with the prefix \"" + o.prefix + "\" and the suffix \"" + o.suffix +
                             "\"; the file was not changed.");
          return false;
        }
        one.texts = std::move(track.texts);
        given(one.texts);
        // Comes after the given texts, so the name's fields win over them. Under option 2,
        // "(Band)Song.mp3" sets the title and the artist, while a given album stays.
        one.texts.title = fields->title;
        if (option == 2) one.texts.artist = fields->artist;
        if (option == 3) one.texts.album = fields->album;
        return WriteTrackTag(ctx, track, one);
      },
      read);
}

}  // namespace quillmar::cli
