/*
 * Sends key presses to the main window model as a control name, a key code and a modifier mask,
 * then checks the ticked boxes, the state of the windows or the bytes on disk. Each case starts on
 * a model that the fixture has already started. The box checks compare the complete list of ticked
 * names, so a shortcut that also changes another listed box does not pass. The Enter cases go
 * further: they select a real file, edit a field and compare the file afterwards.
 */
#include <gtest/gtest.h>

#include "support/model_fixture.h"

namespace quillmar::app {
namespace {

class KeysTest : public ::testing::Test, protected testing::ModelFixture {
 protected:
  // The model is started here so that each test body can press keys at once. Cases that expect an
  // empty string from Boxes() rely on this start leaving the listed boxes unticked.
  KeysTest() { Model().Startup({}); }
  MainWindowModel& m() { return Model(); }
  /// Every check box of the window, named by number, with its value.
  std::string Boxes() {
    std::string s;
    // Names come out in the order of this list, not in the order of ticking, joined by single
    // spaces: Check8 and then Check2 give "Check2 Check8". A box that is not listed here can be
    // ticked without Boxes() showing it.
    for (const char* name : {"Check1", "Check2", "Check3", "Check4", "Check5", "Check6", "Check7", "Check8", "Check9",
                             "Check11", "Check12", "Check13", "Check14", "Check15"})
      if (std::get<CheckBox*>(m().Find(name))->Value()) s += std::string(s.empty() ? "" : " ") + name;
    return s;
  }
};

struct KeyCase {
  // Becomes the suffix of the test name, so it must be unique within the table and hold just
  // letters, digits and underscores.
  const char* name;
  // Name of the control that receives the key. The same key can tick a different box for another
  // control.
  std::string control;
  int key;
  // Modifier mask, built by OR from keys::Ctrl, keys::Shift and keys::Alt; 0 means no modifier is
  // held.
  int shift;
  std::string ticked;  // the boxes ticked afterwards
};
class ControlKey : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};
TEST_P(ControlKey, TogglesExactlyItsBox) {
  const auto& c = GetParam();
  m().KeyDown(c.control, c.key, c.shift);
  EXPECT_EQ(Boxes(), c.ticked);
  EXPECT_FALSE(m().Ended());
}
// Ctrl+H depends on the control: Text2 ticks Check8, Text3 ticks Check3, and Text8 ticks nothing.
// The mask has to match exactly, since adding Shift or Alt to Ctrl+H gives an empty result. Digit
// keys count up from keys::D1, so D1 + 2 is the 3 key and ticks Check11, while the keypad code 97
// is not taken for a 1.
INSTANTIATE_TEST_SUITE_P(Keys, ControlKey,
                         ::testing::Values(KeyCase{"CtrlHTitle", "Text2", keys::H, keys::Ctrl, "Check8"},
                                           KeyCase{"CtrlHArtist", "Text3", keys::H, keys::Ctrl, "Check3"},
                                           KeyCase{"CtrlHAlbum", "Text4", keys::H, keys::Ctrl, "Check4"},
                                           KeyCase{"CtrlHYear", "Text5", keys::H, keys::Ctrl, "Check5"},
                                           KeyCase{"CtrlHComment", "Text6", keys::H, keys::Ctrl, "Check9"},
                                           KeyCase{"CtrlHNumberBox", "Text8", keys::H, keys::Ctrl, ""},
                                           KeyCase{"CtrlShiftH", "Text2", keys::H, keys::Ctrl | keys::Shift, ""},
                                           KeyCase{"CtrlAltH", "Text2", keys::H, keys::Ctrl | keys::Alt, ""},
                                           KeyCase{"PlainH", "Text2", keys::H, 0, ""},
                                           KeyCase{"CtrlU", "Text3", keys::U, keys::Ctrl, "Check6"},
                                           KeyCase{"CtrlM", "Text8", keys::M, keys::Ctrl, "Check14"},
                                           KeyCase{"CtrlS", "Text6", keys::S, keys::Ctrl, "Check12"},
                                           KeyCase{"Ctrl1", "Text2", keys::D1, keys::Ctrl, "Check2"},
                                           KeyCase{"Ctrl2", "Text8", keys::D1 + 1, keys::Ctrl, "Check7"},
                                           KeyCase{"Ctrl3", "Text4", keys::D1 + 2, keys::Ctrl, "Check11"},
                                           KeyCase{"Ctrl4", "Text5", keys::D1 + 3, keys::Ctrl, "Check1"},
                                           KeyCase{"Ctrl5", "Text6", keys::D1 + 4, keys::Ctrl, "Check15"},
                                           KeyCase{"CtrlKeypad1", "Text2", 97, keys::Ctrl, ""},
                                           KeyCase{"CtrlShift1", "Text2", keys::D1, keys::Ctrl | keys::Shift, ""},
                                           KeyCase{"Combo1CtrlH", "Combo1", keys::H, keys::Ctrl, "Check13"},
                                           KeyCase{"Combo1CtrlU", "Combo1", keys::U, keys::Ctrl, ""},
                                           KeyCase{"Combo1Escape", "Combo1", keys::Escape, 0, ""},
                                           KeyCase{"OtherControl", "Text1", keys::H, keys::Ctrl, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Check2 and Check11 exclude each other when the key is used. The second press clears Check2
// without bringing Check11 back.
TEST_F(KeysTest, Ctrl1OverOption3LeavesOnlyOption1AndAgainLeavesNone) {
  m().Check11.SetValue(1);
  m().KeyDown("Text2", keys::D1, keys::Ctrl);
  EXPECT_EQ(Boxes(), "Check2");
  m().KeyDown("Text2", keys::D1, keys::Ctrl);
  EXPECT_EQ(Boxes(), "");
}

// The second press comes from another control, which shows that the toggle belongs to the window
// and not to the field that had the first press.
TEST_F(KeysTest, CtrlUShowsAndHidesTheImportWindow) {
  m().KeyDown("Text4", keys::U, keys::Ctrl);
  EXPECT_TRUE(m().Form2().Visible());
  m().KeyDown("Text8", keys::U, keys::Ctrl);
  EXPECT_FALSE(m().Form2().Visible());
}

// The pair is the control name and the modifier mask. Unlike the Ctrl shortcuts, Escape works here
// with differing modifiers; Combo1 is left out because the table above expects Escape there to
// keep the window open.
class EscapeKey : public KeysTest, public ::testing::WithParamInterface<std::pair<std::string, int>> {};
TEST_P(EscapeKey, ClosesTheWindowFromTheTagFieldsAndTheNumberBox) {
  // Check6 is the box that Ctrl+U ticks when it shows Form2, so the close is tried with that
  // option on and must leave no Form2 behind.
  m().Check6.SetValue(1);
  m().KeyDown(GetParam().first, keys::Escape, GetParam().second);
  EXPECT_TRUE(m().Ended());
  EXPECT_FALSE(m().Visible());
  EXPECT_FALSE(m().Form2Exists());
  EXPECT_EQ(m().State.FileControl, nullptr);
}
INSTANTIATE_TEST_SUITE_P(Fields, EscapeKey,
                         ::testing::Values(std::pair<std::string, int>{"Text2", 0},
                                           std::pair<std::string, int>{"Text6", keys::Shift},
                                           std::pair<std::string, int>{"Text8", keys::Ctrl | keys::Alt}));

}  // namespace
}  // namespace quillmar::app

namespace quillmar::app {
namespace {

class EnterKey : public KeysTest, public ::testing::WithParamInterface<std::pair<std::string, int>> {};
// The order matters: selecting the row loads the fields from the file, so the new title has to be
// typed after it. Enter then rewrites the block in place. The 200 bytes before it and genre 17
// must come through unchanged, and the window stays open.
TEST_P(EnterKey, AppliesTheFieldsWithAnyModifiers) {
  const std::u32string path = AddFile("a.mp3", testing::Mp3(200, testing::Block("Old", "", "", "", "", 17)));
  m().List1.AddItem(path);
  m().List1.SetListIndex(0);
  m().Text2.SetText(U"New");
  m().KeyDown(GetParam().first, keys::Enter, GetParam().second);
  EXPECT_EQ(testing::ReadFile(work() / "a.mp3"), testing::Mp3(200, testing::Block("New", "", "", "", "", 17)));
  EXPECT_FALSE(m().Ended());
}
// Each control is paired with a different mask, Combo1 included, although Combo1 does not react to
// Escape.
INSTANTIATE_TEST_SUITE_P(Controls, EnterKey,
                         ::testing::Values(std::pair<std::string, int>{"Text2", 0},
                                           std::pair<std::string, int>{"Text4", keys::Ctrl},
                                           std::pair<std::string, int>{"Text6", keys::Shift},
                                           std::pair<std::string, int>{"Text8", keys::Alt},
                                           std::pair<std::string, int>{"Combo1", keys::Ctrl | keys::Shift}));

}  // namespace
}  // namespace quillmar::app
