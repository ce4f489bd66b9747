#include "app/folder_entries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "platform/utf8.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"

namespace quillmar::app {
namespace {

using testing::Utf8;

/// Fails the listing of one folder, as a folder the user may not read would.
class LockedFolderFiles : public testing::RecordingFiles {
 public:
  std::filesystem::path locked;
  std::vector<std::string> ListMp3Files(const std::filesystem::path& folder, std::error_code& ec) override {
    if (folder == locked) {
      ec = std::make_error_code(std::errc::permission_denied);
      return {};
    }
    return RecordingFiles::ListMp3Files(folder, ec);
  }
};

// Many paths in one folder are told apart by one listing of it, a few by a
// look at each; `fillers` more files in the folder cut the listing short,
// and the names it did not reach are looked at each. Every way gives the same
// entries.
struct ExpandCase {
  const char* name;
  int tracks;   // dropped plain tracks, after the special paths
  int fillers;  // files in the folder that are not dropped
};
class ExpandFoldersTable : public ::testing::TestWithParam<ExpandCase> {};
TEST_P(ExpandFoldersTable, FilesStayFoldersGiveTheirMp3FilesTheRestIsLeftOutWithALine) {
  testing::TempDir dir;
  const auto d = dir.path();
  std::filesystem::create_directories(d / "Album" / "deeper");
  for (const char* name : {"Album/b.mp3", "Album/A.MP3", "Album/.hidden.mp3", "Album/deeper/x.mp3", "Album/notes.txt"})
    testing::WriteFile(d / name, "x");
  std::filesystem::create_directory(d / "Locked");
  testing::WriteFile(d / "Locked" / "l.mp3", "x");
  ASSERT_EQ(::mkfifo((d / "pipe.mp3").c_str(), 0600), 0);
  std::filesystem::create_directory_symlink(d / "Album", d / "link to album");
  testing::WriteFile(d / "target.mp3", "x");
  std::filesystem::create_symlink(d / "target.mp3", d / "link.mp3");
  for (int i = 0; i < GetParam().fillers; ++i) testing::WriteFile(d / ("filler" + std::to_string(i)), "");

  const auto p = [&](const std::string& name) { return platform::FromPath(d / name); };
  std::vector<std::u32string> paths{p("link.mp3"), p("Album"),         p("pipe.mp3"),
                                    p("gone.mp3"), p("link to album"), p("Locked")};
  std::vector<std::u32string> want{p("link.mp3"), p("Album/A.MP3"),         p("Album/b.mp3"),
                                   p("gone.mp3"), p("link to album/A.MP3"), p("link to album/b.mp3")};
  for (int i = 0; i < GetParam().tracks; ++i) {
    const std::string name = "track " + std::to_string(i) + ".mp3";
    testing::WriteFile(d / name, "x");
    paths.push_back(p(name));
    want.push_back(p(name));
  }
  // A folder named with its separator at the end, last.
  paths.push_back(p("Album/"));
  want.insert(want.end(), {p("Album/A.MP3"), p("Album/b.mp3")});
  LockedFolderFiles files;
  files.locked = d / "Locked";
  std::ostringstream err;
  const auto entries = ExpandFolders(paths, files, err);
  std::vector<std::string> got, wanted;
  for (const auto& e : entries) got.push_back(Utf8(e));
  for (const auto& e : want) wanted.push_back(Utf8(e));
  EXPECT_EQ(got, wanted);
  EXPECT_EQ(err.str(), "Quillmar: " + (d / "pipe.mp3").string() +
                           " is neither a file nor a folder; it was not added.\n"
                           "Quillmar: cannot list the folder " +
                           (d / "Locked").string() + " (Permission denied); it was not added.\n");
}
INSTANTIATE_TEST_SUITE_P(Runs, ExpandFoldersTable,
                         ::testing::Values(ExpandCase{"AFewPathsEachLookedAt", 1, 0},
                                           ExpandCase{"SomePathsOneListing", 3, 0},
                                           ExpandCase{"ManyPathsOneListing", 300, 0},
                                           ExpandCase{"AFewPathsListingCutShort", 3, 20000},
                                           ExpandCase{"ManyPathsListingCutShort", 300, 20000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandFolders, OnlyFilesComeBackAsTheyWere) {
  testing::TempDir dir;
  testing::WriteFile(dir / "a.mp3", "x");
  const std::vector<std::u32string> paths{platform::FromPath(dir / "a.mp3"), U"/nowhere/b.mp3", U"relative.mp3", U""};
  testing::RecordingFiles files;
  std::ostringstream err;
  EXPECT_EQ(ExpandFolders(paths, files, err), paths);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace quillmar::app
