/*
 * Checks that the command which reads fields back out of a file name undoes what the naming
 * options wrote. Each test puts a tagged track on disk, selects it, ticks an option and calls
 * FieldsFromFileName, then compares the title, artist, album and number boxes in one joined
 * string. The command changes only the boxes; the tag on disk changes at the next Enter. When the
 * name does not fit, no option from 1 to 4 is ticked or no track is selected, a message box
 * appears and the boxes stay as they were.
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

class FieldsFromName : public TrackScenario {
 protected:
  // std::get throws if the name does not belong to a check box, so a wrong name fails the test at
  // once.
  void Tick(const char* box) { std::get<app::CheckBox*>(Model().Find(box))->SetValue(1); }
  std::string Fields() {
    auto& m = Model();
    return Utf8(m.Text2.Text()) + "|" + Utf8(m.Text3.Text()) + "|" + Utf8(m.Text4.Text()) + "|" + Utf8(m.Text8.Text());
  }
};

struct OptionCase {
  const char* box;
  std::string name;    // what Enter named the file
  std::string fields;  // title|artist|album|number after the command
};

// Enter names the file; the command reads the same fields back from that name,
// and Enter then writes them into the tag, leaving the name as it is.
TEST_F(FieldsFromName, ReadsBackTheNamesEveryOptionWrote) {
  const std::string kSky = platform::Cp932Codec().Encode(U"空");
  const OptionCase cases[] = {
      {"Check2", "夜明け.mp3", "夜明け|x|x|99"},
      {"Check7", "(空)夜明け.mp3", "夜明け|空|x|99"},
      {"Check11", "(Alb(T01))夜明け.mp3", "夜明け|x|Alb|01"},
      {"Check1", "(T01)夜明け.mp3", "夜明け|x|x|01"},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.box);
    Model().ClickListClear();
    // The model lives through all the cases, so the option ticked by the previous case has to be
    // cleared first.
    for (const char* b : {"Check2", "Check7", "Check11", "Check1"})
      std::get<app::CheckBox*>(Model().Find(b))->SetValue(0);
    const std::string block = Block(platform::Cp932Codec().Encode(U"夜明け"), kSky, "Alb", "1999");
    AddTrack(std::string("t_") + c.box + ".mp3", block);
    // A second track gives Enter somewhere to go, so the later Select(0) comes back to the renamed
    // file.
    AddTrack(std::string("u_") + c.box + ".mp3", Block("Next"));
    Select(0);
    Tick(c.box);
    Enter();
    ASSERT_EQ(Disk(c.name), TrackBytes(block));

    // Back on it with other texts in the boxes.
    Select(0);
    auto& m = Model();
    // Placeholders that no name contains: a box still holding \"x\" or \"99\" afterwards was not
    // filled by the command. From \"(Alb(T01))夜明け.mp3\" come the title, the album \"Alb\" and the
    // number \"01\", while the artist stays \"x\".
    m.Text2.SetText(U"x");
    m.Text3.SetText(U"x");
    m.Text4.SetText(U"x");
    m.Text8.SetText(U"99");
    m.FieldsFromFileName();
    EXPECT_EQ(Fields(), c.fields);
    // The file is untouched until Enter, which writes what the boxes hold.
    EXPECT_EQ(Disk(c.name), TrackBytes(block));
    Enter();
    // Only the name of Check7 carries the artist and only that of Check11 the album; in the other
    // cases Enter writes the placeholder into the tag.
    const std::string artist = std::string(c.box) == "Check7" ? kSky : "x";
    const std::string album = std::string(c.box) == "Check11" ? "Alb" : "x";
    EXPECT_EQ(Disk(c.name), TrackBytes(Block(platform::Cp932Codec().Encode(U"夜明け"), artist, album, "1999")));
    EXPECT_EQ(Utf8(m.List1.List(0)), Utf8(WorkPath(c.name)));
  }
}

TEST_F(FieldsFromName, ANameThatDoesNotFitChangesNothingAndSaysSo) {
  AddTrack("plain.mp3", Block("Old", "Art", "Alb"));
  Select(0);
  // This option wants a name that starts with an artist in parentheses, and \"plain.mp3\" has
  // none.
  Tick("Check7");
  const std::string before = Fields();
  prompts().ExpectMsgBox(
      Message{U"The file name \"plain.mp3\" does not fit \"2) (artist)title.mp3\" with the number "
              U"boxes as they stand.\r\nNo field was changed.",
              Buttons::Ok, Icon::None, U""});
  Model().FieldsFromFileName();
  EXPECT_TRUE(prompts().Finished());
  EXPECT_EQ(Fields(), before);
}

TEST_F(FieldsFromName, NeedsAnOptionOneToFourAndASelectedTrack) {
  AddTrack("(T01)Blue.mp3", Block("Old", "Art", "Alb"));
  Select(0);
  const std::string before = Fields();
  const Message noOption{
      U"Tick one of the file name options 1 to 4 to read the fields from the file name.\r\nNo field was changed.",
      Buttons::Ok, Icon::None, U""};
  prompts().ExpectMsgBox(noOption);
  Model().FieldsFromFileName();
  // Check15 is not one of the four options that can be read back, so ticking it brings the same
  // message as ticking nothing.
  Tick("Check15");
  prompts().ExpectMsgBox(noOption);
  Model().FieldsFromFileName();
  EXPECT_EQ(Fields(), before);

  // The number boxes as they stand: another prefix does not fit.
  Tick("Check1");
  Model().Text7.SetText(U"No.");
  prompts().ExpectMsgBoxContaining(U"does not fit \"4) number+title.mp3\"");
  Model().FieldsFromFileName();
  Model().Text7.SetText(U"(T");
  Model().FieldsFromFileName();
  // With the prefix \"(T\" the name gives the number \"01\" and the title \"Blue\"; artist and
  // album are not part of this pattern and keep the tag's texts.
  EXPECT_EQ(Fields(), "Blue|Art|Alb|01");

  Model().ClickListClear();
  prompts().ExpectMsgBox({U"No track is selected.\r\nNo field was changed.", Buttons::Ok, Icon::None, U""});
  Model().FieldsFromFileName();
  EXPECT_TRUE(prompts().Finished());
}

}  // namespace
}  // namespace quillmar
