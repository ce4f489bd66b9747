/*
 * Compares the static description of the main window with literal values: caption, size, menus,
 * control positions, fonts and focus order. Some tests also build a live model through
 * ModelFixture and look its controls up by name, so that the table and the model cannot drift
 * apart unnoticed. The tests only read the definition, so they can run in any order. Where
 * elements are picked by index, the count is asserted first, which ends the test with a message
 * instead of reading past the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "support/fake_prompts.h"
#include "support/model_fixture.h"
#include "tag/genre_table.h"

namespace quillmar::app {
namespace {

using testing::Utf8;

// Searches the table from front to back. An unknown name throws, so a misspelt one fails the test
// instead of comparing some default entry. The reference points into the table itself and relies
// on the table outliving the call.
const ControlSpec& Control(const std::string& name) {
  for (const auto& c : MainWindowModel::Definition().controls)
    if (c.name == name) return c;
  throw std::out_of_range(name);
}

TEST(MainWindowSpec, TheWindowItself) {
  const WindowSpec& s = MainWindowModel::Definition();
  EXPECT_EQ(Utf8(s.caption), "Quillmar\u3000β32");
  EXPECT_EQ(s.width, 9255);
  EXPECT_EQ(s.height, 5295);
  EXPECT_FALSE(s.sizable);
  EXPECT_TRUE(s.acceptsDrops);
  EXPECT_EQ(s.font, (FontSpec{U"ＭＳ 明朝", 9, true}));
  ASSERT_EQ(s.menus.size(), 2u);
  EXPECT_EQ(Utf8(s.menus[0].caption), "Convert");
  ASSERT_EQ(s.menus[0].items.size(), 2u);
  EXPECT_EQ(Utf8(s.menus[0].items[0].caption), "ID3→RIFF");
  EXPECT_EQ(s.menus[0].items[0].name, "ConvertToRiff");
  EXPECT_TRUE(s.menus[0].items[0].visible);
  EXPECT_EQ(Utf8(s.menus[0].items[1].caption), "RIFF→ID3");
  EXPECT_EQ(s.menus[0].items[1].name, "ConvertToId3");
  EXPECT_TRUE(s.menus[0].items[1].visible);
  // Right of "Convert": the undo, on a key no key table and no line edit uses.
  EXPECT_EQ(Utf8(s.menus[1].caption), "Edit");
  ASSERT_EQ(s.menus[1].items.size(), 4u);
  EXPECT_EQ(Utf8(s.menus[1].items[0].caption), "Undo Enter");
  EXPECT_EQ(s.menus[1].items[0].name, "UndoEnter");
  EXPECT_TRUE(s.menus[1].items[0].visible);
  EXPECT_EQ(s.menus[1].items[0].shortcut, "Ctrl+Alt+Z");
  EXPECT_FALSE(s.menus[1].items[0].checkable);
  // Below it, the fields from the file name, on a key no key table uses.
  EXPECT_EQ(Utf8(s.menus[1].items[1].caption), "Fields from File Name");
  EXPECT_EQ(s.menus[1].items[1].name, "FieldsFromFileName");
  EXPECT_TRUE(s.menus[1].items[1].visible);
  EXPECT_FALSE(s.menus[1].items[1].checkable);
  EXPECT_EQ(s.menus[1].items[1].shortcut, "Ctrl+Alt+N");
  // The full-width names: a tick.
  EXPECT_EQ(Utf8(s.menus[1].items[2].caption), "Full-width Characters in Names");
  EXPECT_EQ(s.menus[1].items[2].name, "FullWidthNames");
  EXPECT_TRUE(s.menus[1].items[2].checkable);
  EXPECT_EQ(s.menus[1].items[2].shortcut, "");
  // Last, the ID3v2 option: a tick, no routine.
  EXPECT_EQ(Utf8(s.menus[1].items[3].caption), "Also write ID3v2");
  EXPECT_EQ(s.menus[1].items[3].name, "AlsoWriteId3v2");
  EXPECT_TRUE(s.menus[1].items[3].visible);
  EXPECT_TRUE(s.menus[1].items[3].checkable);
  EXPECT_EQ(s.menus[1].items[3].shortcut, "");
  // The converting entry is a plain command, unlike the two ticks in the other menu.
  EXPECT_FALSE(s.menus[0].items[0].checkable);
}

TEST(MainWindowSpec, TheId3v2MarkerSitsInsideLabel14sBoxBelowItsText) {
  const ControlSpec& kind = Control("Label14");
  const ControlSpec& marker = Control("Label15");
  EXPECT_EQ(marker.kind, ControlKind::Label);
  EXPECT_EQ(Utf8(marker.caption), "");
  // The bottom edge is 2880 + 255 = 3135. It has to equal the bottom edge of Label14 and stays 45
  // above the frame at 3180.
  EXPECT_EQ((std::array{marker.left, marker.top, marker.width, marker.height}), (std::array{6000, 2880, 1935, 255}));
  EXPECT_EQ(marker.left, kind.left);
  EXPECT_EQ(marker.top + marker.height, kind.top + kind.height);
  // Above the frame of the file-name options, whose top edge is at 3180.
  EXPECT_LT(marker.top + marker.height, 3180);
  testing::ModelFixture f;
  // The tick of the menu entry is looked up by name just like a control, and it starts at 0.
  EXPECT_TRUE(std::holds_alternative<CheckBox*>(f.Model().Find("AlsoWriteId3v2")));
  EXPECT_EQ(f.Model().AlsoWriteId3v2.Value(), 0);
}

TEST(MainWindowSpec, HoldsEveryControlOnceInTheWindowsOrder) {
  std::vector<std::string> names;
  for (const auto& c : MainWindowModel::Definition().controls) names.push_back(c.name);
  ASSERT_EQ(names.size(), 50u);
  EXPECT_EQ(names.front(), "Combo2");
  EXPECT_EQ(names[7], "Combo1");
  EXPECT_EQ(names[29], "List1");
  EXPECT_EQ(names[31], "Label15");
  EXPECT_EQ(names.back(), "Label1");
  // A set drops duplicates, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(MainWindowSpec, ModelControlsMatchTheirInitialTexts) {
  testing::ModelFixture f;
  for (const auto& c : MainWindowModel::Definition().controls) {
    // The lookup gives a variant, and the alternative it holds has to agree with the kind in the
    // table.
    const auto ref = f.Model().Find(c.name);
    switch (c.kind) {
      case ControlKind::Button:
      // Buttons and lines have no object in the model, so their lookup gives the empty
      // alternative.
      case ControlKind::Line: EXPECT_TRUE(std::holds_alternative<std::monostate>(ref)) << c.name; break;
      case ControlKind::EditBox:
        // Asserted rather than expected, since std::get below would throw on any other
        // alternative.
        ASSERT_TRUE(std::holds_alternative<EditBox*>(ref)) << c.name;
        EXPECT_EQ(Utf8(std::get<EditBox*>(ref)->Text()), Utf8(c.caption)) << c.name;
        break;
      case ControlKind::Label:
        ASSERT_TRUE(std::holds_alternative<Label*>(ref)) << c.name;
        EXPECT_EQ(Utf8(std::get<Label*>(ref)->Caption()), Utf8(c.caption)) << c.name;
        break;
      case ControlKind::CheckBox: EXPECT_TRUE(std::holds_alternative<CheckBox*>(ref)) << c.name; break;
      case ControlKind::ComboBox: EXPECT_TRUE(std::holds_alternative<ComboBox*>(ref)) << c.name; break;
      case ControlKind::ListBox: EXPECT_TRUE(std::holds_alternative<ListBox*>(ref)) << c.name; break;
    }
  }
  // The genre names are in the list from the start, yet the box itself begins with no text.
  EXPECT_EQ(f.Model().Combo1.Items(), tag::GenreBoxNames());
  EXPECT_EQ(Utf8(f.Model().Combo1.Text()), "");
}

TEST(MainWindowSpec, PlacesFontsAndLines) {
  const ControlSpec& list = Control("List1");
  EXPECT_EQ((std::vector<int>{list.left, list.top, list.width, list.height}), (std::vector<int>{120, 360, 3015, 3660}));
  EXPECT_EQ(list.font, (FontSpec{U"ＭＳ Ｐゴシック", 9, true}));
  EXPECT_EQ(Control("Check2").font, (FontSpec{U"ＭＳ 明朝", 9, false}));
  EXPECT_EQ(Control("Text8").font, (FontSpec{U"ＭＳ 明朝", 13.5, true}));
  EXPECT_EQ(Control("Label14").font, (FontSpec{U"MS UI Gothic", 14.25, true}));
  // A control without a font of its own has an empty optional here, not a copy of some default
  // font.
  EXPECT_EQ(Control("Check1").font, std::nullopt);
  EXPECT_EQ(Utf8(Control("Check11").caption), "3) (album+number)title.mp3");
  EXPECT_EQ(Control("Combo1").items, tag::GenreBoxNames());
  const ControlSpec& line = Control("Line3");
  EXPECT_EQ(line.kind, ControlKind::Line);
  // A line is described by its end points, not by a box. This one runs from right to left, x 9120
  // to 5880, so x1 may be greater than x2.
  EXPECT_EQ((std::vector<int>{line.x1, line.y1, line.x2, line.y2}), (std::vector<int>{9120, 3180, 5880, 3180}));
}

TEST(MainWindowSpec, FocusOrderStartsAtTheListAndNamesEveryFocusableControlOnce) {
  const auto& order = MainWindowModel::Definition().focusOrder;
  ASSERT_EQ(order.size(), 30u);
  EXPECT_EQ(order.front(), "List1");
  EXPECT_EQ(order[6], "Check1");
  EXPECT_EQ(order.back(), "Combo2");
  // Everything but labels and lines can take the focus: buttons, edit boxes, check boxes, combo
  // boxes and list boxes.
  std::set<std::string> focusable;
  for (const auto& c : MainWindowModel::Definition().controls)
    if (c.kind != ControlKind::Label && c.kind != ControlKind::Line) focusable.insert(c.name);
  // Compared as sets, so a control missing from the focus order fails as well as a name in it that
  // is no focusable control. The positions are covered only by the three spot checks above.
  EXPECT_EQ(std::set<std::string>(order.begin(), order.end()), focusable);
}

}  // namespace
}  // namespace quillmar::app
