#pragma once

namespace quillmar::naming {
class TrackFile;
}

namespace quillmar::app {

class MainWindowModel;

/// The window's one TrackFile, made here when start-up has not made it.
naming::TrackFile& FileControlOf(app::MainWindowModel& model);

/// With "Move" ticked, moves the selected track into the folder that DestinationBox()
/// names and points its entry there; false when the command ends here (the
/// file then stays where it is and its entry names it).
bool MoveSelectedTrack(app::MainWindowModel& model);

}  // namespace quillmar::app
