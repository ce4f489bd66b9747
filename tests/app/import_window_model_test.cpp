/*
 * Drives the model of the window that imports title lists, by way of the main window model that
 * owns it. A test writes a file, queues the answer the open dialog will give, clicks Load, and
 * compares the window's artist, album and title list with what reached the main window's fields.
 * The answer has to be queued before the click. Later tests cover files that are refused and the
 * life of the window: clearing Check6 hides it with its contents, while CloseForm2 destroys it.
 */
#include "app/import_window/import_window_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "import/import_title_file.h"
#include "platform/utf8.h"
#include "support/model_fixture.h"

namespace quillmar::app {
namespace {

using platform::Buttons;
using platform::Icon;
using platform::Window;
using testing::Utf8;

// Written out here rather than taken from the dialogs header, so a slip there shows.
const std::u32string kLoadFilter(
    U"ﾃｷｽﾄﾌｧｲﾙ(*.TXT)\0*.txt\0Cue sheets(*.cue)\0*.cue\0CDDB files(*.cddb *.xmcd)\0*.cddb;*.xmcd\0All files(*)\0*\0",
    101);

// Converts to UTF-8 so that a failed comparison prints readable text.
std::vector<std::string> Entries(const app::ListBox& list) {
  std::vector<std::string> out;
  for (const auto& e : list.Entries()) out.push_back(Utf8(e));
  return out;
}

class ImportWindowTest : public ::testing::Test {
 protected:
  app::MainWindowModel& main() { return fx.Model(); }
  // Asks the main model each time, because CloseForm2 destroys the window and a reference kept
  // across it would dangle.
  ImportWindowModel& form2() { return fx.Model().Form2(); }
  std::u32string WorkFolder() const { return platform::FromPath(fx.work()); }

  /// Writes a title file into the work folder and loads it through the dialog.
  void Load(const std::string& name, const std::string& bytes) {
    const std::u32string path = fx.AddFile(name, bytes);
    // The dialog is expected to belong to the import window and to start in the work folder. The
    // last argument is the file the user picks; an empty one stands for Cancel.
    fx.prompts().ExpectOpenFile(Window::Import, kLoadFilter, WorkFolder(), path);
    form2().ClickLoad();
  }

  // Title, artist and album sit in Text2, Text3 and Text4 of the main window, whereas in the
  // import window Text1 is the artist and Text2 the album.
  void ExpectMainFields(const std::u32string& title, const std::u32string& artist, const std::u32string& album) {
    EXPECT_EQ(Utf8(main().Text2.Text()), Utf8(title));
    EXPECT_EQ(Utf8(main().Text3.Text()), Utf8(artist));
    EXPECT_EQ(Utf8(main().Text4.Text()), Utf8(album));
  }

