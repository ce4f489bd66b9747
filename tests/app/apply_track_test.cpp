/*
 * Drives the main window's model as a user would and checks what pressing Enter does to a track on
 * disk. A test puts a file into the work folder, selects it, types into the boxes and presses
 * Enter, then compares the file's bytes, name and mode and the model's state. Message boxes are
 * announced with ExpectMsgBox before Enter, in the order in which they come up. Anything done to
 * the file after Select stands for a change made behind the program's back. Three suites run over
 * case tables; the others are single scenarios for guards, read-only files and the conversion to a
 * RIFF MP3.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "naming/track_file.h"
#include "support/track_scenario.h"

namespace quillmar {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::Message;
using testing::Block;
using testing::TrackScenario;

// The tag most tracks start with. Its fields are all shorter than their widths, so a test that
// edits one box stays within the limits elsewhere, and comparing with it afterwards shows that
// nothing was written.
const std::string kOldBlock = Block("Old", "Art", "Alb", "1999", "Cmt");

// Asked for a text over 30 bytes. Yes goes on to the conversion to a RIFF MP3, No ends the
// command.
const Message kThirtyBytes{U"30BYTEまでだよ!\r\nRIFF MP3にする？", Buttons::YesNo, Icon::None, U"おおっと"};
// The same question for the year, whose field is only 4 bytes wide.
const Message kFourBytes{U"4BYTEまでだよ!\r\nRIFF MP3にする？", Buttons::YesNo, Icon::None, U"おおっと"};
const Message kForbidden{U"\\/:,;*?\"<>|はファイル名に使えないよ。", Buttons::Ok, Icon::None, U"えらー"};
const Message kChangeAttribute{U"Change attribute?", Buttons::YesNo, Icon::Critical, U"Read Only!!"};

// The permission bits alone: the mask drops the file type that st_mode also carries. A failing
// stat is recorded as a test failure but does not stop the test.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// What Enter writes into the block, for the five boxes as typed.
struct WriteCase {
  // Also becomes the last part of the test's name, so it must be unique within the table and made
  // of letters and digits only.
  const char* name;
  std::string before;
  std::u32string title, artist, album, year, comment;
  std::string after;
};
// googletest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// Takes WithParamInterface rather than TestWithParam, because TrackScenario already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class TagWrite : public TrackScenario, public ::testing::WithParamInterface<WriteCase> {};

// Sets all five boxes, even those a case leaves as they were, so each expected block follows from
// the case alone and not from how the old fields were displayed.
TEST_P(TagWrite, WritesTheBoxesIntoTheLastBlock) {
  const WriteCase& c = GetParam();
  AddTrack("a.mp3", c.before);
  Select(0);
  auto& m = Model();
  m.Text2.SetText(c.title);
  m.Text3.SetText(c.artist);
  m.Text4.SetText(c.album);
  m.Text5.SetText(c.year);
  m.Text6.SetText(c.comment);
  // Checked before Enter: with a text over its limit Enter would ask a question this test does not
  // expect.
  ASSERT_EQ(m.Label7.Caption(), U"ok");
  Enter();
  // Compares the whole file, so a write that strayed into the audio before the block would show as
  // well.
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(c.after));
  // The block is replaced in place, so the length must not grow by another 128.
  EXPECT_EQ(m.State.FileLength, static_cast<std::int64_t>(kBody + 128));
}

// Fifteen double-byte characters, 15 * 2 = 30 bytes, fill a text field exactly. They are spelled
// as code page 932 bytes because the source file itself is in another encoding.
const std::string kKanji15 = [] {
  std::string s;
  for (int i = 0; i < 15; ++i) s += "\x8A\xBF";  // 漢
  return s;
}();

// Two cases sit right on the limit: 15 kanji and 30 ASCII letters both take 30 bytes, which does
// not exceed the width, so neither is cut. Half-width katakana count one byte each, so three of
// them take three bytes. The comment is the one field that loses its leading spaces too.
INSTANTIATE_TEST_SUITE_P(
    Fields, TagWrite,
    ::testing::Values(WriteCase{"TitleEdited", kOldBlock, U"Blue", U"Art", U"Alb", U"1999", U"Cmt",
                                Block("Blue", "Art", "Alb", "1999", "Cmt")},
                      WriteCase{"FifteenKanjiWrittenWhole", kOldBlock, U"漢漢漢漢漢漢漢漢漢漢漢漢漢漢漢", U"Art",
                                U"Alb", U"1999", U"Cmt", Block(kKanji15, "Art", "Alb", "1999", "Cmt")},
                      WriteCase{"ThirtyAsciiWrittenWhole", kOldBlock, std::u32string(30, U'x'), U"Art", U"Alb", U"1999",
                                U"Cmt", Block(std::string(30, 'x'), "Art", "Alb", "1999", "Cmt")},
                      WriteCase{"HalfWidthKatakanaOneByteEach", kOldBlock, U"ｱｲｳ", U"Art", U"Alb", U"1999", U"Cmt",
                                Block("\xB1\xB2\xB3", "Art", "Alb", "1999", "Cmt")},
                      WriteCase{"CommentLosesLeadingAndTrailingSpaces", kOldBlock, U"Old", U"Art", U"Alb", U"1999",
                                U"  two  ", Block("Old", "Art", "Alb", "1999", "two")},
                      WriteCase{"EmptyCommentIsThirtySpaces", kOldBlock, U"Old", U"Art", U"Alb", U"1999", U"",
                                Block("Old", "Art", "Alb", "1999", "")},
                      WriteCase{"TwoDigitYearFilledWithSpaces", kOldBlock, U"Old", U"Art", U"Alb", U"99", U"Cmt",
                                Block("Old", "Art", "Alb", "99", "Cmt")},
                      // Fields another program ended with zero bytes come back space-filled.
                      WriteCase{"ZeroFilledFieldsRewritten", Block("Old", "Art", "Alb", "99", "Cmt", 255, '\0'),
                                U"Blue", U"Art", U"Alb", U"99", U"Cmt", Block("Blue", "Art", "Alb", "99", "Cmt")}),
    [](const auto& info) { return std::string(info.param.name); });

class ApplyGuards : public TrackScenario {};

// 31 one-byte letters are one over the width of 30. The ticked naming option and the second track
// are there to reveal a rename or a selection that moved on despite the No.
TEST_F(ApplyGuards, OverLongTitleAsksAndNoLeavesEverything) {
  AddTrack("a.mp3", kOldBlock);
  AddTrack("b.mp3", kOldBlock);
  Select(0);
  Model().Check2.SetValue(1);
  Model().Text2.SetText(std::u32string(31, U'x'));
  ASSERT_EQ(Model().Label7.Caption(), U"over!!");
  prompts().ExpectMsgBox(kThirtyBytes, Answer::No);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_EQ(Model().List1.ListIndex(), 0);
  EXPECT_EQ(Model().List1.List(0), WorkPath("a.mp3"));
}

// Five digits against a width of four; the title's limit of 30 would have let them pass.
TEST_F(ApplyGuards, OverLongYearAsksItsOwnQuestion) {
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  Model().Text5.SetText(U"19999");
  prompts().ExpectMsgBox(kFourBytes, Answer::No);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
}

// A file that is RIFF already is not offered the conversion: the over-long text gets a plain
// refusal with only an Ok button.
TEST_F(ApplyGuards, OverLongFieldOfRiffFileIsRefused) {
  // The four signature bytes come out of the body's share, so the file is still kBody + 128 bytes
  // long and ends in the block.
  const std::string riff = "RIFF" + testing::Mp3(kBody - 4, kOldBlock);
  AddFile("r.mp3", riff);
  Model().List1.AddItem(WorkPath("r.mp3"));
  Select(0);
  Model().Text4.SetText(std::u32string(31, U'y'));
  prompts().ExpectMsgBox(
      {U"すまん、RIFFはまだ書き換えられないのよ。\r\n次バージョンに期待してちょ。", Buttons::Ok, Icon::Critical, U""});
  Enter();
  EXPECT_EQ(Disk("r.mp3"), riff);
  EXPECT_EQ(Model().State.Signature, "RIFF");
}

// Being RIFF matters only for over-long texts. Here just the last 128 bytes change, and the
// signature and body stay as they were.
TEST_F(ApplyGuards, RiffFileWithinLimitsIsWrittenLikeAnyOther) {
  AddFile("r.mp3", "RIFF" + testing::Mp3(kBody - 4, kOldBlock));
  Model().List1.AddItem(WorkPath("r.mp3"));
  Select(0);
  Model().Text2.SetText(U"Blue");
  Enter();
  EXPECT_EQ(Disk("r.mp3"), "RIFF" + testing::Mp3(kBody - 4, Block("Blue", "Art", "Alb", "1999", "Cmt")));
}

// The flag is set by hand and the empty name box then makes the command stop early. It must be
// cleared on that way out too, or it would still be set at the next Enter.
TEST_F(ApplyGuards, ConversionModeIsClearedEvenWhenTheCommandEndsEarly) {
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  Model().Text1.SetText(U"");
  Model().State.ConversionPending = true;
  Enter();
  EXPECT_FALSE(Model().State.ConversionPending);
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
}

// The boxes are copied into CurrentTag before the name is looked at, so memory holds the new title
// while the file keeps the old one. Fields are filled to their width: 4 + 26 and 3 + 27 characters
// both make 30.
TEST_F(ApplyGuards, EmptyNameBoxEndsSilentlyAfterTheFieldsWentIntoTheBlock) {
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  Model().Text2.SetText(U"Blue");
  Model().Text1.SetText(U"");
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_EQ(Model().State.CurrentTag.Title, U"Blue" + std::u32string(26, U' '));
  EXPECT_EQ(Model().State.CurrentTag.Comment, U"Cmt" + std::u32string(27, U' '));
}

// The name box keeps its text when the selection goes, as the assertion confirms. So it is the
// missing selection that has to stop the command here, not the check for an empty name.
TEST_F(ApplyGuards, NoSelectionWithANameInTheBoxTouchesNothing) {
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  Model().Check2.SetValue(1);
  Model().Text2.SetText(U"Blue");
  Model().List1.SetListIndex(-1);
  ASSERT_EQ(Model().Text1.Text(), U"a.mp3");
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_FALSE(Exists("Blue.mp3"));
  EXPECT_EQ(Model().List1.ListIndex(), -1);
}

// A text for the new name with a forbidden character: refused before
// anything is written, but only for the texts the ticked option tests.
struct NameCheckCase {
  const char* name;
  const char* option;  // check box of the naming option, or "" for none
  const char* box;
  std::u32string text;
  // With no naming option ticked this is the track's own name, as the file then stays where it is.
  std::string renamedTo;  // empty: refused
  std::string block;      // written, when not refused
};
void PrintTo(const NameCheckCase& c, std::ostream* os) { *os << c.name; }

class NameChecks : public TrackScenario, public ::testing::WithParamInterface<NameCheckCase> {};

// One body serves both outcomes: a refused case expects the message and the old bytes under the
// old name, any other case expects no message, the new bytes under the new name and the list entry
// following it.
TEST_P(NameChecks, RefusesOnlyTheTestedTexts) {
  const NameCheckCase& c = GetParam();
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  auto& m = Model();
  // An empty option name has the terminator as its first character, so nothing is ticked.
  if (*c.option) std::get<app::CheckBox*>(m.Find(c.option))->SetValue(1);
  // Comes before the case's own text, which replaces it when the box under test is the title.
  m.Text2.SetText(U"Blue");
  std::get<app::EditBox*>(m.Find(c.box))->SetText(c.text);
  if (c.renamedTo.empty()) prompts().ExpectMsgBox(kForbidden);
  Enter();
  if (c.renamedTo.empty()) {
    EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  } else {
    EXPECT_EQ(Disk(c.renamedTo), TrackBytes(c.block));
    EXPECT_EQ(m.List1.List(0), WorkPath(c.renamedTo));
  }
}

// Each option tests just the texts it builds the name from: option 2 gives "(Art)Blue.mp3", so an
// album of "a*" only reaches the block. The prefix under option 3 is looser: "(:" passes and gives
// "(Alb" + "(:" + "01" + ")" + ")Blue.mp3", but a "/" is refused there, since it would make part
// of the name a folder.
INSTANTIATE_TEST_SUITE_P(
    Options, NameChecks,
    ::testing::Values(NameCheckCase{"TitleUnderOption1", "Check2", "Text2", U"a?b", "", ""},
                      NameCheckCase{"TitleWithNoOption", "", "Text2", U"a?b", "a.mp3",
                                    Block("a?b", "Art", "Alb", "1999", "Cmt")},
                      NameCheckCase{"ArtistUnderOption2", "Check7", "Text3", U"a*", "", ""},
                      NameCheckCase{"AlbumNotTestedByOption2", "Check7", "Text4", U"a*", "(Art)Blue.mp3",
                                    Block("Blue", "Art", "a*", "1999", "Cmt")},
                      NameCheckCase{"AlbumUnderOption3", "Check11", "Text4", U"a<", "", ""},
                      NameCheckCase{"PrefixUnderOption4", "Check1", "Text7", U"(:", "", ""},
                      NameCheckCase{"PrefixNotTestedByOption3", "Check11", "Text7", U"(:", "(Alb(:01))Blue.mp3",
                                    Block("Blue", "Art", "Alb", "1999", "Cmt")},
                      NameCheckCase{"SeparatorInPrefixUnderOption3", "Check11", "Text7", U"(T/", "", ""},
                      NameCheckCase{"SeparatorInSuffixUnderOption3", "Check11", "Text9", U"/)", "", ""},
                      NameCheckCase{"SuffixUnderOption4", "Check1", "Text9", U">", "", ""},
                      NameCheckCase{"NumberUnderOption4", "Check1", "Text8", U"0/1", "", ""},
                      NameCheckCase{"NumberUnderOption3", "Check11", "Text8", U"0/1", "", ""},
                      NameCheckCase{"NameBoxUnderOption5", "Check15", "Text1", U"a|b.mp3", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class ReadOnlyQuestion : public TrackScenario {};

// The mode goes from 0440 to 0640: 0200 is added and the group gains nothing. The leading dot
// makes the file hidden, and that attribute has to survive the change.
TEST_F(ReadOnlyQuestion, YesAddsOnlyTheOwnerWriteBitAndWrites) {
  AddTrack(".x.mp3", kOldBlock);
  ::chmod((work() / ".x.mp3").c_str(), 0440);
  Select(0);
  Model().Text2.SetText(U"Blue");
  prompts().ExpectMsgBox(kChangeAttribute, Answer::Yes);
  Enter();
  EXPECT_EQ(Disk(".x.mp3"), TrackBytes(Block("Blue", "Art", "Alb", "1999", "Cmt")));
  EXPECT_EQ(ModeOf(work() / ".x.mp3"), 0640u);
  naming::TrackFile file(files());
  file.SetFileName(WorkPath(".x.mp3"));
  std::error_code ec;
  EXPECT_NE(files().GetAttributes(work() / ".x.mp3", ec) & platform::attr::Hidden, 0u);
  EXPECT_FALSE(file.ReadOnly());
}

// The naming option is ticked so that a command which skipped the write but still renamed the file
// would be caught.
TEST_F(ReadOnlyQuestion, NoLeavesTheFileAndItsMode) {
  AddTrack("a.mp3", kOldBlock);
  ::chmod((work() / "a.mp3").c_str(), 0444);
  Select(0);
  Model().Check2.SetValue(1);
  Model().Text2.SetText(U"Blue");
  prompts().ExpectMsgBox(kChangeAttribute, Answer::No);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_EQ(ModeOf(work() / "a.mp3"), 0444u);
  EXPECT_FALSE(Exists("Blue.mp3"));
}

// Yes makes the file writable before the write is tried. When the write is then refused, the mode
// must return to 0444, or a failed command would leave the file unprotected.
TEST_F(ReadOnlyQuestion, AttributePutBackWhenTheWriteIsRefused) {
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  // The length stays kBody + 128, so the length check passes and the missing "TAG" is what stops
  // the write.
  testing::WriteFile(work() / "a.mp3", testing::Mp3(kBody + 128, ""));  // no block any more
  ::chmod((work() / "a.mp3").c_str(), 0444);
  prompts().ExpectMsgBox(kChangeAttribute, Answer::Yes);
  prompts().ExpectMsgBox({U"Cannot write the tag of " + WorkPath("a.mp3") +
                              U" (it does not end in a TAG block).\r\nThe file was not changed.",
                          Buttons::Ok, Icon::Critical, U""});
  Enter();
  EXPECT_EQ(Disk("a.mp3"), testing::Mp3(kBody + 128, ""));
  EXPECT_EQ(ModeOf(work() / "a.mp3"), 0444u);
}

// The file changed between selecting and Enter: a message, nothing written,
// no renaming.
struct ChangedCase {
  const char* name;
  // Gets the full path of the selected track and runs after Select, so the model still holds what
  // it read before.
  std::function<void(const std::filesystem::path&)> change;
  // The error's own message, which the box shows in parentheses.
  std::u32string reason;
  std::string after;  // empty: nothing at the path any more (or a folder)
};
void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.name; }

class ChangedUnderUs : public TrackScenario, public ::testing::WithParamInterface<ChangedCase> {};

// With a title and a naming option set, a successful write would be followed by a rename to
// "Blue.mp3". Its absence, and the unchanged list entry, show that the failure ended the whole
// command.
TEST_P(ChangedUnderUs, NothingIsWritten) {
  const ChangedCase& c = GetParam();
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  Model().Check2.SetValue(1);
  Model().Text2.SetText(U"Blue");
  c.change(work() / "a.mp3");
  prompts().ExpectMsgBox(
      {U"Cannot write the tag of " + WorkPath("a.mp3") + U" (" + c.reason + U").\r\nThe file was not changed.",
       Buttons::Ok, Icon::Critical, U""});
  Enter();
  // A deleted file or a folder has no bytes to compare.
  if (!c.after.empty()) {
    EXPECT_EQ(Disk("a.mp3"), c.after);
  }
  EXPECT_FALSE(Exists("Blue.mp3"));
  EXPECT_EQ(Model().List1.List(0), WorkPath("a.mp3"));
}

// At 100 bytes the file is refused for its length, before its end is read. The last case keeps the
// full length, so there only the missing "TAG" can be the reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedUnderUs,
    ::testing::Values(
        ChangedCase{"Deleted", [](const auto& p) { std::filesystem::remove(p); }, U"No such file or directory", ""},
        ChangedCase{"TruncatedTo100Bytes", [](const auto& p) { std::filesystem::resize_file(p, 100); },
                    U"it is 128 bytes long or shorter", testing::Mp3(100, "")},
        ChangedCase{"ReplacedByFolder",
                    [](const auto& p) {
                      // The file has to go first: a folder cannot be created over it.
                      std::filesystem::remove(p);
                      std::filesystem::create_directory(p);
                    },
                    U"it is not a regular file", ""},
        ChangedCase{"NoTagAnyMore",
                    [](const auto& p) { testing::WriteFile(p, testing::Mp3(TrackScenario::kBody + 128, "")); },
                    U"it does not end in a TAG block", testing::Mp3(TrackScenario::kBody + 128, "")}),
    [](const auto& info) { return std::string(info.param.name); });

/// $XDG_STATE_HOME, where a conversion keeps its journal, pointed at a
/// fresh folder for the life of the object.
class FreshStateHome {
 protected:
  FreshStateHome() {
    // Copied into a string before setenv runs, because the pointer getenv returned may not outlive
    // a change to the variable.
    if (const char* old = std::getenv("XDG_STATE_HOME")) old_ = old;
    ::setenv("XDG_STATE_HOME", folder_.path().c_str(), 1);
  }
  // Runs before folder_ is destroyed, so the variable no longer names the folder by the time it
  // goes.
  ~FreshStateHome() {
    if (old_) ::setenv("XDG_STATE_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_STATE_HOME");
  }

 private:
  testing::TempDir folder_;
  // Empty when the variable was not set at all, which is not the same as set to an empty string;
  // the destructor unsets it only in the first case.
  std::optional<std::string> old_;
};

// The state folder comes first: start-up already looks into it.
class ConversionPath : public FreshStateHome, public TrackScenario {};

// The title is 31 bytes, so it is both too long and forbidden. The "?" is the 31st character,
// which a cut to 30 bytes would drop, yet the name is still refused: the check looks at the text
// as typed. Agreeing to convert does not skip it.
TEST_F(ConversionPath, NameChecksComeBeforeAnythingIsWritten) {
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  Model().Check2.SetValue(1);
  Model().Text2.SetText(std::u32string(30, U'x') + U"?");
  prompts().ExpectMsgBox(kThirtyBytes, Answer::Yes);
  prompts().ExpectMsgBox(kForbidden);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_FALSE(Model().State.ConversionPending);
}

// Agreeing to the conversion does not cover the read-only attribute; that gets its own question,
// and No there leaves bytes and mode alone.
TEST_F(ConversionPath, ReadOnlyRefusalLeavesTheFile) {
  AddTrack("a.mp3", kOldBlock);
  ::chmod((work() / "a.mp3").c_str(), 0444);
  Select(0);
  Model().Text2.SetText(std::u32string(31, U'x'));
  prompts().ExpectMsgBox(kThirtyBytes, Answer::Yes);
  prompts().ExpectMsgBox(kChangeAttribute, Answer::No);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_EQ(ModeOf(work() / "a.mp3"), 0444u);
}

// Renaming and moving are both switched on, and the conversion must carry out neither: the track
// keeps its path, its list entry and the selection. The 31-letter title is cut, the byte count
// reaching 30 at the 30th letter, so the block ends up with 30.
TEST_F(ConversionPath, ConvertedTrackIsNeitherRenamedNorMoved) {
  AddTrack("a.mp3", kOldBlock);
  AddTrack("b.mp3", kOldBlock);
  std::filesystem::create_directory(work() / "Music");
  Select(0);
  auto& m = Model();
  m.Check2.SetValue(1);
  m.Check14.SetValue(1);
  m.Combo2.SetText(WorkPath("Music"));
  m.Text2.SetText(std::u32string(31, U'x'));
  prompts().ExpectMsgBox(kThirtyBytes, Answer::Yes);
  prompts().ExpectMsgBox(
      {U"RIFF書き込み終了ナリ。\r\nID3TAGもちゃんと読みやすいように入れてね～。\r\n"
       U"以降RIFFに手出しできません。（仕様。次直しとくわ）",
       Buttons::Ok, Icon::None, U"リロードします！！"});
  Enter();
  const std::string out = Disk("a.mp3");
  EXPECT_EQ(out.substr(0, 4), "RIFF");
  // The converted file still ends in an ordinary tag block, so it can be read back like any other
  // track.
  EXPECT_EQ(out.substr(out.size() - 128), Block(std::string(30, 'x'), "Art", "Alb", "1999", "Cmt"));
  EXPECT_FALSE(Exists(std::string(31, 'x') + ".mp3"));
  EXPECT_TRUE(std::filesystem::is_empty(work() / "Music"));
  EXPECT_EQ(m.List1.List(0), WorkPath("a.mp3"));
  EXPECT_EQ(m.List1.ListIndex(), 0);
  EXPECT_EQ(m.Label14.Caption(), U"これはRIFFだね。");
}

/// Makes a file immutable while it lives, when the file system and the
/// process's rights allow it.
class Immutable {
 public:
  // Whether the flag could be set is kept in set_, as many file systems and unprivileged processes
  // refuse it; callers ask set() before relying on it.
  explicit Immutable(const std::filesystem::path& path) : path_(path) { set_ = Flag(true); }
  // An immutable file cannot be deleted, so the flag has to be off before the work folder is
  // cleaned up. It is cleared only if this object set it.
  ~Immutable() {
    if (set_) Flag(false);
  }
  bool set() const { return set_; }

 private:
  // Reads the present flags and changes the one bit, so the file's other flags survive. If reading
  // them fails, nothing is set. Opening for reading is enough, and is needed: an immutable file
  // cannot be opened for writing.
  bool Flag(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  std::filesystem::path path_;
  bool set_ = false;
};

// Clearing the write bits would only bring up the read-only question. The immutable flag leaves
// the mode as it is and makes the open itself fail, even for root.
TEST_F(ApplyGuards, FileThatCannotBeOpenedForWritingIsToldAndKept) {
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  Model().Check2.SetValue(1);
  Model().Text2.SetText(U"Blue");
  Immutable lock(work() / "a.mp3");
  // Skips before the message box is announced, so no expected prompt is left unanswered.
  if (!lock.set()) GTEST_SKIP() << "cannot make a file immutable here (needs CAP_LINUX_IMMUTABLE and ext4 or similar)";
  prompts().ExpectMsgBox(
      {U"Cannot write the tag of " + WorkPath("a.mp3") + U" (Operation not permitted).\r\nThe file was not changed.",
       Buttons::Ok, Icon::Critical, U""});
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_FALSE(Exists("Blue.mp3"));
}

}  // namespace
}  // namespace quillmar
