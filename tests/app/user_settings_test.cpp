// Each settings file is looked up in the user's own folder first, and may be
// UTF-8 or code page 932.
#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "support/model_fixture.h"
#include "tag/genre_table.h"

namespace quillmar::app {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::Utf8;
using testing::WriteFile;

// Each test writes settings files, calls Start() and compares what the model ended up holding. The
// constructor points the lookup at a quillmar folder inside a temporary directory, so the settings
// of whoever runs the tests are not used. Files go into the user's folder through Mine() or
// straight into programFolder().
class UserSettingsTest : public ::testing::Test, protected testing::ModelFixture {
 protected:
  UserSettingsTest() { SetUserSettingsFolder(user.path() / "quillmar"); }
  // Creates the folder on first use. A test that never calls this has no user folder at all, which
  // WithoutAUserFolderOnlyTheProgramFolderIsRead relies on.
  std::filesystem::path Mine(const std::string& name) {
    std::filesystem::create_directories(user.path() / "quillmar");
    return user.path() / "quillmar" / name;
  }
  // Settings files must be in place before this call. A test calls it again after changing files
  // or the folder to see the new settings take effect.
  void Start() {
    Recreate();
    Model().Startup({});
  }
  std::vector<std::string> Combo2Items() {
    std::vector<std::string> items;
    for (const auto& i : Model().Combo2.Items()) items.push_back(Utf8(i));
    return items;
  }
  std::string Ticks() {
    MainWindowModel& m = Model();
    std::string s;
    // The boxes stand in the order of the positions in config.txt, not of their numbers, so the
    // result can be compared with the file's text: "01000000000000" ticks Check3 alone. Reordering
    // this list breaks that match.
    for (CheckBox* b : {&m.Check8, &m.Check3, &m.Check4, &m.Check5, &m.Check9, &m.Check13, &m.Check2, &m.Check7,
                        &m.Check11, &m.Check1, &m.Check15, &m.Check6, &m.Check14, &m.Check12})
      s += std::to_string(b->Value());
    return s;
  }
  TempDir user;
};

TEST_F(UserSettingsTest, EachFileOfTheUsersOwnComesFirstAndTheOthersFromTheProgramFolder) {
  WriteFile(programFolder() / "Move2.txt", "/program/done\r\n");
  WriteFile(programFolder() / "config.txt", "10000000000000\r\n");
  // Only Move2.txt exists in both folders. The lookup goes file by file, so config.txt still comes
  // from the program folder, and the two Move2.txt lists are not merged.
  WriteFile(Mine("Move2.txt"), "/mine/done\r\n/mine/later\r\n");
  Start();
  EXPECT_EQ(Combo2Items(), (std::vector<std::string>{"/mine/done", "/mine/later"}));
  EXPECT_EQ(Ticks(), "10000000000000");
  EXPECT_TRUE(Model().State.Genres == tag::DefaultGenreTable());

  WriteFile(Mine("config.txt"), "01000000000000\r\n");
  WriteFile(Mine("genrestr.txt"), "Mine\r\n");
  Start();
  EXPECT_EQ(Ticks(), "01000000000000");
  EXPECT_EQ(Utf8(Model().State.Genres.GenreNames[1]), "Mine");
  // A genrestr.txt with one line fills index 1 and leaves index 2 empty: the user's file replaces
  // the names as a whole.
  EXPECT_EQ(Utf8(Model().State.Genres.GenreNames[2]), "");
  EXPECT_EQ(Utf8(Model().State.Genres.GenreNumbers[1]), "123");  // genrenum.txt of the program folder
  // Read, never written.
  Model().Shutdown();
  EXPECT_EQ(ReadFile(Mine("Move2.txt")), "/mine/done\r\n/mine/later\r\n");
  EXPECT_EQ(ReadFile(Mine("config.txt")), "01000000000000\r\n");
}

TEST_F(UserSettingsTest, ARelativeFolderInTheUsersMove2IsTakenFromTheUsersFolder) {
  WriteFile(Mine("Move2.txt"), "done\r\n/abs\r\n");
  Start();
  const std::string mine = (user.path() / "quillmar").string();
  EXPECT_EQ(Combo2Items(), (std::vector<std::string>{mine + "/done", "/abs"}));
}

TEST_F(UserSettingsTest, AnUnreadableFileOfTheUsersIsNamedAndTheDefaultTakesItsPlace) {
  WriteFile(programFolder() / "Move2.txt", "/program/done\r\n");
  std::filesystem::create_directory(Mine("Move2.txt"));
  // The link exists but its target does not. That counts as an unreadable file and is reported,
  // unlike a file that is simply absent, which sends the lookup on to the program folder.
  std::filesystem::create_symlink(user.path() / "nowhere", Mine("config.txt"));
  ::testing::internal::CaptureStderr();
  Start();
  const std::string mine = (user.path() / "quillmar").string();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Quillmar: cannot read " + mine +
                "/Move2.txt (Is a directory); starting with the built-in default.\n"
                "Quillmar: cannot read " +
                mine +
                "/config.txt (No such file or directory); starting with the built-in "
                "default.\n");
  // /program/done must not show up here: an unreadable file of the user's leads to the built-in
  // default, a single empty entry, and not to the program folder's copy.
  EXPECT_EQ(Combo2Items(), std::vector<std::string>{""});
  EXPECT_EQ(Ticks(), "00000000000000");
}

