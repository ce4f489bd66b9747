/*
 * Checks the convert command against the window model's own conversion, byte for byte, and checks
 * that a refused file keeps its bytes. WindowConversion drives the model with scripted prompts on
 * the same bytes the command got, so the expected file is computed, not stored. The refusal tests
 * compare the exact messages and then read the files back.
 */
#include <set>

#include "cli_fixture.h"
#include "platform/utf8.h"
#include "state/state_folder.h"
#include "support/model_fixture.h"

namespace quillmar::testing {
namespace {

class ConvertTest : public CliTest {};

/// The file the window's "ID3→RIFF" makes of a track of `bytes`.
std::string WindowConversion(const std::string& bytes, bool namedGenre) {
  ModelFixture f;
  app::MainWindowModel& m = f.Model();
  m.Startup({});
  m.List1.AddItem(f.AddFile("t.mp3", bytes));
  const platform::Message noGenre{U"そんなジャンル無いぞ。", platform::Buttons::Ok, platform::Icon::None, U""};
  // A genre without a name brings up the same box twice: once around selecting the track and again
  // with the conversion, so it is queued on both sides of SetListIndex.
  if (!namedGenre) f.prompts().ExpectMsgBox(noGenre);
  m.List1.SetListIndex(0);
  f.prompts().ExpectMsgBoxContaining(U"RIFF書き込み終了ナリ。");
  if (!namedGenre) f.prompts().ExpectMsgBox(noGenre);
  m.ConvertToRiff();
  EXPECT_TRUE(f.prompts().Finished());
  return ReadFile(f.work() / "t.mp3");
}

TEST_F(ConvertTest, MakesTheFileTheWindowMakes) {
  // Odd audio length (a pad byte), kanji, a genre the files name and one they do not.
  for (const std::string& block : {Block(Cp932("青い空"), "Artist", Cp932("アルバム"), "1999", "  c", 13),
                                   Block("T", "", "", "", "", 200, '\0')}) {
    // The last byte of the block is the genre: 13 has a name in the genre files and 200 has none,
    // which decides the boxes WindowConversion must expect.
    const bool named = block.back() == 13;
    for (std::size_t body : {kBody, kBody + 1}) {
      const std::string bytes = Mp3(body, block);
      // Written anew on each pass, because the pass before left a RIFF file under this name and
      // convert refuses those.
      WriteFile(work() / "t.mp3", bytes);
      const CliRun r = Run({"convert", "t.mp3"});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out + r.err, "");
      const std::string made = Disk("t.mp3");
      EXPECT_EQ(made.substr(0, 4), "RIFF");
      EXPECT_EQ(made, WindowConversion(bytes, named));
      // Nothing is left behind but the state folder's lock, naming no file.
      std::set<std::string> left;
      for (const auto& e : std::filesystem::directory_iterator(program())) left.insert(e.path().filename().string());
      EXPECT_EQ(left, (std::set<std::string>{"genrenum.txt", "genrestr.txt", "quillmar.lock"}));
      EXPECT_EQ(ReadFile(program() / "quillmar.lock"), "");
    }
  }
}

TEST_F(ConvertTest, RefusesWhatTheWindowRefusesAndChangesNothing) {
  // Four letters in front are enough to count as RIFF; no valid chunk follows them.
  WriteFile(work() / "r.mp3", "RIFF" + Mp3(kBody, Block("R")));
  WriteFile(work() / "bare.mp3", Mp3(kBody, ""));
  // 100 bytes cannot even hold a 128-byte tag block, while the 300 bytes of bare.mp3 can, so the
  // two get different messages.
  WriteFile(work() / "short.mp3", std::string(100, 'x'));
  Track("ro.mp3", Block("RO"));
  std::filesystem::permissions(work() / "ro.mp3", std::filesystem::perms::owner_read);
  const CliRun r = Run({"convert", "r.mp3", "bare.mp3", "short.mp3", "ro.mp3"});
  EXPECT_EQ(r.status, 1);
  // Two of the messages give the full path and two the name as typed, so this prefix goes into the
  // middle pair.
  const std::string at = work().string() + "/";
  EXPECT_EQ(r.err,
            "quillmar-cli: r.mp3: it is a RIFF MP3 already; the file was not changed.\n"
            "quillmar-cli: Cannot convert " +
                at +
                "bare.mp3: it does not end in a TAG block. The file was not changed.\n"
                "quillmar-cli: Cannot convert " +
                at +
                "short.mp3: it is 128 bytes long or shorter. The file was not changed.\n"
                "quillmar-cli: ro.mp3: it is read-only (--yes makes it writable); the file was not changed.\n");
  EXPECT_EQ(Disk("r.mp3"), "RIFF" + Mp3(kBody, Block("R")));
  EXPECT_EQ(Disk("bare.mp3"), Mp3(kBody, ""));
  EXPECT_EQ(Disk("short.mp3"), std::string(100, 'x'));
  EXPECT_EQ(Disk("ro.mp3"), Mp3(kBody, Block("RO")));
}

TEST_F(ConvertTest, WaitsForNoOtherQuillmarHoldingTheStateFolder) {
  Track("t.mp3", Block("T"));
  // Holds the folder until the test ends. Both holders live in one process, so the lock has to
  // conflict there too; a lock owned by the process as a whole would let Run through.
  const state::StateFolder window(program());
  ASSERT_TRUE(window.held());
  const CliRun r = Run({"convert", "t.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillmar-cli: Cannot convert " + Path("t.mp3") +
                       ": another Quillmar that is running holds the folder " + program().string() +
                       ". The file was not changed.\n");
  EXPECT_EQ(Disk("t.mp3"), Mp3(kBody, Block("T")));
}

}  // namespace
}  // namespace quillmar::testing
