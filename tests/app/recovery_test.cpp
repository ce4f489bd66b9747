#include <gtest/gtest.h>
#include <unistd.h>

#include "app/main_window/conversion.h"
#include "conversion_fixture.h"
#include "riff/journal.h"
#include "riff_reader.h"
#include "state/state_folder.h"

namespace quillmar::testing {
namespace {

const std::string kNewBlock = Block("New title", "New artist", "", "2001", "", 13, '\0');
const std::string kOriginal = Mp3(5001, Block("Old title", "Old artist"));

/// Start-up after an earlier build's conversion stopped somewhere: its
/// journal and fixed temporary names, built by hand from the bytes that
/// build wrote (the finished file's bytes are the same today).
class RecoveryTest : public ConversionFixture {
 protected:
  /// What a conversion that runs to its end makes of kOriginal.
  std::string Finished() {
    Select("reference.mp3", kOriginal);
    SetTexts(U"Title", U"Artist");
    EXPECT_TRUE(app::ConvertSelectedTrack(m(), kNewBlock));
    return ReadFile(work() / "reference.mp3");
  }
  /// The track after the old build wrote its LIST chunk: the finished file without its header.
  static std::string Listed(const std::string& finished) { return finished.substr(20); }
  void WriteJournal(const std::filesystem::path& folder, const std::filesystem::path& track,
                    const std::string& finished) {
    const riff::Journal journal{track, static_cast<std::int64_t>(kOriginal.size()),
                                kOriginal.substr(kOriginal.size() - 128), static_cast<std::int64_t>(finished.size())};
    WriteFile(folder / "quillmar-convert.journal", riff::RenderJournal(journal));
  }
  /// Starts the program anew, expecting `message` from the recovery.
  void Restart(const std::u32string& message) {
    Recreate();
    prompts().ExpectMsgBox(Plain(message));
    m().Startup({});
    EXPECT_TRUE(prompts().Finished());
  }
  std::u32string Stopped(const std::filesystem::path& track) {
    return U"Quillmar was stopped while converting " + U(track);
  }
  std::u32string PutBack(const std::filesystem::path& track) {
    return Stopped(track) +
           U".\r\nThe file was put back as it was before the conversion and the temporary files were removed.";
  }
  std::u32string NotRecognised(const std::filesystem::path& folder, const std::filesystem::path& track) {
    return U"An interrupted conversion left the journal " + U(folder / "quillmar-convert.journal") + U" for " +
           U(track) +
           U", which is not recognisably the file it describes.\r\nNothing was changed; the journal and "
           U"the temporary files were left in " +
           U(folder) + U".";
  }
};

enum class Outcome { Original, Finished };
struct LegacyCase {
  const char* name;
  const char* track;  // what the track's path holds: "original", "listed", "finished", "" for nothing
  const char* temp1;
  const char* temp2;  // "finished", "short" (cut one byte short) or ""
  Outcome outcome;
};

class LegacyStates : public RecoveryTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyStates, StartUpFinishesOrPutsBackWhatItRecognises) {
  const auto& c = GetParam();
  const std::string finished = Finished();
  const auto track = work() / "a.mp3";
  auto bytes = [&](std::string_view what) {
    if (what == "original") return kOriginal;
    if (what == "listed") return Listed(finished);
    if (what == "finished") return finished;
    return finished.substr(0, finished.size() - 1);
  };
  WriteJournal(program(), track, finished);
  WriteFile(program() / "temphead.bin", finished.substr(0, 20));
  if (*c.track) WriteFile(track, bytes(c.track));
  if (*c.temp1) WriteFile(program() / "temp1.tmp", bytes(c.temp1));
  if (*c.temp2) WriteFile(program() / "temp2.tmp", bytes(c.temp2));

