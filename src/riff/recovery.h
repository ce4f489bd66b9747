#pragma once

#include <string>

#include "platform/files.h"
#include "riff/journal.h"
#include "state/temp_folder.h"

namespace quillmar::riff {

/// What the journal's track is at `path` now, judged by its length and the
/// bytes an earlier Quillmar's conversion wrote at their offsets.
enum class LegacyState {
  Unknown,   // none of the below: not recognisably the journal's file
  Original,  // its original length, ending in its original block
  Listed,    // the audio, the LIST chunk written at L - 128, and the block after it
  Finished,  // the finished RIFF file: its length, the RIFF header, the IID3 block at its end
};
LegacyState LegacyStateOf(const std::filesystem::path& path, const Journal& journal);

/// Start-up: acts on a journal that a conversion of an earlier Quillmar
/// left in `temp.folder`, only where its track (at an absolute path) or the
/// temporary file holding it is recognisably the file it describes; puts
/// that back or finishes it and removes the temporaries. Otherwise changes
/// nothing and leaves the journal. The message for the user; empty when
/// there is no journal.
std::u32string RecoverLegacyJournal(platform::Files& files, const state::TempFiles& temp);

}  // namespace quillmar::riff
