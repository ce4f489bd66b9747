// Fixture tags from the six texts the program reads and writes; for the tests
// of the layers that know id3v2::Id3v2Texts (the support library itself does
// not link them).
#pragma once

#include "id3v2/id3v2_texts.h"
#include "support/id3v2_fixture.h"

namespace quillmar::testing {

/// The fields of a ripper's tag of `version` that carries these texts.
inline Id3v2Fields FieldsOf(const id3v2::Id3v2Texts& t, int version = 3) {
  Id3v2Fields s;
  s.version = version;
  s.title = t.Title;
  s.artist = t.Artist;
  s.album = t.Album;
  s.year = t.Year;
  s.comment = t.Comment;
  s.genre = t.Genre;
  return s;
}

}  // namespace quillmar::testing