  testing::ModelFixture fx;
};

TEST_F(ImportWindowTest, WindowSpecGivesCaptionSizeFontsAndControls) {
  const app::WindowSpec& s = ImportWindowModel::Definition();
  EXPECT_EQ(Utf8(s.caption), "Import from TXT");
  EXPECT_EQ(s.width, 5040);
  EXPECT_EQ(s.height, 5100);
  EXPECT_TRUE(s.sizable);
  EXPECT_EQ(s.font, (app::FontSpec{U"MS UI Gothic", 9, true}));

  struct Row {
    const char* name;
    app::ControlKind kind;
    std::u32string caption;
    int left, top, width, height;
    bool mincho;
  };
  using K = app::ControlKind;
  // The order counts: row i is compared with control i of the definition, so a control that moves
  // in the table has to move here too.
  const Row rows[] = {
      {"Command2", K::Button, U"Clear", 4080, 4320, 855, 495, true},
      {"Command1", K::Button, U"Load", 4080, 3600, 855, 495, true},
      {"List1", K::ListBox, U"", 240, 1560, 3735, 3120, false},
      {"Text2", K::EditBox, U"", 240, 960, 3735, 270, false},
      {"Text1", K::EditBox, U"", 240, 360, 3735, 270, false},
      {"Label3", K::Label, U"title", 360, 1320, 1215, 255, true},
      {"Label2", K::Label, U"album", 360, 720, 1695, 255, true},
      {"Label1", K::Label, U"artist", 360, 120, 2175, 255, true},
  };
  // Stops the test on a different count, since the loop would otherwise index past the end of the
  // shorter list.
  ASSERT_EQ(s.controls.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const app::ControlSpec& c = s.controls[i];
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(c.name, r.name);
    EXPECT_EQ(c.kind, r.kind);
    EXPECT_EQ(Utf8(c.caption), Utf8(r.caption));
    EXPECT_EQ((std::vector<int>{c.left, c.top, c.width, c.height}),
              (std::vector<int>{r.left, r.top, r.width, r.height}));
    // Labels and buttons carry a font of their own. The list and the edit boxes carry none, which
    // the test checks as an absent value, not as a copy of the window's font.
    if (r.mincho) {
      ASSERT_TRUE(c.font.has_value());
      EXPECT_EQ(*c.font, (app::FontSpec{U"ＭＳ 明朝", 9, true}));
    } else {
      EXPECT_FALSE(c.font.has_value());
    }
  }
  // Labels are left out, and Load comes before Clear although the control table has them the other
  // way round.
  EXPECT_EQ(s.focusOrder, (std::vector<std::string>{"Text1", "Text2", "List1", "Command1", "Command2"}));

  // The model's labels start with the captions the table gives.
  EXPECT_EQ(Utf8(form2().Label1.Caption()), "artist");
  EXPECT_EQ(Utf8(form2().Label2.Caption()), "album");
  EXPECT_EQ(Utf8(form2().Label3.Caption()), "title");
}

TEST_F(ImportWindowTest, LoadFillsTheWindowAndTheMainFields) {
  main().Text5.SetText(U"1999");
  main().Text6.SetText(U"kept");
  // 16 double-byte characters: 32 bytes, over the artist's 30.
  std::string artistBytes;
  for (int i = 0; i < 16; ++i) artistBytes += "\x82\xa0";  // あ
  Load("titles.txt", artistBytes + "\r\n\x83\x41\x83\x8b\x83\x6f\x83\x80\r\nFirst\r\nSecond\r\nThird\r\n");

  EXPECT_EQ(Utf8(form2().Text1.Text()), Utf8(std::u32string(16, U'あ')));
  EXPECT_EQ(Utf8(form2().Text2.Text()), "アルバム");
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"First", "Second", "Third"}));
  // Loading selects no row. The main window still gets the first title, so that title does not
  // depend on a selection.
  EXPECT_EQ(form2().List1.ListIndex(), -1);
  ExpectMainFields(U"First", std::u32string(16, U'あ'), U"アルバム");
  EXPECT_EQ(Utf8(main().Label7.Caption()), "ok");
  // Label7, Label8 and Label9 judge title, artist and album. The long artist is marked but still
  // passed on whole, as the check of the main fields above shows.
  EXPECT_EQ(Utf8(main().Label8.Caption()), "over!!");
  EXPECT_EQ(Utf8(main().Label9.Caption()), "ok");
  // The rest of the main window is left alone.
  EXPECT_EQ(Utf8(main().Text5.Text()), "1999");
  EXPECT_EQ(Utf8(main().Text6.Text()), "kept");
  EXPECT_EQ(main().List1.ListIndex(), -1);
  EXPECT_EQ(main().List1.ListCount(), 0);
  // The one call is the open dialog: a text that is too long raises no message box.
  EXPECT_EQ(fx.prompts().calls().size(), 1u);
}

TEST_F(ImportWindowTest, LoadReadsACueSheetThenACddbFileAfterIt) {
  // Shift-JIS, CR LF, a REM line, a gap, a track without a title; the name says nothing.
  Load("disc",
       "REM GENRE Pop\r\nPERFORMER \"\x89\xcc\x8e\xe8\"\r\nTITLE \"\x94\xd5\"\r\n"
       "FILE \"1.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"\x83\x5c\x83\x58\"\r\n    INDEX 01 00:00:00\r\n"
       "  TRACK 02 AUDIO\r\n    INDEX 00 03:00:00\r\n    INDEX 01 03:02:00\r\n");
  EXPECT_EQ(Utf8(form2().Text1.Text()), "歌手");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "盤");
  // The second byte of ソ in Shift-JIS is 0x5C, the ASCII backslash, and it must not be taken for
  // an escape inside the quotes. The track without a title still gets an empty row, so the rows
  // keep matching the track numbers.
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"ソス", ""}));
  ExpectMainFields(U"ソス", U"歌手", U"盤");

  // A second Load appends, as for title files, and replaces artist and album.
  Load("a50c0b0c", "# xmcd\nDTITLE=Other / Disc\nTTITLE0=Three\nTTITLE1=Fo\nTTITLE1=ur\nDYEAR=2001\n");
  EXPECT_EQ(Utf8(form2().Text1.Text()), "Other");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "Disc");
  // The two TTITLE1 lines are parts of one title, "Fo" and "ur", and make a single row.
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"ソス", "", "Three", "Four"}));
  // The main title stays ソス because it comes from the first row of the whole list, not from the
  // file just read.
  ExpectMainFields(U"ソス", U"Other", U"Disc");
  // The file's DYEAR is not carried over to the year field.
  EXPECT_EQ(Utf8(main().Text5.Text()), "");
}

