#include <gtest/gtest.h>

#include "app/form1/conversion.h"
#include "conversion_fixture.h"
#include "riff/journal.h"
#include "riff_reader.h"

namespace quillmar::testing {
namespace {

using HookOp = HookedFiles::Op;

const std::string kNewBlock = Block("New title", "New artist", "", "2001", "", 13, '\0');
const std::string kOriginal = Mp3(5001, Block("Old title", "Old artist"));

class RecoveryTest : public ConversionFixture {
 protected:
  /// What a conversion that runs to its end makes of kOriginal.
  std::string Finished() {
    Select("reference.mp3", kOriginal);
    SetTexts(U"Title", U"Artist");
    EXPECT_TRUE(app::ConvertSelectedTrack(m(), kNewBlock));
    return ReadFile(work() / "reference.mp3");
  }
  /// Starts the program anew, expecting `message` from the recovery.
  void Restart(const std::u32string& message) {
    Recreate();
    prompts().ExpectMsgBox(Plain(message));
    m().Startup({});
  }
  std::u32string Stopped(const std::filesystem::path& track) {
    return U"Quillmar was stopped while converting " + U(track);
  }
  std::u32string PutBack(const std::filesystem::path& track) {
    return Stopped(track) +
           U".\r\nThe file was put back as it was before the conversion and the temporary files were removed.";
  }
};

enum class Outcome { Original, Finished };
struct CrashCase {
  const char* name;
  HookOp op;
  const char* from;  // "track", or a temporary file's name
  bool cutResultShort;
  Outcome outcome;
};

class CrashTest : public RecoveryTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashTest, StartUpPutsTheTrackBack) {
  const auto& c = GetParam();
  const std::string finished = Finished();
  const auto track = Select("a.mp3", kOriginal);
  SetTexts(U"Title", U"Artist");
  const std::filesystem::path stopAt = c.from == std::string("track") ? track : program() / c.from;
  files().hook = [&](HookOp op, const std::filesystem::path& from, const std::filesystem::path&) {
    if (op == c.op && from == stopAt) {
      if (c.cutResultShort) std::filesystem::resize_file(program() / "temp2.tmp", finished.size() - 1);
      throw Crash{};
    }
    return std::error_code{};
  };
  EXPECT_THROW(app::ConvertSelectedTrack(m(), kNewBlock), Crash);
  EXPECT_EQ(prompts().busyDepth(), 0);
  files().hook = nullptr;

