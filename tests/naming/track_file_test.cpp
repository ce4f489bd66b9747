/*
 * Runs TrackFile on real files: whether the named file opens, its read-only state, and its move to
 * another folder. The members work on the path last given to SetFileName, which most tests set
 * through Point. Where a file is needed and missing, the members throw FileNotFound, while trouble
 * at the destination of a move comes back in MoveResult.
 */
#include "naming/track_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>

#include "platform/utf8.h"
#include "support/files_fixture.h"

namespace quillmar {
namespace {

using naming::FileNotFound;
using naming::MoveResult;
using naming::Replace;
using naming::TrackFile;

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. If
  // stat fails, the zeroed struct makes the result 0.
  return st.st_mode & 07777;
}

class FileControl : public ::testing::Test {
 protected:
  /// A file of `bytes` at dir/name, which the instance then names.
  std::filesystem::path Point(const std::string& name, const std::string& bytes = "data") {
    testing::WriteFile(dir / name, bytes);
    file.SetFileName(platform::FromPath(dir / name));
    return dir / name;
  }
  std::u32string U(const std::filesystem::path& p) { return platform::FromPath(p); }

  testing::TempDir dir;
  testing::RecordingFiles files;
  // Built from `files`, so it must stay declared below it: members are constructed in the order of
  // their declaration.
  TrackFile file{files};
};

TEST_F(FileControl, EnabledOnlyForAFileThatOpens) {
  EXPECT_FALSE(file.Enabled());  // no name yet
  file.SetFileName(U(dir / "missing.mp3"));
  EXPECT_FALSE(file.Enabled());
  // Linux lets a folder be opened for reading, so a successful open is not enough to say yes here.
  file.SetFileName(U(dir.path()));
  EXPECT_FALSE(file.Enabled());
  Point("a.mp3");
  EXPECT_TRUE(file.Enabled());
  // Cut at the zero, this path would name the a.mp3 that exists, so the whole text has to be
  // judged.
  file.SetFileName(U(dir / "a.mp3") + std::u32string(1, U'\0') + U"x");
  EXPECT_FALSE(file.Enabled());
}

TEST_F(FileControl, MembersThatNeedTheFileRaiseError53) {
  const std::u32string missing = U(dir / "missing.mp3");
  file.SetFileName(missing);
  std::filesystem::create_directory(dir / "to");
  const std::vector<std::pair<const char*, std::function<void()>>> members = {
      {"ReadOnly", [&] { (void)file.ReadOnly(); }},
      {"SetReadOnly", [&] { (void)file.SetReadOnly(false); }},
      {"Move", [&] { (void)file.Move(U(dir / "to")); }},
  };
  for (const auto& [name, call] : members) {
    SCOPED_TRACE(name);
    try {
      call();
      // Reached only when the call returned normally. An exception of another type passes the
      // catch below and fails the test through gtest.
      ADD_FAILURE() << "no error";
    } catch (const FileNotFound& e) {
      EXPECT_EQ(e.path(), missing);
    }
  }
  EXPECT_EQ(FileNotFound::kNumber, 53);
  // Move has to throw before it puts anything into the destination folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "to"));
}

struct ModeCase {
  mode_t before;
  bool readOnly;
  mode_t after;
};

// Uses WithParamInterface because FileControl already derives from Test; TestWithParam would bring
// in a second Test base.
class ReadOnlyAttribute : public FileControl, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ReadOnlyAttribute, OnlyTheOwnerWriteBitChanges) {
  const ModeCase& c = GetParam();
  // The dot at the start makes the file count as hidden, and the last line checks that this
  // attribute is still reported after the change.
  const auto path = Point(".hidden.mp3");
  ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
  // Read-only means that the owner's write bit is off, whatever group and others may do.
  EXPECT_EQ(file.ReadOnly(), (c.before & S_IWUSR) == 0);
  EXPECT_FALSE(file.SetReadOnly(c.readOnly));
  EXPECT_EQ(ModeOf(path), c.after);
  EXPECT_EQ(file.ReadOnly(), c.readOnly);
  std::error_code ec;
  EXPECT_NE(files.GetAttributes(path, ec) & platform::attr::Hidden, 0u);
}

// Making 0640 read-only gives 0440, and making 0444 writable gives 0644, so group and others gain
// nothing. 04555 becomes 04755, which shows that the setuid bit survives. Two rows ask for the
// state the file already has and must leave the mode alone.
INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyAttribute,
                         ::testing::Values(ModeCase{0444, false, 0644}, ModeCase{0640, false, 0640},
                                           ModeCase{0640, true, 0440}, ModeCase{0440, true, 0440},
                                           ModeCase{04555, false, 04755}, ModeCase{0700, true, 0500}));