  std::u32string told = PutBack(track);
  if (c.outcome == Outcome::Finished)
    told = std::string(c.track) == "finished"
               ? Stopped(track) +
                     U".\r\nThe conversion had finished: the RIFF file is in place and the temporary "
                     U"files were removed."
               : Stopped(track) +
                     U".\r\nThe finished RIFF file was moved into place and the temporary files were "
                     U"removed.";
  Restart(told);
  EXPECT_EQ(ReadFile(track), c.outcome == Outcome::Original ? kOriginal : finished);
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
  EXPECT_EQ(Names(work()), (std::vector<std::string>{"a.mp3", "reference.mp3"}));
}

INSTANTIATE_TEST_SUITE_P(Instants, LegacyStates,
                         ::testing::Values(LegacyCase{"BeforeTheChunks", "original", "", "", Outcome::Original},
                                           LegacyCase{"AfterTheChunksWereWritten", "listed", "", "", Outcome::Original},
                                           LegacyCase{"BeforeTheJoin", "", "listed", "", Outcome::Original},
                                           LegacyCase{"DuringTheJoin", "", "listed", "short", Outcome::Original},
                                           LegacyCase{"AfterTheJoin", "", "listed", "finished", Outcome::Finished},
                                           LegacyCase{"WhileCleaningUp", "finished", "listed", "", Outcome::Finished}),
                         [](const auto& info) { return std::string(info.param.name); });

// Run from a folder holding an unrelated file of the same name: a journal
// naming a relative path is never acted on.
TEST_F(RecoveryTest, RelativePathInTheJournalChangesNothing) {
  const std::string finished = Finished();
  TempDir elsewhere;
  const std::string unrelated = Listed(finished);  // even one that looks like the track
  WriteFile(elsewhere / "song.mp3", unrelated);
  WriteJournal(program(), "song.mp3", finished);
  WriteFile(program() / "temp1.tmp", Listed(finished));
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.path());
  Restart(NotRecognised(program(), "song.mp3"));
  std::filesystem::current_path(here);
  EXPECT_EQ(ReadFile(elsewhere / "song.mp3"), unrelated);
  EXPECT_EQ(ReadFile(program() / "temp1.tmp"), Listed(finished));
  EXPECT_EQ(TempNames(), (std::vector<std::string>{"quillmar-convert.journal", "temp1.tmp"}));
}

// A stale or planted journal naming some other file: the file is neither cut
// nor written, whatever its length.
TEST_F(RecoveryTest, JournalNamingAnotherFileChangesNothing) {
  const std::string finished = Finished();
  const auto victim = work() / "victim.txt";
  for (std::size_t length : {kOriginal.size(), finished.size(), finished.size() - 20, std::size_t{8893}}) {
    const std::string bytes(length, 'v');
    WriteFile(victim, bytes);
    WriteJournal(program(), victim, finished);
    Restart(NotRecognised(program(), victim));
    EXPECT_EQ(ReadFile(victim), bytes) << length;
    EXPECT_EQ(TempNames(), std::vector<std::string>{"quillmar-convert.journal"});
  }
}

// Crash, then the track renamed by the user: one message at each start, and
// conversions go on as before.
TEST_F(RecoveryTest, TrackRenamedAfterACrashDoesNotBlockLaterConversions) {
  const std::string finished = Finished();
  WriteJournal(program(), work() / "a.mp3", finished);
  WriteFile(program() / "temphead.bin", finished.substr(0, 20));
  WriteFile(work() / "b.mp3", Listed(finished));
  Restart(NotRecognised(program(), work() / "a.mp3"));
  EXPECT_EQ(ReadFile(work() / "b.mp3"), Listed(finished));

  const auto other = Select("c.mp3", kOriginal);
  SetTexts(U"Title", U"Artist");
  EXPECT_TRUE(app::ConvertSelectedTrack(m(), kNewBlock));
  EXPECT_EQ(ReadFile(other), finished);
  Restart(NotRecognised(program(), work() / "a.mp3"));
  EXPECT_EQ(TempNames(), (std::vector<std::string>{"quillmar-convert.journal", "temphead.bin"}));
}

