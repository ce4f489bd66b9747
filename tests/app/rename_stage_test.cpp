/*
 * Presses Enter in the main window model and checks the tag bytes on disk, the file's name, the
 * list entry and the selection. On success the tag is written, the file is renamed by the ticked
 * option, its entry is rewritten and the next entry is loaded, wrapping at the end. A separator in
 * the name stops this before the write, while a name clash or failed rename comes after it, so the
 * new tag stays and the selection does not move. The last tests check how imported titles are
 * paired with tracks by position.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "support/shipped_data.h"
#include "support/track_scenario.h"

namespace quillmar {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::Message;
using testing::Block;
using testing::TrackScenario;

// The tests write a different title over this one, so the bytes on disk tell whether the write
// took place.
const std::string kOldBlock = Block("Old", "Art", "Alb", "1999", "Cmt");
const Message kCollision{U"もうその名前あるジャン。\r\n名前の変更はしないよ？", Buttons::Ok, Icon::None,
                         U"そのファイルはもう存在してるよ。"};
// The text lists comma and semicolon besides the characters Windows itself forbids in file names.
const Message kForbidden{U"\\/:,;*?\"<>|はファイル名に使えないよ。", Buttons::Ok, Icon::None, U"えらー"};

// The name each option gives, with the number boxes as they start.
struct NamingCase {
  const char* name;
  const char* option;  // "" for none
  // An empty nameBox leaves Text1 holding the name that was loaded with the track.
  std::u32string title, artist, album, nameBox;
  std::string newName;
};
// gtest finds this through the namespace of NamingCase; without it a failing case would be printed
// as raw bytes.
void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

class NamingOptions : public TrackScenario, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(NamingOptions, RenamesInPlaceAndRewritesTheEntry) {
  const NamingCase& c = GetParam();
  AddTrack("a.mp3", kOldBlock);
  AddTrack("b.mp3", Block("Next"));
  Select(0);
  auto& m = Model();
  // The T01 in the names expected for options 3 and 4 rests on this starting number.
  ASSERT_EQ(m.Text8.Text(), U"01");
  if (*c.option) std::get<app::CheckBox*>(m.Find(c.option))->SetValue(1);
  m.Text2.SetText(c.title);
  m.Text3.SetText(c.artist);
  m.Text4.SetText(c.album);
  if (!c.nameBox.empty()) m.Text1.SetText(c.nameBox);
  Enter();

  // The title goes through the codec because one case is Japanese. Artist and album go through
  // UTF-8, which gives the same bytes just because they are ASCII in these cases; a Japanese
  // artist would need the codec too.
  const std::string written = TrackBytes(Block(platform::Cp932Codec().Encode(c.title), platform::ToUtf8(c.artist),
                                               platform::ToUtf8(c.album), "1999", "Cmt"));
  EXPECT_EQ(Disk(c.newName), written);
  if (c.newName != "a.mp3") {
    EXPECT_FALSE(Exists("a.mp3"));
  }
  EXPECT_EQ(m.List1.List(0), WorkPath(c.newName));
  // Enter has moved on from the first entry to the second, so the name box now shows b.mp3 and not
  // the new name.
  EXPECT_EQ(m.List1.ListIndex(), 1);
  EXPECT_EQ(m.Text1.Text(), U"b.mp3");
}

INSTANTIATE_TEST_SUITE_P(
    Options, NamingOptions,
    ::testing::Values(
        NamingCase{"NoOptionKeepsTheName", "", U"Blue", U"Art", U"Alb", U"", "a.mp3"},
        NamingCase{"Option1", "Check2", U"Blue", U"Art", U"Alb", U"", "Blue.mp3"},
        NamingCase{"Option1KeepsTrailingSpaces", "Check2", U"Blue  ", U"Art", U"Alb", U"", "Blue  .mp3"},
        NamingCase{"Option2", "Check7", U"Blue", U"Sky", U"Alb", U"", "(Sky)Blue.mp3"},
        NamingCase{"Option2DropsHalfWidthTrailingSpaces", "Check7", U"Blue  ", U"Sky", U"Alb", U"", "(Sky)Blue.mp3"},
        NamingCase{"Option2KeepsFullWidthSpace", "Check7", U"Blue\u3000 ", U"Sky", U"Alb", U"", "(Sky)Blue\u3000.mp3"},
        NamingCase{"Option3", "Check11", U"Blue", U"Art", U"Sky", U"", "(Sky(T01))Blue.mp3"},
        NamingCase{"Option3DropsTrailingSpaces", "Check11", U"Blue ", U"Art", U"Sky", U"", "(Sky(T01))Blue.mp3"},
        NamingCase{"Option4", "Check1", U"Blue", U"Art", U"Alb", U"", "(T01)Blue.mp3"},
        NamingCase{"Option4KeepsTrailingSpaces", "Check1", U"Blue ", U"Art", U"Alb", U"", "(T01)Blue .mp3"},
        NamingCase{"Option5AddsNoExtension", "Check15", U"Blue", U"Art", U"Alb", U"plain name", "plain name"},
        NamingCase{"Option5SameNameAsBefore", "Check15", U"Blue", U"Art", U"Alb", U"a.mp3", "a.mp3"},
        NamingCase{"JapaneseNameWithBackslashByte", "Check2", U"ソ表", U"Art", U"Alb", U"", "ソ表.mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

class Renaming : public TrackScenario {};

TEST_F(Renaming, CollisionKeepsTheNameAndTheSelectionButNotTheOldTag) {
  AddTrack("a.mp3", kOldBlock);
  AddTrack("b.mp3", kOldBlock);
  // This file is on disk but not in the list, so the clash has to be found in the folder itself.
  testing::WriteFile(work() / "Blue.mp3", "other");
  Select(0);
  Model().Check2.SetValue(1);
  Model().Text2.SetText(U"Blue");
  prompts().ExpectMsgBox(kCollision);
  Enter();
  // The tag is written before the rename is tried, so the new title is on disk although the name
  // was refused.
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(Block("Blue", "Art", "Alb", "1999", "Cmt")));
  EXPECT_EQ(Disk("Blue.mp3"), "other");
  EXPECT_EQ(Model().List1.List(0), WorkPath("a.mp3"));
  EXPECT_EQ(Model().List1.ListIndex(), 0);
  EXPECT_EQ(Model().Text1.Text(), U"a.mp3");
}

TEST_F(Renaming, NameAlreadyBorneGoesOnWithoutMessage) {
  AddTrack("Blue.mp3", kOldBlock);
  AddTrack("b.mp3", kOldBlock);
  Select(0);
  Model().Check2.SetValue(1);
  // The name built from this title is the one the file already has. It must not count as a clash
  // with itself, and the run goes on to the next entry.
  Model().Text2.SetText(U"Blue");
  Model().Text5.SetText(U"2001");
  Enter();
  EXPECT_EQ(Disk("Blue.mp3"), TrackBytes(Block("Blue", "Art", "Alb", "2001", "Cmt")));
  EXPECT_EQ(Model().List1.List(0), WorkPath("Blue.mp3"));
  EXPECT_EQ(Model().List1.ListIndex(), 1);
}

TEST_F(Renaming, SeparatorInTheUntestedPrefixIsRefusedBeforeTheWrite) {
  // Option 3 does not test the number prefix for the forbidden characters,
  // but a separator there would put the file into the folder "(Alb": it is
  // refused before anything is written.
  AddTrack("a.mp3", kOldBlock);
  // With this folder in place a rename into it could succeed, so finding it empty below shows that
  // the file was not moved there.
  std::filesystem::create_directory(work() / "(Alb");
  Select(0);
  Model().Check11.SetValue(1);
  Model().Text2.SetText(U"Blue");
  Model().Text7.SetText(U"/");
  prompts().ExpectMsgBox(kForbidden);
  Enter();
  // Unlike after a name clash, the old tag is still on disk, since the refusal comes before the
  // write.
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(kOldBlock));
  EXPECT_TRUE(std::filesystem::is_empty(work() / "(Alb"));
  EXPECT_EQ(Model().List1.List(0), WorkPath("a.mp3"));
}

// A file system that refuses every rename for a reason that may pass.
class BusyRenameFiles : public testing::RecordingFiles {
 public:
  // Touches nothing on disk and reports EBUSY each time, so the caller goes through all its tries.
  std::error_code RenameNoReplace(const std::filesystem::path&, const std::filesystem::path&) override {
    ++renames;
    return {EBUSY, std::generic_category()};
  }
  int renames = 0;
};

// Builds the model by hand instead of using TrackScenario, because it needs its own file layer
// that refuses renames.
TEST(RenameRetry, TwentyTriesWithPausesBetweenThenAMessage) {
  testing::TempDir program, work;
  testing::FakePrompts prompts;
  BusyRenameFiles files;
  platform::Cp932Codec codec;
  for (const char* name : {"genrestr.txt", "genrenum.txt", "config.txt", "Move2.txt"})
    testing::WriteFile(program / name, testing::ShippedFile(name));
  app::MainWindowModel model({prompts, files, codec}, program.path(), platform::FromPath(work.path()));
  model.Startup({});
  testing::WriteFile(work / "a.mp3", testing::Mp3(300, kOldBlock));
  const std::u32string path = platform::FromPath(work / "a.mp3");
  model.List1.AddItem(path);
  model.List1.SetListIndex(0);
  model.Check2.SetValue(1);
  model.Text2.SetText(U"Blue");
  // The words in brackets are the system's text for EBUSY, so they depend on the C library. The
  // expectation is set before the key press because the box comes up during it.
  prompts.ExpectMsgBox(
      {U"Cannot rename " + path +
           U" to Blue.mp3 (Device or resource busy).\r\nThe new tag is written; the file keeps its name.",
       Buttons::Ok, Icon::Critical, U""});
  model.KeyDown("Text2", app::keys::Enter, 0);
  EXPECT_EQ(files.renames, 20);
  // Pauses lie between tries and none follows the last: 20 tries give 19 pauses of 100 ms, 1.9
  // seconds in all.
  EXPECT_EQ(files.sleeps, std::vector<std::chrono::milliseconds>(19, std::chrono::milliseconds(100)));
  EXPECT_EQ(testing::ReadFile(work / "a.mp3"), testing::Mp3(300, Block("Blue", "Art", "Alb", "1999", "Cmt")));
  EXPECT_EQ(model.List1.List(0), path);
  EXPECT_EQ(model.List1.ListIndex(), 0);
}

class NextTrack : public TrackScenario {};

TEST_F(NextTrack, LastEntryWrapsToTheFirst) {
  AddTrack("a.mp3", Block("First"));
  AddTrack("b.mp3", Block("Second"));
  Select(1);
  Model().Check1.SetValue(1);
  Model().Text2.SetText(U"Blue");
  Enter();
  // Index 1 was the last of two entries, so the next one is index 0.
  EXPECT_EQ(Model().List1.ListIndex(), 0);
  EXPECT_EQ(Model().Text1.Text(), U"a.mp3");
  EXPECT_EQ(Model().Text2.Text(), U"First");
  EXPECT_EQ(Model().Text8.Text(), U"01");
  // The number follows the position in the list: index 1 gave T02, and after the wrap to index 0
  // the box shows 01 again.
  EXPECT_EQ(Model().List1.List(1), WorkPath("(T02)Blue.mp3"));
}

TEST_F(NextTrack, SingleEntryIsLoadedAgainUnderItsNewName) {
  AddTrack("a.mp3", kOldBlock);
  Select(0);
  Model().Check2.SetValue(1);
  Model().Text2.SetText(U"Blue");
  Enter();
  EXPECT_EQ(Model().List1.ListIndex(), 0);
  // The next entry after a single one is itself. It has to be loaded from the rewritten path, as
  // a.mp3 no longer exists.
  EXPECT_EQ(Model().Text1.Text(), U"Blue.mp3");
  EXPECT_EQ(Model().Text2.Text(), U"Blue");
}

class UseTxtFile : public TrackScenario {
 protected:
  void Import(std::vector<std::u32string> titles) {
    // Ticking Check6 brings up the import window, so this comes before the window is filled.
    Model().Check6.SetValue(1);
    auto& form2 = Model().Form2();
    form2.Text1.SetText(U"Imported Artist");
    form2.Text2.SetText(U"Imported Album");
    form2.List1.AddItems(std::move(titles));
  }
};

TEST_F(UseTxtFile, TitlesPairWithTracksByPosition) {
  // Each track's own title is its file name, which makes an own title and an imported one easy to
  // tell apart.
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) AddTrack(name, Block(name, "Own Artist"));
  Import({U"T1", U"T2", U"T3", U"T4"});
  Select(2);
  Enter();
  auto& m = Model();
  EXPECT_EQ(m.List1.ListIndex(), 3);
  // The selection in the import window moves along with the track list: from index 2 to 3, which
  // pairs d.mp3 with T4.
  EXPECT_EQ(m.Form2().SelectedIndex(), 3);
  EXPECT_EQ(m.Text1.Text(), U"d.mp3");
  EXPECT_EQ(m.Text2.Text(), U"T4");
  EXPECT_EQ(m.Text3.Text(), U"Imported Artist");
  EXPECT_EQ(m.Text4.Text(), U"Imported Album");
}

TEST_F(UseTxtFile, TrackBeyondTheTitlesKeepsItsOwnTitle) {
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) AddTrack(name, Block(name, "Own Artist"));
  Import({U"T1", U"T2"});
  Select(1);
  Enter();
  auto& m = Model();
  EXPECT_EQ(m.List1.ListIndex(), 2);
  // Index 2 has no partner among two titles, so the title comes from the track's own tag. Artist
  // and album are not paired by position and still replace the track's own.
  EXPECT_EQ(m.Text2.Text(), U"c.mp3");
  EXPECT_EQ(m.Text3.Text(), U"Imported Artist");
  EXPECT_EQ(m.Text4.Text(), U"Imported Album");
}

}  // namespace
}  // namespace quillmar
