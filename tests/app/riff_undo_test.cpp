#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "state/undo_history.h"

namespace quillmar::testing {
namespace {

using namespace std::string_literals;

class RiffUndoTest : public ConversionFixture {
 protected:
  void ConvertToRiff() {
    prompts().ExpectMsgBoxContaining(U"RIFF書き込み終了ナリ。");
    m().ConvertToRiff();
  }
  /// The window closed and started again on the same folders and history.
  void Restart() {
    Recreate();
    m().Startup({});
  }
  std::filesystem::path historyFile() const { return userState() / "undo-history"; }
  /// Undo Enter's caption names `name` and the day of an earlier session.
  void ExpectEarlierStepOn(const std::u32string& name) {
    const std::u32string caption = m().UndoEnterItem.Caption();
    EXPECT_TRUE(caption.starts_with(U"Undo Enter: " + name + U" (")) << platform::ToUtf8(caption);
  }
};

TEST_F(RiffUndoTest, UndoEnterPutsBackEachConversionAndRiffEnterByteForByte) {
  for (std::size_t body : {1000u, 1001u}) {
    const std::string original = Mp3(body, Block("Old", "Art", "", "1999", "Cmt", 13));
    const auto track = Select("t" + std::to_string(body) + ".mp3", original);
    ConvertToRiff();
    const std::string riff = ReadFile(track);
    ASSERT_EQ(riff.substr(0, 4), "RIFF");
    EXPECT_EQ(m().UndoEnterItem.Caption(), U"Undo Enter: t" + U(std::to_string(body)) + U".mp3");

    // An Enter on the RIFF MP3 that rewrites its INFO texts, undone with them.
    m().Text2.SetText(U"夜の歌");
    m().ApplyTrack();
    ASSERT_NE(ReadFile(track), riff);
    m().UndoEnter();
    EXPECT_EQ(ReadFile(track), riff);

    // RIFF→ID3, undone: the RIFF MP3 again; then the first conversion, undone.
    m().ConvertToId3();
    ASSERT_EQ(ReadFile(track), original);
    m().UndoEnter();
    EXPECT_EQ(ReadFile(track), riff);
    m().UndoEnter();
    EXPECT_EQ(ReadFile(track), original);
    EXPECT_EQ(m().Text2.Text(), U"Old");
    EXPECT_TRUE(prompts().Finished());
  }
}

TEST_F(RiffUndoTest, RiffEnterThatRenamedGoesBackWithItsInfoTextsAndName) {
  const auto track = Select("t.mp3", Mp3(1001, Block("Old")));
  ConvertToRiff();
  const std::string riff = ReadFile(track);
  m().Check2.SetValue(1);  // 1) title.mp3
  m().Text2.SetText(U"Night");
  m().ApplyTrack();
  const auto renamed = work() / "Night.mp3";
  ASSERT_TRUE(std::filesystem::exists(renamed));
  ASSERT_FALSE(std::filesystem::exists(track));
  m().UndoEnter();
  EXPECT_FALSE(std::filesystem::exists(renamed));
  EXPECT_EQ(ReadFile(track), riff);
  EXPECT_EQ(m().List1.List(m().List1.ListIndex()), U(track));
  EXPECT_EQ(m().UndoEnterItem.Caption(), U"Undo Enter: t.mp3");  // the conversion is next
}

TEST_F(RiffUndoTest, ConversionChangedSinceIsNotUndone) {
  const auto track = Select("t.mp3", Mp3(1000, Block("Old")));
  ConvertToRiff();
  std::string changed = ReadFile(track);
  changed[30] = 'x';  // another program wrote into the audio
  WriteFile(track, changed);
  prompts().ExpectMsgBox(
      Critical(U"Cannot undo: " + U(track) + U" was changed after it was written.\r\nNothing was changed."));
  m().UndoEnter();
  EXPECT_EQ(ReadFile(track), changed);
  EXPECT_EQ(m().UndoEnterItem.Caption(), U"Undo Enter");
}

TEST_F(RiffUndoTest, ConversionsAndARiffEnterAreUndoneByteForByteAfterARestart) {
  const std::string original = Mp3(1001, Block("Old", "Art", "", "1999", "Cmt", 13));
  const auto track = Select("t.mp3", original);
  ConvertToRiff();
  const std::string riff = ReadFile(track);
  ASSERT_EQ(riff.substr(0, 4), "RIFF");
  Restart();
  ExpectEarlierStepOn(U"t.mp3");
  m().UndoEnter();
  EXPECT_EQ(ReadFile(track), original);

  // Again, then an Enter that rewrites its INFO texts, each undone after a restart.
  ConvertToRiff();
  ASSERT_EQ(ReadFile(track), riff);
  m().Text2.SetText(U"夜の歌");
  m().ApplyTrack();
  const std::string entered = ReadFile(track);
  ASSERT_NE(entered, riff);
  ASSERT_NE(entered.find(codec().Encode(U"夜の歌")), std::string::npos);
  Restart();
  m().UndoEnter();
  EXPECT_EQ(ReadFile(track), riff);

  // RIFF→ID3, undone after a restart: the RIFF MP3 again; then the conversion before it.
  m().ConvertToId3();
  ASSERT_EQ(ReadFile(track), original);
  Restart();
  m().UndoEnter();
  EXPECT_EQ(ReadFile(track), riff);
  Restart();
  m().UndoEnter();
  EXPECT_EQ(ReadFile(track), original);
  EXPECT_EQ(m().UndoEnterItem.Caption(), U"Undo Enter");
  Restart();
  EXPECT_EQ(m().UndoEnterItem.Caption(), U"Undo Enter");
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(RiffUndoTest, ARebuildWhoseDoneRecordAKillLostIsFoundByItsBytesAfterARestart) {
  const std::string original = Mp3(1000, Block("Old", "Art", "", "1999", "Cmt", 13));
  const auto track = Select("t.mp3", original);
  struct Case {
    const char* name;
    std::function<void()> step;
  };
  const Case cases[] = {
      {"ID3 to RIFF", [&] { ConvertToRiff(); }},
      {"an Enter that rewrote the INFO texts",
       [&] {
         m().Text2.SetText(U"夜の歌");
         m().ApplyTrack();
       }},
      {"RIFF to ID3", [&] { m().ConvertToId3(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = ReadFile(track);
    c.step();
    ASSERT_NE(ReadFile(track), before);
    const std::string after = ReadFile(track);
    // What a kill -9 right after the change leaves: the step begun, not marked done.
    const std::string killed = ReadFile(historyFile());
    Close();
    WriteFile(historyFile(), killed);
    {
      state::UndoHistory h(userState());
      const auto contents = h.Load();
      ASSERT_FALSE(contents.steps.empty());
      ASSERT_FALSE(contents.steps.back().done);
    }
    Restart();
    ExpectEarlierStepOn(U"t.mp3");
    m().UndoEnter();
    EXPECT_EQ(ReadFile(track), before);
    // Done once more, for the next case to start from.
    Restart();
    SelectPath(track);
    c.step();
    ASSERT_EQ(ReadFile(track), after);
  }
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(RiffUndoTest, ARenamingRiffEnterWhoseOldNameIsTakenWaitsWholeThroughARestart) {
  const auto track = Select("t.mp3", Mp3(1001, Block("Old")));
  ConvertToRiff();
  const std::string riff = ReadFile(track);
  m().Check2.SetValue(1);  // 1) title.mp3
  m().Text2.SetText(U"Night");
  m().ApplyTrack();
  const auto renamed = work() / "Night.mp3";
  const std::string entered = ReadFile(renamed);
  WriteFile(track, "someone else");
  Restart();
  prompts().ExpectMsgBox(Critical(U"Cannot undo: the old name " + U(track) +
                                  U" is taken by another file now.\r\nNothing was changed; " + U(renamed) +
                                  U" stays as it is."));
  m().UndoEnter();
  EXPECT_EQ(ReadFile(renamed), entered);
  EXPECT_EQ(ReadFile(track), "someone else");
  // Once the name is free, the step goes back whole, after another restart too.
  std::filesystem::remove(track);
  Restart();
  m().UndoEnter();
  EXPECT_FALSE(std::filesystem::exists(renamed));
  EXPECT_EQ(ReadFile(track), riff);
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(RiffUndoTest, ARiffEnterPutBackButNotMovedBackIsLeftAsAMoveAfterARestart) {
  const auto track = Select("t.mp3", Mp3(1001, Block("Old")));
  ConvertToRiff();
  const std::string riff = ReadFile(track);
  m().Check2.SetValue(1);  // 1) title.mp3
  m().Text2.SetText(U"Night");
  m().ApplyTrack();
  const auto renamed = work() / "Night.mp3";
  // The old bytes go back, then the move back fails.
  files().hook = [&](HookedFiles::Op op, const std::filesystem::path& from, const std::filesystem::path&) {
    return op == HookedFiles::Op::Move && from == renamed ? std::make_error_code(std::errc::io_error)
                                                          : std::error_code();
  };
  prompts().ExpectMsgBoxContaining(U"Cannot move " + U(renamed) + U" back to " + U(track));
  m().UndoEnter();
  EXPECT_EQ(ReadFile(renamed), riff);
  files().hook = nullptr;
  Restart();
  m().UndoEnter();
  EXPECT_FALSE(std::filesystem::exists(renamed));
  EXPECT_EQ(ReadFile(track), riff);
  ExpectEarlierStepOn(U"t.mp3");  // the conversion is next
  EXPECT_TRUE(prompts().Finished());
}

}  // namespace
}  // namespace quillmar::testing
