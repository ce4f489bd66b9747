/*
 * Routes a key press by the name of the control that has it. The list and the genre box handle
 * their few keys and return; the edit boxes share Enter, Escape and the Ctrl shortcuts. Other
 * controls are ignored.
 */
#include "app/main_window/main_window_model.h"

namespace quillmar::app {

void MainWindowModel::KeyDown(std::string_view control, int keyCode, int shift) {
  if (control == "List1") {
    // Up and Down without Shift do nothing here.
    if (keyCode == keys::Delete) RemoveSelectedEntry();
    else if (keyCode == keys::Up && (shift & keys::Shift)) MoveEntryUp();
    else if (keyCode == keys::Down && (shift & keys::Shift)) MoveEntryDown();
    return;
  }

  // Ctrl means Ctrl alone: Ctrl+Shift or Ctrl+Alt do not count.
  const bool ctrl = shift == keys::Ctrl;

  if (control == "Combo1") {
    if (keyCode == keys::Enter) EnterInField(control);
    else if (ctrl && keyCode == keys::H) GenreHold().Toggle();
    return;
  }

  CheckBox* hold = nullptr;
  // Text8 passes with `hold` still null: the shared keys work there, but Ctrl+H has nothing to
  // toggle.
  if (control == "Text2") hold = &TitleHold();
  else if (control == "Text3") hold = &ArtistHold();
  else if (control == "Text4") hold = &AlbumHold();
  else if (control == "Text5") hold = &YearHold();
  else if (control == "Text6") hold = &CommentHold();
  else if (control != "Text8") return;

  if (keyCode == keys::Escape) {
    Shutdown();
    return;
  }
  if (keyCode == keys::Enter) {
    EnterInField(control);
    return;
  }
  if (!ctrl) return;
  const auto options = NamingOptionBoxes();
  switch (keyCode) {
    case keys::H:
      if (hold) hold->Toggle();
      break;
    case keys::U: UseTitleFile().Toggle(); break;
    case keys::M: MoveToFolder().Toggle(); break;
    case keys::S: StartFromNumber().Toggle(); break;
    case keys::D1:
    case keys::D1 + 1:
    case keys::D1 + 2:
    case keys::D1 + 3:
    // Ctrl+3 arrives as 51, and 51 - 49 gives options[2], the third box.
    case keys::D1 + 4: options[keyCode - keys::D1]->Toggle(); break;
    default: break;
  }
}

}  // namespace quillmar::app
