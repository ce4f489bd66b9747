/*
 * Writes the titles, artist and album of one text file into the tags of a run's files. The text
 * file is read and parsed once, before the first track is handled, so an unreadable one ends the
 * run with nothing changed. WriteEach then hands each track's texts and position to the lambda.
 */
#include <ostream>

#include "cli/commands.h"
#include "cli/track.h"
#include "import/import_file.h"
#include "tag/genre_choice.h"

namespace quillmar::cli {

int Import(Context& ctx, FileList& files, const ImportOptions& o) {
  std::error_code ec;
  const std::string bytes = import::ReadImportTitleBytes(std::filesystem::path(o.titleFile), ec);
  if (ec) {
    ctx.Fail(o.titleFile, "cannot read it (" + ec.message() + "); no file was changed.");
    return 1;
  }
  const import::ImportTitleFile titles = import::ParseImportFile(ctx.codec, bytes);
  TagEdit edit;
  edit.cut = o.cut;
  edit.addTag = o.addTag;
  edit.yes = o.yes;
  edit.substitute = o.substitute;
  // Titles pair with the files by position; the artist and album go to every file.
  return WriteEach(ctx, files, edit, {true, true, true, false, false},
                   [&](std::size_t i, const std::string& given, tag::FieldTexts& texts) {
                     // Positions count from 0: with three titles, the file at 3 keeps its own and
                     // is reported as file 4.
                     if (i < titles.titles.size()) {
                       texts.title = titles.titles[i];
                     } else {
                       ctx.err << "quillmar-cli: " << given << ": " << o.titleFile << " has no title for file " << i + 1
                               << "; its title is kept.\n";
                     }
                     texts.artist = titles.artist;
                     texts.album = titles.album;
                   });
}

}  // namespace quillmar::cli
