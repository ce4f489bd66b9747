#pragma once

#include <string_view>

#include "import/import_title_file.h"
#include "platform/codec.h"

namespace quillmar::import {

/// What an import file holds, told by its content.
enum class ImportKind { TitleFile, CueSheet, Cddb };

/// A CDDB/xmcd file: its first line that is not blank is a "#" comment or a
/// CDDB keyword line, and it has a DTITLE or TTITLEn line. A cue sheet: every
/// line that is not blank up to its first TRACK is a cue command, and it has
/// a TRACK or FILE line. Anything else is a title file.
ImportKind DetectImportKind(std::string_view bytes);

/// A cue sheet: the disc's PERFORMER is the artist (or, without one, the
/// tracks' own PERFORMER when all of them name the same), its TITLE the
/// album, each TRACK's TITLE a title in file order (empty for a track
/// without one). UTF-8 or code page 932 as the bytes show.
ImportTitleFile ParseCueSheet(const platform::Codec& codec, std::string_view bytes);

/// A CDDB/xmcd file: DTITLE "artist / album" (both the same without " / "),
/// TTITLEn the title of track n+1; lines of one keyword are joined; titles
/// that the file leaves out are empty. TTITLEn past kMaxCddbTracks is ignored.
inline constexpr std::size_t kMaxCddbTracks = 1000;
ImportTitleFile ParseCddb(const platform::Codec& codec, std::string_view bytes);

/// The bytes read as what DetectImportKind finds in them.
ImportTitleFile ParseImportFile(const platform::Codec& codec, std::string_view bytes);

}  // namespace quillmar::import
