// Inputs far beyond what one album brings: each is taken whole, and sparse
// tracks past 2 and 4 GiB keep every byte that the command does not own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/dialogs.h"
#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "support/track_scenario.h"

namespace quillmar::testing {
namespace {

using platform::Buttons;
using platform::Icon;

constexpr int kMany = 100000;

// `folder` stands before `env` because members are built in declaration order and `env` takes its
// value from `folder.path()`.
struct StateHome {
  TempDir folder;
  EnvVar env{"XDG_STATE_HOME", folder.path().string()};
};

// `StateHome` is the first base so that XDG_STATE_HOME already names the fresh folder when
// `TrackScenario` is constructed, and is put back only after `TrackScenario` has been destroyed.
class LargeInput : public StateHome, public TrackScenario {
 protected:
  /// A sparse file of `length` bytes whose last 128 are `block`; nothing
  /// else of it is ever written.
  std::filesystem::path SparseTrack(const std::string& name, std::int64_t length, const std::string& block) {
    const auto path = work() / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    // Growing an empty file with ftruncate sets its length without writing data, so on a file
    // system with sparse files a track of several GiB takes almost no disk space.
    EXPECT_EQ(::ftruncate(fd, length), 0);
    // The count of 128 also proves that `block` has the full tag length: a shorter one would leave
    // the tag ending before the end of the file.
    EXPECT_EQ(::pwrite(fd, block.data(), block.size(), length - 128), 128);
    ::close(fd);
    return path;
  }
  struct stat Stat(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st;
  }
  std::string Tail(const std::filesystem::path& p, std::int64_t length) {
    std::string b(128, '\0');
    const int fd = ::open(p.c_str(), O_RDONLY);
    EXPECT_EQ(::pread(fd, b.data(), 128, length - 128), 128);
    ::close(fd);
    return b;
  }
};

TEST_F(LargeInput, DropOfAHundredThousandPathsKeepsEveryOneInOrder) {
  const std::u32string first = AddFile("first.mp3", Mp3(300, Block("First")));
  std::vector<std::u32string> paths{first};
  // Counting from 1 leaves entry 0 to first.mp3, the one path here that the test creates, so the
  // list has kMany entries and Text2 has a real title to show.
  for (int i = 1; i < kMany; ++i) paths.push_back(U"/music/" + platform::FromUtf8(std::to_string(i)) + U" 曲.mp3");
  int insertions = 0, hides = 0;
  Model().List1.Observe([&](const app::ListBox::Event& e) {
    // Each comparison adds 0 or 1, so one event raises at most one of the two counters.
    insertions += e.change == app::ListBox::Change::Inserted;
    hides += e.change == app::ListBox::Change::Visibility;
  });
  Model().Drop(paths);
  EXPECT_EQ(Model().List1.Entries(), paths);
  EXPECT_EQ(Model().List1.ListIndex(), 0);
  EXPECT_EQ(Model().Text2.Text(), U"First");
  // Hidden once and shown once, with all the entries going in as one insertion.
  EXPECT_EQ(hides, 2);
  EXPECT_EQ(insertions, 1);
}

TEST_F(LargeInput, TitleFileOfAHundredThousandTitles) {
  std::string bytes = "Artist\r\nAlbum\r\n";
  // Artist and album take the first two lines, so title 0 is the third line and the last title is
  // number kMany - 1 = 99999.
  for (int i = 0; i < kMany; ++i) bytes += "\x8b\xc8 " + std::to_string(i) + "\r\n";  // 曲 n
  const std::u32string file = AddFile("titles.txt", bytes);
  Model().Check6.SetValue(1);
  // The answer is queued before the click, since the file dialog is asked for while ClickLoad
  // runs.
  prompts().ExpectOpenFile(platform::Window::Import, app::modCmOpen::kImportFilter, platform::FromPath(work()), file);
  Model().Form2().ClickLoad();
  const auto& form2 = Model().Form2();
  ASSERT_EQ(form2.TitleCount(), kMany);
  EXPECT_EQ(form2.Title(0), U"曲 0");
  EXPECT_EQ(form2.Title(kMany - 1), U"曲 99999");
  EXPECT_EQ(Model().Text2.Text(), U"曲 0");
  EXPECT_EQ(Model().Text3.Text(), U"Artist");
}

TEST_F(LargeInput, TagOfAThreeGibibyteTrackIsReadAndOnlyItsLastBytesChange) {
  // 3 << 30 is 3221225472, beyond the 2147483647 of a signed 32-bit int, so the shift is made on a
  // long long and an offset cut to 32 bits would miss the tag.
  const std::int64_t length = 3LL << 30;
  const auto path = SparseTrack("big.mp3", length, Block("Old", "Art", "Alb", "1999", "Cmt"));
  // Taken after SparseTrack has written the tag, so the block holding the tag is already counted
  // and rewriting it in place adds nothing to st_blocks.
  const auto before = Stat(path);
  Model().List1.AddItem(platform::FromPath(path));
  Select(0);
  ASSERT_EQ(Model().Text2.Text(), U"Old");
  Model().Text2.SetText(U"New");
  Enter();
  EXPECT_EQ(Tail(path, length), Block("New", "Art", "Alb", "1999", "Cmt"));
  const auto after = Stat(path);
  EXPECT_EQ(after.st_size, length);
  // No byte before the block was written: the holes are still holes.
  EXPECT_EQ(after.st_blocks, before.st_blocks);
}

TEST_F(LargeInput, ConversionOfAFiveGibibyteTrackIsRefusedBeforeAnyByteIsWritten) {
  // 5368709120 bytes of track alone exceed the 4294967296 that a 32-bit RIFF size can reach,
  // before any header is added.
  const std::int64_t length = 5LL << 30;
  const std::string block = Block("Old", "Art", "Alb", "1999", "Cmt");
  const auto path = SparseTrack("huge.mp3", length, block);
  const auto before = Stat(path);
  const std::u32string track = platform::FromPath(path);
  Model().List1.AddItem(track);
  Select(0);
  prompts().ExpectMsgBox(
      {U"Cannot convert " + track + U": the RIFF file would be larger than 4 GiB.\r\nThe file was not changed.",
       Buttons::Ok, Icon::Critical, U""});
  Model().ConvertToRiff();
  EXPECT_EQ(Tail(path, length), block);
  const auto after = Stat(path);
  EXPECT_EQ(after.st_size, length);
  EXPECT_EQ(after.st_blocks, before.st_blocks);
  // Size and block count would not reveal the same bytes written again in place; an mtime equal to
  // the nanosecond does.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // An exact set of names, so a partial RIFF file or a work file left in the program folder would
  // fail the test.
  EXPECT_EQ(NamesIn(programFolder()),
            (std::set<std::string>{"Move2.txt", "config.txt", "genrenum.txt", "genrestr.txt", "quillmar.lock"}));
}

}  // namespace
}  // namespace quillmar::testing