TEST_F(ImportWindowTest, LoadOpensTheDialogInTheCurrentFolder) {
  main().SetCurrentFolder(U"/srv/music/ｱﾙﾊﾞﾑ");
  fx.prompts().ExpectOpenFile(Window::Import, kLoadFilter, U"/srv/music/ｱﾙﾊﾞﾑ", U"");
  form2().ClickLoad();
  ASSERT_EQ(fx.prompts().calls().size(), 1u);
  EXPECT_EQ(fx.prompts().calls()[0].owner, Window::Import);
  // The filter is four pairs of label and pattern, with a null after each half. The full length of
  // 101 shows that it was not cut at the first null on its way to the dialog.
  EXPECT_EQ(fx.prompts().calls()[0].filter.size(), 101u);
}

TEST_F(ImportWindowTest, SecondLoadAppendsTitlesAndReplacesArtistAndAlbum) {
  Load("one.txt", "Artist One\r\nAlbum One\r\nA1\r\nA2\r\n");
  // This file has bare LF line ends and none after B3, which must still count as a title.
  Load("two.txt", "Artist Two\nAlbum Two\nB1\nB2\nB3");

  EXPECT_EQ(Utf8(form2().Text1.Text()), "Artist Two");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "Album Two");
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"A1", "A2", "B1", "B2", "B3"}));
  ExpectMainFields(U"A1", U"Artist Two", U"Album Two");
}

TEST_F(ImportWindowTest, OneLineFileLeavesAlbumAndTitleEmpty) {
  main().Text2.SetText(U"old title");
  // 31 one-byte characters are one more than the field's 30. The label has to return to "ok" when
  // Load empties the album, so it must be worked out again for an empty text too.
  main().Text4.SetText(std::u32string(31, U'x'));
  ASSERT_EQ(Utf8(main().Label9.Caption()), "over!!");
  Load("one.txt", "Only Artist");

  EXPECT_EQ(Utf8(form2().Text1.Text()), "Only Artist");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "");
  EXPECT_EQ(form2().List1.ListCount(), 0);
  // The old title is overwritten with an empty text: with no row in the list, there is no first
  // title to show.
  ExpectMainFields(U"", U"Only Artist", U"");
  EXPECT_EQ(Utf8(main().Label9.Caption()), "ok");
}

TEST_F(ImportWindowTest, EmptyFileEmptiesArtistAndAlbumAndKeepsTheTitles) {
  Load("one.txt", "Artist\r\nAlbum\r\nT1\r\n");
  Load("empty.txt", "");

  EXPECT_EQ(Utf8(form2().Text1.Text()), "");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "");
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"T1"}));
  // Artist and album follow the empty file, but the title is T1 again, because the list still has
  // its row from the first load.
  ExpectMainFields(U"T1", U"", U"");
}

TEST_F(ImportWindowTest, UndecodableBytesReachTheWindowsAsMiddleDots) {
  // FF FE at the start is not taken as a UTF-16 byte order mark; each byte becomes a dot. The lone
  // 82 could begin a two-byte character, but it must not swallow the CR after it.
  Load("bad.txt", "\xff\xfe\r\nAl\xa0\r\n\x82\r\n");
  EXPECT_EQ(Utf8(form2().Text1.Text()), "・・");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "Al・");
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"・"}));
  ExpectMainFields(U"・", U"・・", U"Al・");
}

TEST_F(ImportWindowTest, CancelChangesNothing) {
  Load("one.txt", "Artist\r\nAlbum\r\nT1\r\nT2\r\n");
  main().Text2.SetText(U"typed title");
  fx.prompts().ExpectOpenFile(Window::Import, kLoadFilter, WorkFolder(), U"");
  form2().ClickLoad();

  EXPECT_EQ(Utf8(form2().Text1.Text()), "Artist");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "Album");
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"T1", "T2"}));
  // The typed title would have turned back into T1 if Cancel had refreshed the main fields.
  ExpectMainFields(U"typed title", U"Artist", U"Album");
}

