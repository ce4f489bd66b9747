// Settings, genre and title files far larger than anything they are meant to
// hold: read no further than the lines that are used, or refused by name,
// and never allocated whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/dialogs.h"
#include "platform/utf8.h"
#include "support/model_fixture.h"
#include "tag/genre_table.h"

namespace quillmar::testing {
namespace {

using platform::Buttons;
using platform::Icon;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;

/// `head`, then a hole up to `length` bytes: nothing but NUL bytes, no line end.
void SparseFile(const std::filesystem::path& path, const std::string& head, std::int64_t length) {
  WriteFile(path, head);
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, length), 0);
  ::close(fd);
}

/// Resident-set figures of this process in KiB, from /proc/self/status.
std::int64_t StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  ADD_FAILURE() << field << " missing";
  return 0;
}

/// Peak resident memory is measured from here on.
std::int64_t ResetPeakKiB() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusKiB("VmRSS");
}

class HugeFiles : public ::testing::Test, protected ModelFixture {};

TEST_F(HugeFiles, ThreeGibibyteSettingsFilesAreReadToTheirLinesOrRefusedNeverAllocated) {
  // 156 names, then a hole: the lines used are read, nothing of the hole.
  std::string names;
  for (int n = 1; n <= tag::GenreTable::kEntries; ++n) names += "Name " + std::to_string(n) + "\r\n";
  SparseFile(programFolder() / "genrestr.txt", names, 3 * kGiB);
  SparseFile(programFolder() / "config.txt", "10000000000001\r\n", 3 * kGiB);
  // No line end at all: its first line passes what a settings file may hold.
  SparseFile(programFolder() / "genrenum.txt", "", 3 * kGiB);
  SparseFile(programFolder() / "Move2.txt", "/music/done\r\n", 3 * kGiB);
  Recreate();

  const std::int64_t before = ResetPeakKiB();
  ::testing::internal::CaptureStderr();
  Model().Startup({});
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::int64_t grown = StatusKiB("VmHWM") - before;

  const std::string folder = programFolder().string();
  EXPECT_EQ(err, "Quillmar: cannot read " + folder +
                     "/genrenum.txt (File too large); starting with the built-in "
                     "default.\n"
                     "Quillmar: cannot read " +
                     folder +
                     "/Move2.txt (File too large); starting with the built-in "
                     "default.\n");
  EXPECT_LT(grown, 64 * 1024) << "KiB";
  const tag::GenreTable& g = Model().State.Genres;
  EXPECT_EQ(Utf8(g.GenreNames[1]), "Name 1");
  EXPECT_EQ(Utf8(g.GenreNames[156]), "Name 156");
  EXPECT_EQ(Utf8(g.GenreNumbers[18]), "0");  // the built-in number of "Blues", line 18
  EXPECT_EQ(Model().Check8.Value(), 1);
  EXPECT_EQ(Model().Check12.Value(), 1);
  EXPECT_EQ(Model().Combo2.ListCount(), 1);
  EXPECT_TRUE(Model().Visible());
}

TEST_F(HugeFiles, SixtyFourGibibyteTitleFileIsRefusedByNameAndNothingChanges) {
  Model().Startup({});
  Model().Check6.SetValue(1);
  const auto path = work() / "titles.txt";
  SparseFile(path, "Artist\r\nAlbum\r\nTitle\r\n", 64 * kGiB);
  const std::u32string text = platform::FromPath(path);
  prompts().ExpectOpenFile(platform::Window::Import, app::modCmOpen::kImportFilter, platform::FromPath(work()), text);
  prompts().ExpectMsgBox(
      {U"Cannot read the title file \"" + text + U"\": it is larger than 64 MiB. Nothing was changed.", Buttons::Ok,
       Icon::Critical, U""});
  const std::int64_t before = ResetPeakKiB();
  Model().Form2().ClickLoad();
  EXPECT_LT(StatusKiB("VmHWM") - before, 64 * 1024) << "KiB";
  EXPECT_TRUE(prompts().Finished());
  EXPECT_EQ(Model().Form2().TitleCount(), 0);
  EXPECT_EQ(Utf8(Model().Form2().Artist()), "");
  EXPECT_EQ(Utf8(Model().Text2.Text()), "");
}

}  // namespace
}  // namespace quillmar::testing