TEST_F(UserSettingsTest, WithoutAUserFolderOnlyTheProgramFolderIsRead) {
  WriteFile(programFolder() / "Move2.txt", "/program/done\r\n");
  SetUserSettingsFolder({});
  Start();
  EXPECT_EQ(Combo2Items(), std::vector<std::string>{"/program/done"});
  SetUserSettingsFolder(user.path() / "quillmar");  // a folder that does not exist
  Start();
  EXPECT_EQ(Combo2Items(), std::vector<std::string>{"/program/done"});
}

// The same settings, saved by a Windows editor (code page 932) and by a Linux
// one (UTF-8, with or without a byte-order mark).
struct EncodedSettings {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::string move2;
  std::string config;
  std::string genreNames;
  std::string genreNumbers;
};
class SettingsEncoding : public UserSettingsTest, public ::testing::WithParamInterface<EncodedSettings> {};
TEST_P(SettingsEncoding, GivesTheSameEntriesEitherWay) {
  const EncodedSettings& c = GetParam();
  WriteFile(programFolder() / "Move2.txt", c.move2);
  WriteFile(programFolder() / "config.txt", c.config);
  WriteFile(programFolder() / "genrestr.txt", c.genreNames);
  WriteFile(programFolder() / "genrenum.txt", c.genreNumbers);
  Start();
  // The blank second line stays as an empty entry, while the line end after the last path adds
  // none.
  EXPECT_EQ(Combo2Items(), (std::vector<std::string>{"/音楽/済み", "", "/ｱﾙﾊﾞﾑ"}));
  EXPECT_EQ(Utf8(Model().Combo2.Text()), "/音楽/済み");
  // config.txt holds 15 positions, 110000001000101. The first 14 are the ticks, and the last one,
  // 1, is AlsoWriteId3v2 checked below.
  EXPECT_EQ(Ticks(), "11000000100010");
  EXPECT_EQ(Model().AlsoWriteId3v2.Value(), 1);
  const tag::GenreTable& g = Model().State.Genres;
  EXPECT_EQ(Utf8(g.GenreNames[1]), "演歌");
  EXPECT_EQ(Utf8(g.GenreNames[2]), "ｱﾆﾒ");
  EXPECT_EQ(Utf8(g.GenreNumbers[1]), "200");
  EXPECT_EQ(Utf8(g.GenreNumbers[2]), "201");
}
const std::string kBom = "\xEF\xBB\xBF";
// The three cases also differ in line ends: CRLF in the first and third, a bare LF in the second.
// All must give the same entries.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsEncoding,
    ::testing::Values(EncodedSettings{"Cp932", "/\x89\xb9\x8a\x79/\x8d\xcf\x82\xdd\r\n\r\n/\xb1\xd9\xca\xde\xd1\r\n",
                                      "110000001000101\r\n", "\x89\x89\x89\xcc\r\n\xb1\xc6\xd2\r\n", "200\r\n201\r\n"},
                      EncodedSettings{"Utf8", "/音楽/済み\n\n/ｱﾙﾊﾞﾑ\n", "110000001000101\n", "演歌\nｱﾆﾒ\n",
                                      "200\n201\n"},
                      // A mark before config.txt's first position takes none of the 15.
                      EncodedSettings{"Utf8WithMark", kBom + "/音楽/済み\r\n\r\n/ｱﾙﾊﾞﾑ\r\n",
                                      kBom + "110000001000101\r\n", kBom + "演歌\r\nｱﾆﾒ\r\n", kBom + "200\r\n201\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmar::app