TEST_F(FileControl, MoveKeepsTheNameAndLeavesFileNameAsItWas) {
  const auto from = Point("a.mp3", "audio");
  std::filesystem::create_directory(dir / "to");
  // The slash at the end must not be doubled in the reported destination.
  const MoveResult r = file.Move(U(dir / "to") + U"/");
  EXPECT_EQ(r.outcome, MoveResult::Outcome::Moved);
  EXPECT_EQ(r.destination, U(dir / "to" / "a.mp3"));
  EXPECT_EQ(testing::ReadFile(dir / "to" / "a.mp3"), "audio");
  EXPECT_FALSE(std::filesystem::exists(from));
  // The instance still names the old path, where no file stands any more, so further work on the
  // moved file needs a new SetFileName.
  EXPECT_EQ(file.FileName(), U(from));
}

TEST_F(FileControl, MoveReplacesAFileOfThatNameOnlyWhenTold) {
  Point("a.mp3", "new");
  std::filesystem::create_directory(dir / "to");
  testing::WriteFile(dir / "to" / "a.mp3", "old");
  const MoveResult kept = file.Move(U(dir / "to"));
  EXPECT_EQ(kept.outcome, MoveResult::Outcome::TargetExists);
  // The destination is filled in only for a move that took place.
  EXPECT_EQ(kept.destination, U"");
  EXPECT_EQ(testing::ReadFile(dir / "to" / "a.mp3"), "old");
  EXPECT_EQ(testing::ReadFile(dir / "a.mp3"), "new");

  // The same call can be repeated with Replace::Yes because the refused move left both files as
  // they were.
  const MoveResult replaced = file.Move(U(dir / "to"), Replace::Yes);
  EXPECT_EQ(replaced.outcome, MoveResult::Outcome::Moved);
  EXPECT_EQ(replaced.destination, U(dir / "to" / "a.mp3"));
  EXPECT_EQ(testing::ReadFile(dir / "to" / "a.mp3"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.mp3"));
}

TEST_F(FileControl, ReplaceYesMovesAsUsualWhenNothingIsThere) {
  Point("a.mp3", "audio");
  std::filesystem::create_directory(dir / "to");
  const MoveResult r = file.Move(U(dir / "to"), Replace::Yes);
  EXPECT_EQ(r.outcome, MoveResult::Outcome::Moved);
  EXPECT_EQ(testing::ReadFile(dir / "to" / "a.mp3"), "audio");
}

TEST_F(FileControl, MoveIntoItsOwnFolderIsNoMove) {
  Point("a.mp3", "audio");
  // Source and target are the same file here. It must not be reported as TargetExists, although
  // replacing was not allowed, and the file must not be lost.
  const MoveResult r = file.Move(U(dir.path()));
  EXPECT_EQ(r.outcome, MoveResult::Outcome::Moved);
  EXPECT_EQ(r.destination, U(dir / "a.mp3"));
  EXPECT_EQ(testing::ReadFile(dir / "a.mp3"), "audio");
}

TEST_F(FileControl, MoveOntoAFolderOfThatNameFailsWithoutAsking) {
  Point("a.mp3", "audio");
  std::filesystem::create_directories(dir / "to" / "a.mp3");
  for (Replace replace : {Replace::No, Replace::Yes}) {
    const MoveResult r = file.Move(U(dir / "to"), replace);
    EXPECT_EQ(r.outcome, MoveResult::Outcome::Failed);
    // Comparing with std::errc tests for equivalence, so a system-category code for the same
    // condition matches too.
    EXPECT_EQ(r.error, std::errc::is_a_directory);
  }
  EXPECT_EQ(testing::ReadFile(dir / "a.mp3"), "audio");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "to" / "a.mp3"));
}

TEST_F(FileControl, MoveAcrossFileSystems) {
  testing::OtherFileSystemDir other(dir.path());
  // Without a second file system there is nothing to test, so the case is skipped instead of
  // failing.
  if (other.path().empty()) GTEST_SKIP() << "/dev/shm is missing or on the same file system as " << dir.path();
  const auto from = Point("a.mp3", "audio");

  // A plain rename cannot cross file systems, so the content has to be written anew and the source
  // removed.
  const MoveResult moved = file.Move(U(other.path()));
  EXPECT_EQ(moved.outcome, MoveResult::Outcome::Moved);
  EXPECT_EQ(testing::ReadFile(other.path() / "a.mp3"), "audio");
  EXPECT_FALSE(std::filesystem::exists(from));
}

}  // namespace
}  // namespace quillmar
