#pragma once

#include <string>

#include "app/form1/enter_history.h"

namespace quillmar::app {

class MainWindowModel;

/// Takes what an Enter needs of the selected file before it writes the tag,
/// and records the step once the Enter's stages are through.
class EnterRecorder {
 public:
  EnterRecorder(MainWindowModel& model, int index);
  /// The Enter wrote `block`; the entry now names where the file is.
  void Record(const std::string& block);

 private:
  MainWindowModel& model_;
  EnterRecord record_;
  bool known_ = false;
  bool id3v2Watched_ = false;  // "Also write ID3v2" was ticked: the front is compared too
};

}  // namespace quillmar::app
