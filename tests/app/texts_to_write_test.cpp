/*
 * Checks which text Enter writes when a typed one does not fit the tag: characters without a code
 * page 932 form, and comments too long beside an ID3v1.1 track number. Tests build tracks with
 * `TrackScenario`, type into the boxes, queue the expected question with its answer, and call
 * `Enter`. They then compare the whole file with the expected block, and a refused Enter must
 * leave it byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "support/track_scenario.h"

namespace quillmar {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::Message;
using testing::Block;
using testing::TrackScenario;

const std::string kOldBlock = Block("Old", "Art", "Alb", "1999", "Cmt");
const Message kForbidden{U"\\/:,;*?\"<>|はファイル名に使えないよ。", Buttons::Ok, Icon::None, U"えらー"};

// `lines` holds one line per affected field, such as "title: é", each with its own line break.
Message NoFormQuestion(const std::u32string& file, std::u32string lines) {
  return {
      U"The tag of " + file + U":\r\n" + lines +
          U"These characters have no code page 932 form.\r\nWrite them as \"?\"? (No: nothing is written or renamed.)",
      Buttons::YesNo, Icon::None, U"No code page 932 form"};
}

class NoFormOnEnter : public TrackScenario {
 protected:
  // The second track gives the selection somewhere to go: a successful Enter moves it to index 1,
  // a refused one leaves it at 0.
  NoFormOnEnter() {
    AddTrack("a.mp3", kOldBlock);
    AddTrack("b.mp3", kOldBlock);
    Select(0);
  }
};

TEST_F(NoFormOnEnter, NoWritesNothingRenamesNothingAndPutsTheFocusIntoTheField) {
  auto& m = Model();
  m.Check7.SetValue(1);  // option 2: (artist)title.mp3
  m.Text3.SetText(U"Motörhead");
  m.Text6.SetText(U"Café 😀");
  int focused3 = 0, focused6 = 0;
  m.Text3.FocusRequested.Connect([&] { ++focused3; });
  m.Text6.FocusRequested.Connect([&] { ++focused6; });
  // Lists just the characters that have no form, in field order and separated by blanks.
  prompts().ExpectMsgBox(NoFormQuestion(WorkPath("a.mp3"), U"artist: ö\r\ncomment: é 😀\r\n"), Answer::No);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_EQ(m.List1.List(0), WorkPath("a.mp3"));
  EXPECT_EQ(m.List1.ListIndex(), 0);
  EXPECT_EQ(m.Text3.Text(), U"Motörhead");
  // The focus goes to the first affected field, not to the comment as well.
  EXPECT_EQ(focused3, 1);
  EXPECT_EQ(focused6, 0);
  // The loaded tag keeps the old artist, padded with blanks to 30 characters.
  EXPECT_EQ(m.State.CurrentTag.Artist, U"Art" + std::u32string(27, U' '));
}

TEST_F(NoFormOnEnter, YesWritesThemAsTheSubstitute) {
  auto& m = Model();
  m.Text2.SetText(U"Pokémon");
  prompts().ExpectMsgBox(NoFormQuestion(WorkPath("a.mp3"), U"title: é\r\n"), Answer::Yes);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(Block("Pok?mon", "Art", "Alb", "1999", "Cmt")));
  EXPECT_EQ(m.List1.ListIndex(), 1);
}

// The new name is made of the text the tag gets: its "?" is no name character.
TEST_F(NoFormOnEnter, TheNameGetsTheSameTextAsTheTag) {
  auto& m = Model();
  m.Check2.SetValue(1);  // option 1: title.mp3
  m.Text2.SetText(U"Pokémon");
  prompts().ExpectMsgBox(NoFormQuestion(WorkPath("a.mp3"), U"title: é\r\n"), Answer::Yes);
  // After Yes the title is "Pok?mon", and "?" is forbidden in file names. The renaming fails
  // before the tag is written, so the file keeps its old block.
  prompts().ExpectMsgBox(kForbidden);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_FALSE(Exists("Pokémon.mp3"));
  EXPECT_FALSE(Exists("Pok?mon.mp3"));
}

TEST_F(NoFormOnEnter, TextsWithAFormAskNothing) {
  auto& m = Model();
  m.Check2.SetValue(1);
  m.Text2.SetText(U"夜明け〜ｽｷｬｯﾄ");
  Enter();
  EXPECT_EQ(m.List1.List(0), WorkPath("夜明け〜ｽｷｬｯﾄ.mp3"));
  EXPECT_TRUE(Exists("夜明け〜ｽｷｬｯﾄ.mp3"));
}

/// A block whose comment `comment` leaves the ID3v1.1 track number 7 in bytes 125-126.
std::string V11(const std::string& comment) {
  std::string b = Block("T", "Art", "Alb", "1999", comment, 13, '\0');
  // A zero at byte 125 is what marks byte 126 as a track number and not as comment text.
  b[125] = '\0';
  b[126] = '\x07';
  return b;
}

/// The ID3v1.1 block this program writes: the comment's text, zeros, track 7.
std::string WrittenV11(const std::string& title, const std::string& comment) {
  std::string b = Block(title, "Art", "Alb", "1999", "", 13);
  // Fills the 30 comment bytes from 97 on: "CD rip" takes 6, then come 23 zeros and the track
  // number. `comment` must not exceed 29 bytes, or the subtraction wraps around.
  b.replace(97, 30, comment + std::string(29 - comment.size(), '\0') + "\x07");
  return b;
}

class TrackNumberOnEnter : public TrackScenario {};

TEST_F(TrackNumberOnEnter, TheCommentEndsInZerosAndReadsBackWithoutSpaces) {
  // Another writer filled the comment with spaces before the track number.
  AddTrack("a.mp3", V11("CD rip" + std::string(22, ' ')));
  Select(0);
  auto& m = Model();
  // The file holds 6 letters and 22 blanks; the box shows the text without the blanks.
  ASSERT_EQ(m.Text6.Text(), U"CD rip");
  m.Text2.SetText(U"New");
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(WrittenV11("New", "CD rip")));
  Select(0);
  EXPECT_EQ(m.Text6.Text(), U"CD rip");
}

TEST_F(TrackNumberOnEnter, TwentyNineBytesAreOverLongAndNoLeavesTheFile) {
  AddTrack("a.mp3", V11("short"));
  Select(0);
  auto& m = Model();
  // A 29th byte would land on byte 125, the zero that marks the track number, so the limit is 28
  // instead of 30.
  m.Text6.SetText(std::u32string(29, U'c'));
  ASSERT_EQ(m.Label10.Caption(), U"over!!");
  prompts().ExpectMsgBox({U"28BYTEまでだよ!\r\nRIFF MP3にする？", Buttons::YesNo, Icon::None, U"おおっと"}, Answer::No);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(V11("short")));
  // Exactly 28 bytes fit, and Enter writes them without a question.
  m.Text6.SetText(std::u32string(28, U'c'));
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(WrittenV11("T", std::string(28, 'c'))));
}

}  // namespace
}  // namespace quillmar
