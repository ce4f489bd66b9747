#pragma once

#include <string>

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

/// Start-up: takes the state folder's lock; when this window holds it,
/// removes what a conversion that died left and acts on a journal of an
/// earlier Quillmar, telling the user what it did.
void RecoverInterruptedConversion(app::MainWindowModel& model);

}  // namespace quillmar::app
