/*
 * Starts the main window model on settings files placed in the program folder and checks what
 * `Startup` and `Shutdown` do with them. Tests that alter a settings file write it first, call
 * `Recreate` for a fresh model, and then `Startup` with the command line arguments. The results
 * are read from the model's boxes, lists and `State`, from stderr and from the files on disk.
 * Handlers that record the order of events have to be connected before `Startup`, since windows
 * and messages appear during that call.
 */
#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "support/model_fixture.h"
#include "support/shipped_data.h"
#include "tag/genre_table.h"

namespace quillmar::app {
namespace {

using platform::Buttons;
using platform::Icon;
using testing::Block;
using testing::Mp3;
using testing::ReadFile;
using testing::Utf8;
using testing::WriteFile;

class StartupTest : public ::testing::Test, protected testing::ModelFixture {
 protected:
  MainWindowModel& m() { return Model(); }
  void StartWithConfig(const std::string& bytes) {
    WriteFile(programFolder() / "config.txt", bytes);
    Recreate();
    m().Startup({});
  }
  /// Values of the boxes in config.txt's order of positions.
  std::string Ticks() {
    // Character n of the result is the box set by character n of the config line. Positions 7 to
    // 11 are the five options, from Check2 to Check15, and position 12 is Check6, the import
    // window.
    std::string s;
    for (CheckBox* b : {&m().Check8, &m().Check3, &m().Check4, &m().Check5, &m().Check9, &m().Check13, &m().Check2,
                        &m().Check7, &m().Check11, &m().Check1, &m().Check15, &m().Check6, &m().Check14, &m().Check12})
      s += std::to_string(b->Value());
    return s;
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (const auto& e : m().List1.Entries()) out.push_back(Utf8(e));
    return out;
  }
};

struct ConfigCase {
  // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
  // no spaces.
  const char* name;
  std::string bytes;
  std::string ticks;
};
class ConfigLine : public StartupTest, public ::testing::WithParamInterface<ConfigCase> {};
// The options at positions 7 to 11 exclude one another: with all five set, just position 11 stays
// ticked. The other positions are independent.
TEST_P(ConfigLine, TicksItsBoxesAndOnlyTheHighestOption) {
  StartWithConfig(GetParam().bytes);
  EXPECT_EQ(Ticks(), GetParam().ticks);
}
// Just the character "1" ticks a box: in "2y1 \t000000011" the third, thirteenth and fourteenth
// positions do, and the rest clear. A short line leaves its remaining boxes clear, and a lone CR
// ends the line as CR LF does.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigLine,
    ::testing::Values(ConfigCase{"HoldTitleArtistOption3Move", "11000000100010\r\n", "11000000100010"},
                      ConfigCase{"Options1To5LeaveOnly5", "00000011111000\r\n", "00000000001000"},
                      ConfigCase{"Options1And2LeaveOnly2", "00000011000000", "00000001000000"},
                      ConfigCase{"ShortLine", "1", "10000000000000"}, ConfigCase{"EmptyFile", "", "00000000000000"},
                      ConfigCase{"OtherCharactersClear", "2y1 \t000000011", "00100000000011"},
                      ConfigCase{"PastPosition14Ignored", "00000000000000111", "00000000000000"},
                      ConfigCase{"LoneCrEndsTheFirstLine", "1\r11111111111111", "10000000000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, Position12ShowsTheImportWindowBeforeTheMainWindow) {
  WriteFile(programFolder() / "config.txt", "00000000000100\r\n");
  Recreate();
  std::vector<std::string> seen;
  // Form2 does not exist until `Startup` creates it, so its visibility can be watched only from
  // inside its creation signal.
  m().Form2Created.Connect([&] {
    m().Form2().VisibilityChanged.Connect([&] {
      seen.push_back(std::string("Form2 ") + (m().Form2().Visible() ? "shown" : "hidden") + " while Form1 " +
                     (m().Visible() ? "shown" : "hidden"));
    });
  });
  m().VisibilityChanged.Connect([&] { seen.push_back(std::string("Form1 ") + (m().Visible() ? "shown" : "hidden")); });
  m().Startup({});
  EXPECT_EQ(seen, (std::vector<std::string>{"Form2 shown while Form1 hidden", "Form1 shown"}));
  EXPECT_EQ(m().Check6.Value(), 1);
}

TEST_F(StartupTest, PreparesListsFileControlAndTag) {
  m().Startup({});
  EXPECT_EQ(m().List1.HorizontalExtent(), 480);
  ASSERT_TRUE(m().Form2Exists());
  EXPECT_EQ(m().Form2().List1.HorizontalExtent(), 480);
  // The import window is created at every start but stays hidden unless position 12 is set.
  EXPECT_FALSE(m().Form2().Visible());
  EXPECT_NE(m().State.FileControl, nullptr);
  EXPECT_EQ(Utf8(m().State.CurrentTag.Identifier), "TAG");
  EXPECT_TRUE(m().State.Genres == tag::DefaultGenreTable());
  EXPECT_TRUE(m().Visible());
  EXPECT_EQ(m().List1.ListCount(), 0);
  EXPECT_EQ(m().List1.ListIndex(), -1);
}

TEST_F(StartupTest, Move2LinesFillCombo2AndTheFirstIsItsText) {
  WriteFile(programFolder() / "Move2.txt", "/music/done\r\n\r\n/music/done\r\n/tmp\r\n");
  Recreate();
  m().Startup({});
  std::vector<std::string> items;
  for (const auto& i : m().Combo2.Items()) items.push_back(Utf8(i));
  // Blank and repeated lines are kept as items, and the final line break adds no further one.
  EXPECT_EQ(items, (std::vector<std::string>{"/music/done", "", "/music/done", "/tmp"}));
  EXPECT_EQ(Utf8(m().Combo2.Text()), "/music/done");
}

TEST_F(StartupTest, AnEmptyMove2LeavesCombo2Empty) {
  WriteFile(programFolder() / "Move2.txt", "");
  Recreate();
  m().Startup({});
  // An empty file gives no items, unlike a missing one, whose built-in default is a single empty
  // item.
  EXPECT_EQ(m().Combo2.ListCount(), 0);
  EXPECT_EQ(Utf8(m().Combo2.Text()), "");
}

TEST_F(StartupTest, MissingOrUnreadableSettingsFilesStartWithTheDefaultsAndSaySo) {
  for (const char* name : {"genrestr.txt", "genrenum.txt", "Move2.txt"})
    std::filesystem::remove(programFolder() / name);
  std::filesystem::remove(programFolder() / "config.txt");
  // A directory under the file's name exists but cannot be read, which brings a different error
  // than a missing file.
  std::filesystem::create_directory(programFolder() / "config.txt");
  Recreate();
  ::testing::internal::CaptureStderr();
  m().Startup({});
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string folder = programFolder().string();
  // The exact text also fixes the order in which the files are read: genre names, genre numbers,
  // Move2, config.
  EXPECT_EQ(err, "Quillmar: cannot read " + folder +
                     "/genrestr.txt (No such file or directory); starting with the "
                     "built-in default.\n"
                     "Quillmar: cannot read " +
                     folder +
                     "/genrenum.txt (No such file or directory); starting with the "
                     "built-in default.\n"
                     "Quillmar: cannot read " +
                     folder +
                     "/Move2.txt (No such file or directory); starting with the "
                     "built-in default.\n"
                     "Quillmar: cannot read " +
                     folder +
                     "/config.txt (Is a directory); starting with the built-in "
                     "default.\n");
  EXPECT_TRUE(m().State.Genres == tag::DefaultGenreTable());
  EXPECT_EQ(Ticks(), "00000000000000");
  EXPECT_EQ(m().Combo2.ListCount(), 1);
  EXPECT_EQ(Utf8(m().Combo2.Text()), "");
  EXPECT_TRUE(m().Visible());
}

TEST_F(StartupTest, OneMissingGenreFileKeepsTheOther) {
  std::filesystem::remove(programFolder() / "genrenum.txt");
  WriteFile(programFolder() / "genrestr.txt", "Mine\r\n");
  Recreate();
  ::testing::internal::CaptureStderr();
  m().Startup({});
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Utf8(m().State.Genres.GenreNames[1]), "Mine");
  // Index 1 is the first line. A names file with one line leaves the later names empty; they are
  // not filled from the built-in table, which stands in only for the missing numbers file.
  EXPECT_EQ(Utf8(m().State.Genres.GenreNames[2]), "");
  EXPECT_EQ(Utf8(m().State.Genres.GenreNumbers[1]), "123");  // the built-in number of line 1
}

TEST_F(StartupTest, SettingsAreReadAgainAtEachStartNotKeptFromTheLastRun) {
  StartWithConfig("10000010000000\r\n");
  // Changes positions 1, 11 and 13 in the window. `Shutdown` does not save them, so the next start
  // shows the file's values again.
  m().Check8.SetValue(0);
  m().Check15.SetValue(1);
  m().Check14.SetValue(1);
  m().Shutdown();
  EXPECT_EQ(ReadFile(programFolder() / "config.txt"), "10000010000000\r\n");
  Recreate();
  m().Startup({});
  EXPECT_EQ(Ticks(), "10000010000000");
}

TEST_F(StartupTest, EachArgumentIsOneEntryAndTheFirstIsLoaded) {
  const std::u32string a = AddFile("Mr.X Live a.mp3", Mp3(300, Block("First")));
  const std::u32string b = AddFile("b.mp3", Mp3(300, Block("Second")));
  // The empty argument adds no entry, and the name with spaces and an extra dot stays whole.
  m().Startup({a, U"", b});
  EXPECT_EQ(Entries(), (std::vector<std::string>{Utf8(a), Utf8(b)}));
  EXPECT_EQ(m().List1.ListIndex(), 0);
  EXPECT_EQ(Utf8(m().Text2.Text()), "First");
  EXPECT_EQ(Utf8(m().Text1.Text()), "Mr.X Live a.mp3");
}

TEST_F(StartupTest, AnEmptyCommandLineAddsAndSelectsNothing) {
  m().Startup({});
  EXPECT_EQ(m().List1.ListCount(), 0);
  EXPECT_EQ(m().List1.ListIndex(), -1);
  EXPECT_EQ(Utf8(m().Text1.Text()), "");
}

TEST_F(StartupTest, MessagesOfTheFirstTrackComeBeforeTheWindowShows) {
  const std::u32string tiny = AddFile("tiny.mp3", "short");
  // A value no run reaches, so the check also fails if the window is never shown.
  std::size_t promptsWhenShown = 99;
  m().VisibilityChanged.Connect([&] {
    if (m().Visible()) promptsWhenShown = prompts().calls().size();
  });
  // Five bytes cannot hold a 128-byte tag block, so loading the first track brings up this
  // message. It has to be counted before the window turns visible.
  prompts().ExpectMsgBox({U"これは違う？", Buttons::Ok, Icon::None, U""});
  m().Startup({tiny});
  EXPECT_EQ(promptsWhenShown, 1u);
}

TEST_F(StartupTest, ShutdownClosesTheImportWindowReleasesTheFileControlAndWritesNothing) {
  StartWithConfig("00000000000100\r\n");
  ASSERT_TRUE(m().Form2().Visible());
  // Connected after the start, so it counts just the hiding by `Shutdown`; a second `Shutdown`
  // must not add to it.
  int changes = 0;
  m().VisibilityChanged.Connect([&] { ++changes; });
  m().Shutdown();
  // Closing the import window clears its box, yet config.txt keeps the 1 at position 12.
  EXPECT_EQ(m().Check6.Value(), 0);
  EXPECT_FALSE(m().Form2Exists());
  EXPECT_EQ(m().State.FileControl, nullptr);
  EXPECT_TRUE(m().Ended());
  EXPECT_FALSE(m().Visible());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ReadFile(programFolder() / "config.txt"), "00000000000100\r\n");
  for (const char* name : {"genrestr.txt", "genrenum.txt", "Move2.txt"})
    EXPECT_EQ(ReadFile(programFolder() / name), testing::ShippedFile(name)) << name;
  m().Shutdown();
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace quillmar::app
