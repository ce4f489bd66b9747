#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillmar::app {

enum class ControlKind { ListBox, EditBox, ComboBox, CheckBox, Button, Label, Line };

struct FontSpec {
  std::u32string face;
  double points = 9;
  bool japaneseCharset = true;

  bool operator==(const FontSpec&) const = default;
};

/// One control of a window as its definition gives it; places in twips,
/// relative to the client area.
struct ControlSpec {
  std::string name;
  ControlKind kind;
  std::u32string caption;  // caption or initial text
  int left = 0, top = 0, width = 0, height = 0;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // lines only
  std::optional<FontSpec> font;        // empty: the window's default font
  std::vector<std::u32string> items;   // a combo box's fixed list
};

/// A menu item; `name` is the window's routine that it runs.
struct MenuItemSpec {
  std::u32string caption;
  std::string name;
  bool visible = true;
  std::string shortcut;    // portable key text, "Ctrl+Alt+Z"; empty for none
  bool checkable = false;  // a tick that the model's CheckBox of the same name holds
};

struct MenuSpec {
  std::u32string caption;
  std::vector<MenuItemSpec> items;
};

struct WindowSpec {
  std::u32string caption;
  int width = 0, height = 0;  // outer size in twips
  FontSpec font;
  bool sizable = false;  // sizable with minimise and maximise buttons; otherwise a fixed single border
  std::vector<ControlSpec> controls;
  std::vector<std::string> focusOrder;
  std::vector<MenuSpec> menus;  // the menu bar, left to right
  bool acceptsDrops = false;    // the window surface takes dropped files
};

}  // namespace quillmar::app