TEST_F(ImportWindowTest, ManyTitlesArriveInOneInsertion) {
  Load("one.txt", "a\r\nb\r\nfirst\r\n");
  std::vector<app::ListBox::Event> events;
  // Connected after the first load, so that the events counted are those of the big file alone.
  form2().List1.Observe([&](const app::ListBox::Event& e) { events.push_back(e); });
  std::string bytes = "Artist\r\nAlbum\r\n";
  for (int i = 0; i < 100000; ++i) bytes += "Title " + std::to_string(i) + "\r\n";
  Load("many.txt", bytes);

  ASSERT_EQ(form2().TitleCount(), 100001);
  EXPECT_EQ(Utf8(form2().Title(1)), "Title 0");
  EXPECT_EQ(Utf8(form2().Title(100000)), "Title 99999");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].change, app::ListBox::Change::Inserted);
  // The new rows start behind the one already there: 1 + 100000 gives the 100001 titles above, and
  // the last has index 100000. A listener hears of them once, not once a row.
  EXPECT_EQ(events[0].index, 1);
  EXPECT_EQ(events[0].count, 100000);
  ExpectMainFields(U"first", U"Artist", U"Album");
}

TEST_F(ImportWindowTest, ClearEmptiesOnlyThisWindow) {
  Load("one.txt", "Artist\r\nAlbum\r\nT1\r\nT2\r\n");
  form2().SetSelectedIndex(1);
  form2().ClickClear();

  EXPECT_EQ(Utf8(form2().Text1.Text()), "");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "");
  EXPECT_EQ(form2().List1.ListCount(), 0);
  EXPECT_EQ(form2().SelectedIndex(), -1);
  // The main window keeps what it was given: Clear does not pass its empty texts on.
  ExpectMainFields(U"T1", U"Artist", U"Album");
}

TEST_F(ImportWindowTest, SelectingATitleHasNoReaction) {
  Load("one.txt", "Artist\r\nAlbum\r\nT1\r\nT2\r\n");
  main().Text2.SetText(U"typed");
  form2().SetSelectedIndex(1);
  EXPECT_EQ(form2().SelectedIndex(), 1);
  // Picking T2 neither copies it over nor brings T1 back over the typed title.
  ExpectMainFields(U"typed", U"Artist", U"Album");
}

struct UnreadableCase {
  const char* name;
  // Puts the obstacle at the path, where nothing exists yet. A plain function pointer will do
  // because the lambdas capture nothing.
  void (*make)(const std::filesystem::path& path);
  const char* reason;
};

class UnreadableTitleFileTest : public ImportWindowTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableTitleFileTest, ShowsAMessageAndChangesNothing) {
  // Gives both windows contents first, so that "changes nothing" can be told apart from "stays
  // empty".
  Load("one.txt", "Artist\r\nAlbum\r\nT1\r\n");
  main().Text2.SetText(U"typed");
  const std::filesystem::path path = fx.work() / "titles.txt";
  GetParam().make(path);
  const std::u32string text = platform::FromPath(path);
  fx.prompts().ExpectOpenFile(Window::Import, kLoadFilter, WorkFolder(), text);
  fx.prompts().ExpectMsgBox({U"Cannot read the title file \"" + text + U"\": " + platform::FromUtf8(GetParam().reason) +
                                 U". Nothing was changed.",
                             Buttons::Ok, Icon::Critical, U""});
  form2().ClickLoad();

  EXPECT_EQ(Utf8(form2().Text1.Text()), "Artist");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "Album");
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"T1"}));
  ExpectMainFields(U"typed", U"Artist", U"Album");
}

