#pragma once

#include <string>
#include <system_error>

#include "platform/files.h"
#include "riff/journal.h"
#include "riff/temp_folder.h"

namespace quillmar::riff {

/// Makes the journal's track its original self again at its path, from the
/// track's path or from temp1.tmp, whichever holds it.
std::error_code PutBackOriginal(platform::Files& files, const Journal& journal, const TempFiles& temp);

/// True when `path` still ends as the journal's track did before the conversion.
bool IsOriginal(const std::filesystem::path& path, const Journal& journal);

/// True when `path` is the complete RIFF file the journal's conversion makes.
bool IsFinished(const std::filesystem::path& path, const Journal& journal);

/// Removes the temporary files and then the journal; what could not be
/// removed, as a sentence for the user (empty when all went).
std::u32string RemoveTemporaries(platform::Files& files, const TempFiles& temp);

/// Puts back the track of a conversion interrupted in `temp.folder`; the
/// message telling the user what was done, empty when there was no journal.
std::u32string RecoverFolder(platform::Files& files, const TempFiles& temp);

}  // namespace quillmar::riff
