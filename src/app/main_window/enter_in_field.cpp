#include "app/main_window/main_window_model.h"

namespace quillmar::app {

void MainWindowModel::EnterInField(std::string_view control) {
  const std::uint64_t before = movesOn_;
  ApplyTrack();
  if (movesOn_ == before || ended_) return;
  // The user types the next track's field anew: typing replaces its text.
  const ControlRef field = Find(control);
  if (auto* const* edit = std::get_if<EditBox*>(&field)) (*edit)->SelectAll();
  else if (auto* const* combo = std::get_if<ComboBox*>(&field)) (*combo)->SelectAll();
}

}  // namespace quillmar::app