// "Gone" does nothing, which leaves the path missing. For the pipe, an ordinary open for reading
// would wait for a writer that never comes, so the kind of file has to be found out before it is
// opened.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableTitleFileTest,
    ::testing::Values(UnreadableCase{"Gone", [](const std::filesystem::path&) {}, "it does not exist"},
                      UnreadableCase{"Folder",
                                     [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
                                     "it is a folder"},
                      UnreadableCase{"Pipe", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0600); },
                                     "it is not a regular file"},
                      UnreadableCase{"PastTheCap",
                                     [](const std::filesystem::path& p) {
                                       testing::WriteFile(p, "Artist\r\nAlbum\r\nT\r\n");
                                       // Grows the small valid file to one byte past the cap, so
                                       // its size is what gets it refused.
                                       std::filesystem::resize_file(p, import::kTitleFileCap + 1);
                                     },
                                     "it is larger than 64 MiB"},
                      UnreadableCase{"TooManyTitles",
                                     [](const std::filesystem::path& p) {
                                       // After the artist and album lines, each newline ends one
                                       // empty title, which makes one more than allowed. At about
                                       // a megabyte the file stays far below the size cap, so the
                                       // count is what refuses it.
                                       testing::WriteFile(
                                           p, "Artist\r\nAlbum\r\n" + std::string(import::kMaxTitles + 1, '\n'));
                                     },
                                     "it holds more than 1,000,000 titles"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportWindowTest, ShowAndHideReportOnlyRealChanges) {
  int changes = 0;
  form2().VisibilityChanged.Connect([&] { ++changes; });
  EXPECT_FALSE(form2().Visible());
  form2().Show();
  // The second Show, like the second Hide below, finds nothing to change and must stay silent, or
  // the count would go past 1 and 2.
  form2().Show();
  EXPECT_TRUE(form2().Visible());
  EXPECT_EQ(changes, 1);
  form2().Hide();
  form2().Hide();
  EXPECT_FALSE(form2().Visible());
  EXPECT_EQ(changes, 2);
}

TEST_F(ImportWindowTest, UseTxtFileHidesAndShowsTheSameContent) {
  main().Check6.SetValue(1);
  ASSERT_TRUE(main().Form2Exists());
  EXPECT_TRUE(form2().Visible());
  Load("one.txt", "Artist\r\nAlbum\r\nT1\r\nT2\r\n");

  main().Check6.SetValue(0);
  // Clearing the box only hides the window. It goes on existing, and so the titles are still there
  // at the next tick.
  ASSERT_TRUE(main().Form2Exists());
  EXPECT_FALSE(form2().Visible());

  main().Check6.SetValue(1);
  EXPECT_TRUE(form2().Visible());
  EXPECT_EQ(Entries(form2().List1), (std::vector<std::string>{"T1", "T2"}));
  EXPECT_EQ(Utf8(form2().Text1.Text()), "Artist");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "Album");
}

TEST_F(ImportWindowTest, CloseBoxClearsUseTxtFileAndTheNextTickShowsAnEmptyWindow) {
  main().Startup({});
  ASSERT_TRUE(main().Form2Exists());
  EXPECT_EQ(form2().List1.HorizontalExtent(), 480);
  EXPECT_FALSE(form2().Visible());
  main().Check6.SetValue(1);
  Load("one.txt", "Artist\r\nAlbum\r\nT1\r\n");
  // Starts as true so that the test also fails if the signal never comes. The handler asks the
  // window itself, which therefore has to exist still, already hidden, when the signal is sent.
  bool visibleWhenDestroyed = true;
  main().Form2Destroying.Connect([&] { visibleWhenDestroyed = main().Form2().Visible(); });

  main().CloseForm2();
  EXPECT_EQ(main().Check6.Value(), 0);
  EXPECT_FALSE(main().Form2Exists());
  EXPECT_FALSE(visibleWhenDestroyed);
  // The main window keeps what Load gave it.
  ExpectMainFields(U"T1", U"Artist", U"Album");

  main().Check6.SetValue(1);
  ASSERT_TRUE(main().Form2Exists());
  EXPECT_TRUE(form2().Visible());
  EXPECT_EQ(form2().List1.ListCount(), 0);
  EXPECT_EQ(Utf8(form2().Text1.Text()), "");
  EXPECT_EQ(Utf8(form2().Text2.Text()), "");
  // The 480 seen at the start belonged to the window made during startup; the one made by the tick
  // begins at 0.
  EXPECT_EQ(form2().List1.HorizontalExtent(), 0);
}

TEST_F(ImportWindowTest, CloseBoxWithUseTxtFileClearLeavesItClear) {
  int check6Changes = 0;
  main().Check6.Changed.Connect([&] { ++check6Changes; });
  // Shown directly, without the tick, so the window is open while Check6 is clear.
  form2().Show();
  bool visibleWhenDestroyed = true;
  main().Form2Destroying.Connect([&] { visibleWhenDestroyed = main().Form2().Visible(); });
  main().CloseForm2();
  EXPECT_EQ(main().Check6.Value(), 0);
  // The box was clear already, so closing must not report a change of it.
  EXPECT_EQ(check6Changes, 0);
  EXPECT_FALSE(main().Form2Exists());
  EXPECT_FALSE(visibleWhenDestroyed);
}

}  // namespace
}  // namespace quillmar::app
