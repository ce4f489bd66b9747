#pragma once

#include <filesystem>
#include <string>

#include "riff/info_rewrite.h"

namespace quillmar::app {

class MainWindowModel;

/// Every check that can end a conversion of the selected track, made before
/// anything is written: shows its message and returns false when one fails.
bool CanConvertSelectedTrack(app::MainWindowModel& model);

/// Turns the selected track into a RIFF MP3 file whose IID3 data is `id3Block`
/// (128 bytes) and whose INFO texts come from the edit boxes as they stand.
/// True when the track's path holds the finished file; false after a message,
/// with the track's path holding its audio as before.
bool ConvertSelectedTrack(app::MainWindowModel& model, const std::string& id3Block);

/// How Enter wrote a RIFF MP3's texts.
enum class RiffEnter {
  NotRiff,    // not a RIFF MP3: the caller writes the block as for any track
  BlockOnly,  // its INFO texts already hold the boxes' texts: the caller writes the block in place
  Rewritten,  // rebuilt with the new texts and block and renamed over the track
  Failed,     // after a message; the file was not changed
};

/// Enter on the selected track at `file`: when it is a RIFF MP3, its INFO
/// text sub-chunks get the edit boxes' texts whole and its IID3 chunk
/// `block`. `undo` receives how to put a rebuilt file back. With
/// `signature`, the file's first bytes are known and not read again.
RiffEnter WriteRiffTexts(app::MainWindowModel& model, const std::filesystem::path& file, const std::u32string& path,
                         const std::string& block, riff::Envelope& undo, const std::string* signature = nullptr);

/// "RIFF→ID3" of the selected track: true when its path holds the plain MP3
/// now; false after a message, the file unchanged.
bool ConvertSelectedToId3(app::MainWindowModel& model);

/// Loading a RIFF MP3: a box whose text the IID3 block holds cut shows the
/// whole text of its INFO sub-chunk, so that the next Enter keeps it whole.
void ShowWholeInfoTexts(app::MainWindowModel& model, const std::filesystem::path& file);

/// Start-up: takes the state folder's lock; when this window holds it,
/// removes what a conversion that died left and acts on a journal of an
/// earlier Quillmar, telling the user what it did.
void RecoverInterruptedConversion(app::MainWindowModel& model);

}  // namespace quillmar::app
