/*
 * Builds the main window's definition as plain data: size, fonts, controls, focus order and menus.
 * Two helpers fill one ControlSpec each, MakeDefinition assembles them, and Definition() keeps the
 * single result for later callers. The focus order is tied to the controls by name alone, so the
 * two lists have to agree.
 */
#include "app/main_window/main_window_model.h"

namespace quillmar::app {
namespace {

// For controls that occupy a rectangle; the line end points stay at their defaults. Without a
// `font` argument the optional stays empty, so the spec names no font of its own.
ControlSpec Control(std::string name, ControlKind kind, std::u32string caption, int left, int top, int width,
                    int height, std::optional<FontSpec> font = std::nullopt) {
  // The empty braces give the fields that are not set below, such as combo items, their default
  // values instead of indeterminate ones.
  ControlSpec c{};
  c.name = std::move(name);
  c.kind = kind;
  c.caption = std::move(caption);
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.font = std::move(font);
  return c;
}

// A line is given by its two end points, and left, top, width and height stay at their defaults.
// The ends may come in either order: Line3 runs from x 9120 back to 5880.
ControlSpec Line(std::string name, int x1, int y1, int x2, int y2) {
  ControlSpec c{};
  c.name = std::move(name);
  c.kind = ControlKind::Line;
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  return c;
}

WindowSpec MakeDefinition() {
  using K = ControlKind;
  const FontSpec pGothic{U"ＭＳ Ｐゴシック", 9, true};
  const FontSpec largeMincho{U"ＭＳ 明朝", 13.5, true};
  // Differs from the window font set below only in its last value. Check2 alone uses it.
  const FontSpec latinMincho{U"ＭＳ 明朝", 9, false};
  const FontSpec uiGothic{U"MS UI Gothic", 14.25, true};

  WindowSpec s;
  s.caption = U"Quillmar　β32";
  // The lines reach furthest of all the controls, to 9120 across and 5160 down, which leaves 135
  // units to the right edge and 135 to the bottom. Something placed further out needs a larger
  // window here, as the user cannot resize it.
  s.width = 9255;
  s.height = 5295;
  s.font = FontSpec{U"ＭＳ 明朝", 9, true};
  s.sizable = false;
  s.acceptsDrops = true;

  // Made ahead of the table because its items are set after Control() returns. The table takes a
  // copy, so later changes to this variable would not reach the window.
  ControlSpec combo1 = Control("Combo1", K::ComboBox, U"", 4200, 2640, 1692, 300);
  combo1.items = tag::GenreBoxNames();

  // In the order in which the window holds them.
  s.controls = {
      Control("Combo2", K::ComboBox, U"", 6480, 4020, 2535, 300),
      Control("Command4", K::Button, U"Add File", 840, 4200, 1095, 375),
      Control("Command3", K::Button, U"Add Folder", 2040, 4200, 1095, 375),
      Control("Check15", K::CheckBox, U"5) Use this name", 3600, 4740, 1872, 312),
      Control("Command2", K::Button, U"to", 7260, 3720, 612, 240),
      Control("Check14", K::CheckBox, U"Move", 6480, 3660, 972, 372),
      Control("Check13", K::CheckBox, U"hold", 8160, 2640, 852, 252),
      combo1,
      Control("Check12", K::CheckBox, U"start from this number", 7680, 4380, 1332, 372),
      Control("Check11", K::CheckBox, U"3) (album+number)title.mp3", 3600, 4020, 2772, 312),
      Control("Check9", K::CheckBox, U"hold", 8160, 2220, 855, 252),
      Control("Check8", K::CheckBox, U"hold", 8160, 300, 852, 252),
      Control("Check7", K::CheckBox, U"2) (artist)title.mp3", 3600, 3660, 2532, 312),
      Control("Check6", K::CheckBox, U"Use TXT File", 6480, 3300, 1512, 375),
      Control("Command1", K::Button, U"List Clear", 240, 4680, 2895, 375),
      Control("Check5", K::CheckBox, U"hold", 8160, 1740, 855, 252),
      Control("Check4", K::CheckBox, U"hold", 8160, 1260, 855, 252),
      Control("Check3", K::CheckBox, U"hold", 8160, 780, 855, 252),
      Control("Check2", K::CheckBox, U"1) title.mp3", 3600, 3300, 2532, 312, latinMincho),
      Control("Text9", K::EditBox, U")", 7140, 4380, 372, 345, largeMincho),
      Control("Text8", K::EditBox, U"01", 6600, 4380, 495, 348, largeMincho),
      Control("Text7", K::EditBox, U"(T", 5760, 4380, 792, 348, largeMincho),
      Control("Text6", K::EditBox, U"", 4200, 2220, 3375, 270, pGothic),
      Control("Text5", K::EditBox, U"", 4200, 1740, 1095, 270, pGothic),
      Control("Text4", K::EditBox, U"", 4200, 1260, 3375, 270, pGothic),
      Control("Text3", K::EditBox, U"", 4200, 780, 3375, 270, pGothic),
      Control("Text2", K::EditBox, U"", 4200, 300, 3375, 270, pGothic),
      Control("Text1", K::EditBox, U"", 5760, 4800, 3255, 252, pGothic),
      Control("Check1", K::CheckBox, U"4) number+title.mp3", 3600, 4380, 2112, 312),
      Control("List1", K::ListBox, U"", 120, 360, 3015, 3660, pGothic),
      Control("Label14", K::Label, U"", 6000, 2580, 1935, 555, uiGothic),
      // Under Label14's text, inside its box: no control moves for it.
      Control("Label15", K::Label, U"", 6000, 2880, 1935, 255),
      Control("Label13", K::Label, U"genre", 3480, 2640, 735, 375),
      Line("Line5", 3480, 3180, 3840, 3180),
      Control("Label6", K::Label, U"file name option", 4080, 3060, 1632, 252),
      Line("Line4", 9120, 5160, 9120, 3180),
      Line("Line3", 9120, 3180, 5880, 3180),
      Line("Line2", 3480, 3180, 3480, 5160),
      Line("Line1", 9120, 5160, 3480, 5160),
      // The length indicators: between the edit boxes (which end at 7575)
      // and the hold boxes (from 8160), touching neither.
      Control("Label12", K::Label, U"ok", 7635, 1740, 495, 255),
      Control("Label11", K::Label, U"<Drop here>", 1080, 120, 1092, 252),
      Control("Label10", K::Label, U"ok", 7635, 2220, 495, 252),
      Control("Label9", K::Label, U"ok", 7635, 1260, 495, 372),
      Control("Label8", K::Label, U"ok", 7635, 780, 495, 372),
      Control("Label7", K::Label, U"ok", 7635, 300, 495, 372),
      Control("Label5", K::Label, U"comment", 3480, 2220, 1215, 195),
      Control("Label4", K::Label, U"year", 3480, 1740, 1212, 252),
      Control("Label3", K::Label, U"album", 3480, 1260, 1212, 252),
      Control("Label2", K::Label, U"artist", 3480, 780, 1332, 252),
      Control("Label1", K::Label, U"title", 3480, 300, 1092, 252),
  };

  // Names each control of the table except the labels and lines, in an order of its own that
  // starts at the track list. A new button, box or list has to be added here as well to keep that
  // true.
  s.focusOrder = {"List1",   "Text2",    "Text3",   "Text4",    "Text5",    "Text6",   "Check1", "Text1",
                  "Text7",   "Text8",    "Text9",   "Check2",   "Check3",   "Check4",  "Check5", "Command1",
                  "Check6",  "Check7",   "Check8",  "Check9",   "Check11",  "Check12", "Combo1", "Check13",
                  "Check14", "Command2", "Check15", "Command3", "Command4", "Combo2"};

  // The second string of an item is an identifier separate from its caption. Two items of the Edit
  // menu, the full-width names and the ID3v2 one, also set a trailing true that the others leave
  // at its default.
  s.menus = {MenuSpec{U"Convert",
                      {MenuItemSpec{U"ID3→RIFF", "ConvertToRiff", true, ""},
                       MenuItemSpec{U"RIFF→ID3", "ConvertToId3", true, ""}}},
             MenuSpec{U"Edit",
                      {MenuItemSpec{U"Undo Enter", "UndoEnter", true, "Ctrl+Alt+Z"},
                       MenuItemSpec{U"Fields from File Name", "FieldsFromFileName", true, "Ctrl+Alt+N"},
                       MenuItemSpec{U"Full-width Characters in Names", "FullWidthNames", true, "", true},
                       MenuItemSpec{U"Also write ID3v2", "AlsoWriteId3v2", true, "", true}}}};
  return s;
}

}  // namespace

const WindowSpec& MainWindowModel::Definition() {
  // Built on the first call, once even when threads meet here, and kept until the program ends, so
  // callers may hold on to the reference. The genre names are fetched at that moment and not
  // refreshed by later calls.
  static const WindowSpec definition = MakeDefinition();
  return definition;
}

}  // namespace quillmar::app
