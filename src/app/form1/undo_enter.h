#pragma once

#include <string>

#include "app/form1/enter_history.h"
#include "riff/undo_history.h"

namespace quillmar::app {

class MainWindowModel;

/// Takes what an Enter needs of the selected file before it writes the tag,
/// and records the step once the Enter's stages are through.
class EnterRecorder {
 public:
  /// `block` is what the Enter is about to write: the step goes into the
  /// history before anything changes.
  EnterRecorder(MainWindowModel& model, int index, const std::string& block);
  /// A step that was not recorded as done is gone from the history.
  ~EnterRecorder();
  EnterRecorder(const EnterRecorder&) = delete;
  EnterRecorder& operator=(const EnterRecorder&) = delete;
  /// The Enter wrote `block`; the entry now names where the file is.
  void Record(const std::string& block);

 private:
  MainWindowModel& model_;
  EnterRecord record_;
  bool known_ = false;
  bool begun_ = false;
};

/// The history's form of an Enter, and back.
riff::UndoStep ToStep(const EnterRecord& r);
EnterRecord FromStep(const riff::UndoStep& s, bool earlier);

}  // namespace quillmar::app
