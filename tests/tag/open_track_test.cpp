/*
 * Tests reading and replacing the tag block at a track's end, through OpenTrack and through the
 * functions that take a path. Each test writes a real file into a temporary folder, opens it and
 * checks the error code. The write tests then compare the whole file, so a changed audio byte or a
 * partial write fails as well. The last test watches the access time instead.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/files.h"
#include "support/files_fixture.h"
#include "tag/open_track.h"
#include "tag/tag_block.h"
#include "tag/tag_file.h"

namespace quillmar::tag {
namespace {

using testing::Block;
using testing::Mp3;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Each test gets a folder of its own, so file names may repeat between tests.
class OpenTrackTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const std::string& bytes) {
    WriteFile(dir_ / name, bytes);
    return (dir_ / name).string();
  }
  TempDir dir_;
};

TEST_F(OpenTrackTest, ReadsTheEndsAndWritesTheBlockInPlace) {
  const std::string path = Put("a.mp3", Mp3(200, Block("Old")));
  std::error_code ec;
  OpenTrack track(path, true, true, ec);
  ASSERT_FALSE(ec) << ec.message();
  // 200 bytes of audio and the 128-byte block.
  EXPECT_EQ(track.End().length, 328);
  EXPECT_EQ(track.End().signature, "\xFF\xFB\x0F\x16");
  EXPECT_EQ(track.End().block, Block("Old"));
  EXPECT_TRUE(track.Writable());
  EXPECT_EQ(track.Attributes(), 0u);
  // The write calls return an error code, so false means success.
  EXPECT_FALSE(track.WriteBlock(Block("New")));
  EXPECT_EQ(ReadFile(path), Mp3(200, Block("New")));
}

TEST_F(OpenTrackTest, AppendsABlockToAFileWithoutOne) {
  const std::string path = Put("a.mp3", Mp3(200, ""));
  std::error_code ec;
  OpenTrack track(path, true, false, ec);
  ASSERT_FALSE(ec);
  // The third argument was false here, and the signature stays empty.
  EXPECT_EQ(track.End().signature, "");
  // WriteBlock only replaces a block that is there. It must fail without touching the file, and
  // AppendBlock is the call that makes the file longer.
  EXPECT_EQ(track.WriteBlock(Block("New")), TagFileError::NoTagBlock);
  EXPECT_EQ(ReadFile(path), Mp3(200, ""));
  EXPECT_FALSE(track.AppendBlock(FreshBlock()));
  EXPECT_EQ(ReadFile(path), Mp3(200, FreshBlock()));
}

// The file is a block with no audio before it. Opening it works; only the write is refused.
TEST_F(OpenTrackTest, RefusesToWriteIntoAShortFile) {
  const std::string path = Put("short.mp3", Block("Only"));
  std::error_code ec;
  OpenTrack track(path, true, true, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(track.WriteBlock(Block("New")), TagFileError::TooShort);
  EXPECT_EQ(ReadFile(path), Block("Only"));
}

TEST_F(OpenTrackTest, TellsAttributesAndWhatCannotBeOpened) {
  const std::string ro = Put(".hidden.mp3", Mp3(200, Block("x")));
  ::chmod(ro.c_str(), 0444);
  std::error_code ec;
  OpenTrack track(ro, false, false, ec);
  ASSERT_FALSE(ec);
  // Hidden comes from the leading dot in the name, ReadOnly from mode 0444.
  EXPECT_EQ(track.Attributes(), platform::attr::ReadOnly | platform::attr::Hidden);
  EXPECT_FALSE(track.Writable());
  // The track was opened without write access, so the error is about the descriptor and not about
  // permissions.
  EXPECT_EQ(track.WriteBlock(Block("New")), std::errc::bad_file_descriptor);
  EXPECT_EQ(ReadFile(ro), Mp3(200, Block("x")));

  std::filesystem::create_directory(dir_ / "folder");
  // `ec` is used again for each open, and each one has to set its own error in it.
  OpenTrack folder((dir_ / "folder").string(), true, true, ec);
  EXPECT_EQ(ec, TagFileError::NotRegularFile);
  OpenTrack missing((dir_ / "gone.mp3").string(), true, true, ec);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

/// The access time a file shows, to the nanosecond.
timespec AccessTime(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_atim;
}

/// Gives the file an access time well before its change time: any read
/// then moves it on a file system that records reads at all.
void MakeAccessOld(const std::string& path) {
  // The first entry is the access time; UTIME_OMIT leaves the modification time alone.
  const timespec times[2] = {{978307200, 0}, {0, UTIME_OMIT}};  // 2001-01-01
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(OpenTrackTest, ReadingAndWritingATagLeaveTheAccessTimeAsItWas) {
  // Whether this file system records reads: a plain read of a probe.
  const std::string probe = Put("probe.mp3", Mp3(200, Block("Probe")));
  MakeAccessOld(probe);
  const timespec old = AccessTime(probe);
  EXPECT_EQ(ReadFile(probe), Mp3(200, Block("Probe")));
  // Where reads are not recorded, the checks below would pass whatever the code did, so the test
  // is skipped.
  if (AccessTime(probe).tv_sec == old.tv_sec) GTEST_SKIP() << "this file system does not record reads";

  // Four ways to a tag: open to read, open and write, and the two functions that take a path. In
  // the first two the track is destroyed when the lambda returns, so the time is checked after its
  // destructor has run.
  const std::function<void(const std::string&)> readers[] = {
      [](const std::string& path) {
        std::error_code ec;
        OpenTrack track(path, false, true, ec);
        EXPECT_EQ(track.End().block, Block("Old"));
      },
      [](const std::string& path) {
        std::error_code ec;
        OpenTrack track(path, true, true, ec);
        EXPECT_FALSE(track.WriteBlock(Block("New")));
      },
      [](const std::string& path) {
        std::error_code ec;
        EXPECT_EQ(ReadTrackEnd(path, ec).block, Block("Old"));
      },
      [](const std::string& path) {
        std::int64_t length = 0;
        EXPECT_FALSE(WriteBlockAtEnd(path, Block("New"), length));
      },
  };
  int n = 0;
  for (const auto& read : readers) {
    SCOPED_TRACE(n);
    // A new file for each reader keeps one from affecting the next. The trace above takes `n`
    // before it is raised, so its number matches the file name.
    const std::string path = Put("a" + std::to_string(n++) + ".mp3", Mp3(200, Block("Old")));
    MakeAccessOld(path);
    read(path);
    EXPECT_EQ(AccessTime(path).tv_sec, 978307200);
    EXPECT_EQ(AccessTime(path).tv_nsec, 0);
  }
}

}  // namespace
}  // namespace quillmar::tag