TEST_F(RecoveryTest, CopyCutShortOnItsWayToAnotherFileSystemIsReplaced) {
  OtherFileSystemDir other;
  if (other.path().empty()) GTEST_SKIP() << "no second file system";
  const std::string finished = Finished();
  const auto track = other.path() / "a.mp3";
  WriteJournal(program(), track, finished);
  WriteFile(program() / "temp1.tmp", Listed(finished));
  WriteFile(program() / "temp2.tmp", finished);
  // The old build's copy under a hidden name beside the track, stopped half-way.
  WriteFile(other.path() / ".a.mp3.quillmar-part", finished.substr(0, 1000));

  Restart(Stopped(track) + U".\r\nThe finished RIFF file was moved into place and the temporary files were removed.");
  EXPECT_EQ(ReadFile(track), finished);
  EXPECT_EQ(Names(other.path()), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(RecoveryTest, JournalInThePerUserFolderIsFoundToo) {
  const std::string finished = Finished();
  const auto track = work() / "a.mp3";
  std::filesystem::create_directories(userState());
  WriteJournal(userState(), track, finished);
  WriteFile(userState() / "temp1.tmp", Listed(finished));
  Restart(PutBack(track));
  EXPECT_EQ(ReadFile(track), kOriginal);
  // The journal and its file are gone; the undo history holds the reference conversion.
  EXPECT_EQ(Names(userState()), (std::vector<std::string>{"undo-history", "undo-history.lock"}));
}

TEST_F(RecoveryTest, IncompleteOrMissingTrackJournalIsLeftWithOneMessage) {
  const std::string finished = Finished();
  WriteJournal(program(), work() / "gone.mp3", finished);
  WriteFile(program() / "temphead.bin", "RIFF");
  Restart(NotRecognised(program(), work() / "gone.mp3"));
  EXPECT_EQ(TempNames(), (std::vector<std::string>{"quillmar-convert.journal", "temphead.bin"}));
  EXPECT_FALSE(std::filesystem::exists(work() / "gone.mp3"));

  const std::string full = ReadFile(program() / "quillmar-convert.journal");
  WriteFile(program() / "quillmar-convert.journal", full.substr(0, full.size() - 3));
  Restart(U"An interrupted conversion left an incomplete journal " + U(program() / "quillmar-convert.journal") +
          U".\r\nNothing was changed; the journal and the temporary files were left in " + U(program()) + U".");
  EXPECT_EQ(TempNames(), (std::vector<std::string>{"quillmar-convert.journal", "temphead.bin"}));
}

// What a kill between the new file's name and the rename leaves: start-up
// removes that file, only a regular one of its own name pattern, never
// through a link, and says nothing.
TEST_F(RecoveryTest, NewFileLeftByAKilledConversionIsRemovedAtStartUp) {
  const auto victim = work() / "victim.mp3";
  WriteFile(victim, "keep me");
  struct Case {
    std::filesystem::path recorded;
    bool regular;
    bool removed;
  };
  const Case cases[] = {{work() / ".quillmar-new-abcd1234", true, true},
                        {work() / ".quillmar-new-link0001", false, false},
                        {victim, true, false},
                        {"relative/.quillmar-new-abcd1234", true, false}};
  const auto here = std::filesystem::current_path();
  for (const auto& c : cases) {
    // A relative name would be taken from the working folder: it is not trusted.
    const auto onDisk = c.recorded.is_absolute() ? c.recorded : work() / c.recorded;
    std::filesystem::create_directories(onDisk.parent_path());
    if (onDisk != victim) {
      if (c.regular) WriteFile(onDisk, "half a RIFF file");
      else std::filesystem::create_symlink(victim, onDisk);
    }
    WriteFile(program() / "quillmar.lock", c.recorded.string());
    Recreate();
    std::filesystem::current_path(work());
    m().Startup({});
    std::filesystem::current_path(here);
    EXPECT_TRUE(prompts().Finished());
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(onDisk)), !c.removed) << c.recorded;
    EXPECT_EQ(ReadFile(program() / "quillmar.lock"), "");
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(TempNames(), std::vector<std::string>{}) << c.recorded;
    std::error_code ec;
    if (onDisk != victim) std::filesystem::remove(onDisk, ec);
  }
}

// Start-up of a second window while the first holds the folder: nothing is
// removed or put back on its behalf.
TEST_F(RecoveryTest, SecondWindowLeavesTheFirstOnesFilesAlone) {
  const std::string finished = Finished();
  const auto hidden = work() / ".quillmar-new-abcd1234";
  WriteFile(hidden, "the first window's new file");
  WriteFile(program() / "quillmar.lock", hidden.string());
  WriteJournal(program(), work() / "a.mp3", finished);
  WriteFile(work() / "a.mp3", Listed(finished));
  app::MainWindowModel second({prompts(), files(), codec()}, program(), U(work()));
  second.Startup({});
  EXPECT_TRUE(prompts().Finished());
  EXPECT_EQ(ReadFile(hidden), "the first window's new file");
  EXPECT_EQ(ReadFile(work() / "a.mp3"), Listed(finished));
  EXPECT_EQ(ReadFile(program() / "quillmar.lock"), hidden.string());
  EXPECT_EQ(TempNames(), std::vector<std::string>{"quillmar-convert.journal"});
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
