/*
 * Checks the option that swaps characters a file name may not hold for their full-width forms. The
 * tests type such characters into the boxes, press Enter and compare the new name on disk with the
 * tag, which must keep the text as typed. With the option off the same input is refused with a
 * message. The option's start value comes from config.txt, so the fixture writes that file before
 * it builds the model again and starts it.
 */
#include <gtest/gtest.h>

#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "support/track_scenario.h"

namespace quillmar {
namespace {

using platform::Buttons;
using platform::Icon;
using platform::Message;
using testing::Block;
using testing::TrackScenario;
using testing::Utf8;

const Message kForbidden{U"\\/:,;*?\"<>|はファイル名に使えないよ。", Buttons::Ok, Icon::None, U"えらー"};

class FullWidthNames : public TrackScenario {
 protected:
  void UseConfig(const std::string& line) {
    testing::WriteFile(programFolder() / "config.txt", line + "\r\n");
    Recreate();
    Model().Startup({});
  }
  void Tick(const char* box) { std::get<app::CheckBox*>(Model().Find(box))->SetValue(1); }
};

TEST_F(FullWidthNames, OffRefusesTheNameOnWritesItFullWidthAndTheTagAsTyped) {
  AddTrack("a.mp3", Block("Old"));
  AddTrack("b.mp3", Block("Next"));
  Select(0);
  Tick("Check2");
  Model().Text2.SetText(U"Hello, Goodbye; at 10:30?");
  ASSERT_EQ(Model().FullWidthNames.Value(), 0);
  prompts().ExpectMsgBox(kForbidden);
  Enter();
  EXPECT_TRUE(prompts().Finished());
  // The refusal comes before anything is written: the file has neither a new name nor a new title.
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(Block("Old")));

  Model().FullWidthNames.SetValue(1);
  Enter();
  const std::string name = "Hello， Goodbye； at 10：30？.mp3";
  EXPECT_FALSE(Exists("a.mp3"));
  EXPECT_EQ(Disk(name), TrackBytes(Block("Hello, Goodbye; at 10:30?")));
  EXPECT_EQ(Utf8(Model().List1.List(0)), Utf8(WorkPath(name)));
  EXPECT_EQ(Model().List1.ListIndex(), 1);
}

// Each option's texts; the untested prefix and suffix of option 3 stay as typed.
TEST_F(FullWidthNames, EveryOptionsTextsAndTheNameBox) {
  struct Case {
    const char* box;
    std::u32string artist, album, prefix, suffix, nameBox;
    std::string name;
  };
  // The same brackets come out differently: Check11 leaves \"<\" and \">\" as typed and changes
  // only the album's \"|\", while Check1 turns them into \"＜\" and \"＞\". For Check15 the name
  // comes from the name box, where the backslash becomes \"＼\".
  const Case cases[] = {
      {"Check7", U"AC/DC", U"x", U"(T", U")", U"", "(AC／DC)T＂1＂.mp3"},
      {"Check11", U"x", U"a|b", U"<", U">", U"", "(a｜b<01>)T＂1＂.mp3"},
      {"Check1", U"x", U"x", U"<", U">", U"", "＜01＞T＂1＂.mp3"},
      {"Check15", U"x", U"x", U"(T", U")", U"a*b\\c.mp3", "a＊b＼c.mp3"},
  };
  UseConfig("0000000000000001");
  ASSERT_EQ(Model().FullWidthNames.Value(), 1);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    const std::string file = "f" + std::to_string(n++) + ".mp3";
    AddTrack(file, Block("Old"));
    // The list grows with every case, so the new track is the last row.
    Select(Model().List1.ListCount() - 1);
    Tick(c.box);
    auto& m = Model();
    m.Text2.SetText(U"T\"1\"");
    m.Text3.SetText(c.artist);
    m.Text4.SetText(c.album);
    m.Text7.SetText(c.prefix);
    m.Text8.SetText(U"01");
    m.Text9.SetText(c.suffix);
    if (!c.nameBox.empty()) m.Text1.SetText(c.nameBox);
    Enter();
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(Disk(c.name), TrackBytes(Block("T\"1\"", platform::ToUtf8(c.artist), platform::ToUtf8(c.album))));
  }
}

TEST_F(FullWidthNames, ConfigPosition16TicksItAndNothingElseDoes) {
  // Only a \"1\" in the 16th place counts. The line of 17 characters has it there and ticks the
  // box; the line of 15 ends in a \"1\" that is one place too early.
  struct Case {
    std::string line;
    int value;
  } cases[] = {
      {"0000000000000001", 1},
      {"1111111111111111", 1},
      {"00000000000000010", 1},
      {"000000000000001", 0},
      {"0000000000000000", 0},
      {"000000000000000x", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    UseConfig(c.line);
    EXPECT_EQ(Model().FullWidthNames.Value(), c.value) << c.line;
  }
  // Places 15 and 16 are separate switches: each ticks its own box, and Check12 stays clear.
  UseConfig("0000000000000011");
  EXPECT_EQ(Model().AlsoWriteId3v2.Value(), 1);
  EXPECT_EQ(Model().FullWidthNames.Value(), 1);
  EXPECT_EQ(Model().Check12.Value(), 0);
}

}  // namespace
}  // namespace quillmar
