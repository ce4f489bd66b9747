/*
 * Describes the import window's size, fonts, controls and focus order as one static value that
 * callers share by reference. The focus order refers to the controls by name, so renaming one
 * means changing both lists.
 */
#include "app/import_window/import_window_model.h"

namespace quillmar::app {

const app::WindowSpec& ImportWindowModel::Definition() {
  using app::ControlKind;
  static const app::WindowSpec definition = [] {
    const app::FontSpec mincho{U"ＭＳ 明朝", 9, true};
    app::WindowSpec s;
    s.caption = U"Import from TXT";
    s.width = 5040;
    s.height = 5100;
    s.font = app::FontSpec{U"MS UI Gothic", 9, true};
    s.sizable = true;
    // The numbers after the caption are left, top, width and height. Load, for example, ends at
    // 3600 + 495 = 4095, above Clear at 4320. A nullopt font means the control names none of its
    // own.
    s.controls = {
        {"Command2", ControlKind::Button, U"Clear", 4080, 4320, 855, 495, 0, 0, 0, 0, mincho, {}},
        {"Command1", ControlKind::Button, U"Load", 4080, 3600, 855, 495, 0, 0, 0, 0, mincho, {}},
        {"List1", ControlKind::ListBox, U"", 240, 1560, 3735, 3120, 0, 0, 0, 0, std::nullopt, {}},
        {"Text2", ControlKind::EditBox, U"", 240, 960, 3735, 270, 0, 0, 0, 0, std::nullopt, {}},
        {"Text1", ControlKind::EditBox, U"", 240, 360, 3735, 270, 0, 0, 0, 0, std::nullopt, {}},
        {"Label3", ControlKind::Label, U"title", 360, 1320, 1215, 255, 0, 0, 0, 0, mincho, {}},
        {"Label2", ControlKind::Label, U"album", 360, 720, 1695, 255, 0, 0, 0, 0, mincho, {}},
        {"Label1", ControlKind::Label, U"artist", 360, 120, 2175, 255, 0, 0, 0, 0, mincho, {}},
    };
    s.focusOrder = {"Text1", "Text2", "List1", "Command1", "Command2"};
    return s;
  }();
  return definition;
}

}  // namespace quillmar::app