  if (c.outcome == Outcome::Original) {
    Restart(PutBack(track));
    EXPECT_EQ(ReadFile(track), kOriginal);
  } else {
    Restart(Stopped(track) + U".\r\nThe finished RIFF file was moved into place and the temporary files were removed.");
    EXPECT_EQ(ReadFile(track), finished);
  }
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Instants, CrashTest,
    ::testing::Values(CrashCase{"AfterTheChunksWereWritten", HookOp::Move, "track", false, Outcome::Original},
                      CrashCase{"BeforeTheJoin", HookOp::Join, "temp1.tmp", false, Outcome::Original},
                      CrashCase{"AfterTheJoin", HookOp::Move, "temp2.tmp", false, Outcome::Finished},
                      CrashCase{"DuringTheJoin", HookOp::Move, "temp2.tmp", true, Outcome::Original}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, CopyCutShortOnItsWayToAnotherFileSystemIsReplaced) {
  OtherFileSystemDir other;
  if (other.path().empty()) GTEST_SKIP() << "no second file system";
  const std::string finished = Finished();
  const auto track = other.path() / "a.mp3";
  WriteFile(track, kOriginal);
  SelectPath(track);
  SetTexts(U"Title", U"Artist");
  files().hook = [&](HookOp op, const std::filesystem::path& from, const std::filesystem::path& to) {
    if (op == HookOp::Move && from == program() / "temp2.tmp") {
      // The platform's copy under a hidden name beside the track, stopped half-way.
      WriteFile(to.parent_path() / ".a.mp3.quillmar-part", finished.substr(0, 1000));
      throw Crash{};
    }
    return std::error_code{};
  };
  EXPECT_THROW(app::ConvertSelectedTrack(m(), kNewBlock), Crash);
  files().hook = nullptr;

  Restart(Stopped(track) + U".\r\nThe finished RIFF file was moved into place and the temporary files were removed.");
  EXPECT_EQ(ReadFile(track), finished);
  EXPECT_EQ(Names(other.path()), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(RecoveryTest, JournalInThePerUserFolderIsFoundToo) {
  const auto track = Select("a.mp3", kOriginal);
  std::filesystem::permissions(program(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  files().hook = [&](HookOp op, const std::filesystem::path&, const std::filesystem::path&) -> std::error_code {
    if (op == HookOp::Join) throw Crash{};
    return {};
  };
  EXPECT_THROW(app::ConvertSelectedTrack(m(), kNewBlock), Crash);
  files().hook = nullptr;
  EXPECT_EQ(Names(userState()), (std::vector<std::string>{"quillmar-convert.journal", "temp1.tmp", "temphead.bin"}));

  Restart(PutBack(track));
  EXPECT_EQ(ReadFile(track), kOriginal);
  EXPECT_EQ(Names(userState()), std::vector<std::string>{});
}

TEST_F(RecoveryTest, ConversionStoppedWhileCleaningUpKeepsTheFinishedFile) {
  const std::string finished = Finished();
  const auto track = work() / "reference.mp3";
  // The state a stop between the last move and the removals leaves.
  riff::Journal journal{track, static_cast<std::int64_t>(kOriginal.size()), kOriginal.substr(kOriginal.size() - 128),
                        static_cast<std::int64_t>(finished.size())};
  WriteFile(program() / "quillmar-convert.journal", riff::RenderJournal(journal));
  WriteFile(program() / "temp1.tmp", finished.substr(20));
  WriteFile(program() / "temphead.bin", finished.substr(0, 20));

  Restart(Stopped(track) +
          U".\r\nThe conversion had finished: the RIFF file is in place and the temporary files were removed.");
  EXPECT_EQ(ReadFile(track), finished);
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(RecoveryTest, IncompleteJournalMeansNothingWasChangedYet) {
  const auto track = work() / "a.mp3";
  WriteFile(track, kOriginal);
  riff::Journal journal{track, static_cast<std::int64_t>(kOriginal.size()), kOriginal.substr(kOriginal.size() - 128),
                        static_cast<std::int64_t>(kOriginal.size() + 300)};
  const std::string full = riff::RenderJournal(journal);
  WriteFile(program() / "quillmar-convert.journal", full.substr(0, full.size() - 3));
  WriteFile(program() / "temphead.bin", "RIFF");

  Restart(U"A conversion was interrupted before it changed any file.\r\nIts temporary files were removed from " +
          U(program()) + U".");
  EXPECT_EQ(ReadFile(track), kOriginal);
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(RecoveryTest, TrackThatCannotBeFoundLeavesTheJournalForAnotherTry) {
  const auto track = work() / "gone.mp3";
  riff::Journal journal{track, static_cast<std::int64_t>(kOriginal.size()), kOriginal.substr(kOriginal.size() - 128),
                        static_cast<std::int64_t>(kOriginal.size() + 300)};
  WriteFile(program() / "quillmar-convert.journal", riff::RenderJournal(journal));
  WriteFile(program() / "temphead.bin", "RIFF");

  Restart(Stopped(track) + U", and the file could not be put back (No such file or directory).\r\nThe journal and "
                           U"the temporary files were left in " + U(program()) + U".");
  EXPECT_EQ(TempNames(), (std::vector<std::string>{"quillmar-convert.journal", "temphead.bin"}));
  EXPECT_FALSE(std::filesystem::exists(track));
}

TEST(JournalTest, EveryCutOfAJournalIsRejected) {
  const std::string block = Block("t", "a", "b", "1999", "c", 7, '\0');
  const riff::Journal journal{"/music/with\nnewline and 漢字.mp3", 123456, block, 123999};
  const std::string bytes = riff::RenderJournal(journal);
  ASSERT_EQ(riff::ParseJournal(bytes), journal);
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(riff::ParseJournal(bytes.substr(0, n))) << n;
  EXPECT_FALSE(riff::ParseJournal(bytes + "x"));
}

}  // namespace
}  // namespace quillmar::testing
