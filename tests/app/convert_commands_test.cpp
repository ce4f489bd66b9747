/*
 * Runs the two menu commands ConvertToRiff and ConvertToId3 on real files in a temporary work
 * folder. Each test selects a track, queues the message boxes it expects together with their
 * answers, calls the command, and then compares the file's bytes and the model's state. An
 * expected message has to be queued before the call that raises it. The tests cover the way there
 * and back, the refusals, and the reload that shows the converted track in the boxes.
 */
#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "riff_reader.h"
#include "state/state_folder.h"
#include "support/id3v2_fixture.h"

namespace quillmar::testing {
namespace {

using namespace std::string_literals;
using platform::Answer;
using platform::Buttons;
using platform::Icon;

// The message after a finished conversion, with text, buttons, icon and title. Tests that only
// care that it came match a part of the text instead.
const platform::Message kDone{
    U"RIFF書き込み終了ナリ。\r\nID3TAGもちゃんと読みやすいように入れてね～。\r\n"
    U"以降RIFFに手出しできません。（仕様。次直しとくわ）",
    Buttons::Ok, Icon::None, U"リロードします！！"};

class ConvertCommandsTest : public ConversionFixture {};

TEST_F(ConvertCommandsTest, ConvertToRiffOnARiffFileSaysSoAndTouchesNothing) {
  // Only the first four bytes make this a RIFF file; no valid chunks follow. The refusal therefore
  // rests on the signature alone.
  const std::string riff = "RIFF" + Mp3(900, Block("Already"));
  const auto track = Select("a.mp3", riff);
  prompts().ExpectMsgBox(Critical(U"既にRIFFじゃん。"));
  m().ConvertToRiff();
  EXPECT_FALSE(m().State.ConversionPending);
  EXPECT_EQ(m().State.Signature, "RIFF");
  EXPECT_EQ(ReadFile(track), riff);
}

TEST_F(ConvertCommandsTest, ConvertToId3ReportsOnlyAnMpegFrameStart) {
  Select("mpeg.mp3", Mp3(900, Block("Frame")));  // starts FF FB
  // Set after Select, to a value no file here starts with, so the check below shows which
  // characters the command replaces.
  m().State.Signature = "ABCD";
  prompts().ExpectMsgBox(Critical(U"既にID3じゃん。"));
  m().ConvertToId3();
  // Two bytes are taken from the file and the last two characters stay. The literal is split
  // because C and D are hex digits and would otherwise be read as part of the escape before them.
  EXPECT_EQ(m().State.Signature,
            "\xFF\xFB"
            "CD"s);

  // Anything else that is no RIFF MP3 is named in a message and left alone.
  const std::string other = "ID3x" + Mp3(900, Block("Other"));
  const auto track = Select("other.mp3", other);
  m().State.Signature = "ABCD";
  prompts().ExpectMsgBox(
      Critical(U"Cannot convert " + U(track) + U": it is not a RIFF MP3.\r\nThe file was not changed."));
  m().ConvertToId3();
  // Again only two characters are replaced: "ID" from the file, followed by the "CD" that was
  // there before.
  EXPECT_EQ(m().State.Signature, "IDCD");
  EXPECT_EQ(ReadFile(track), other);
}

TEST_F(ConvertCommandsTest, RiffToId3GivesBackTheOriginalByteForByte) {
  // With and without an ID3v2 tag in front, odd and even lengths.
  const std::string v2 = MakeId3v2({3, U"Title", U"Artist", U"", U"", U"", U"", true});
  // Gives each round a file name of its own, t0.mp3 to t3.mp3, so that no round writes over the
  // track of an earlier one.
  int n = 0;
  for (const std::string& front : {std::string(), v2}) {
    for (std::size_t body : {1000u, 1001u}) {
      const std::string original = front + Mp3(body, Block("Old", "Art", "", "1999", "Cmt", 13));
      const auto track = Select("t" + std::to_string(n++) + ".mp3", original);
      prompts().ExpectMsgBoxContaining(U"RIFF書き込み終了ナリ。");
      m().ConvertToRiff();
      // Without this check a conversion that did nothing would pass, since the file would equal
      // the original anyway.
      ASSERT_EQ(ReadFile(track).substr(0, 4), "RIFF");
      m().ConvertToId3();
      EXPECT_EQ(ReadFile(track), original) << n;
      // The box shows the title of the block at the end, also in the rounds where the tag in front
      // says "Title".
      EXPECT_EQ(m().Text2.Text(), U"Old");
      EXPECT_TRUE(prompts().Finished());
    }
  }
}

TEST_F(ConvertCommandsTest, RiffToId3OfAReadOnlyTrackAsksFirst) {
  const std::string original = Mp3(1000, Block("Old"));
  const auto track = Select("r.mp3", original);
  prompts().ExpectMsgBoxContaining(U"RIFF書き込み終了ナリ。");
  m().ConvertToRiff();
  const std::string riff = ReadFile(track);
  // Replaces the whole mode with 0440, so that nobody has a write bit left. This has to come after
  // the first conversion, which needs no question.
  std::filesystem::permissions(track, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  m().List1.SetListIndex(0);
  const platform::Message ask{U"Change attribute?", Buttons::YesNo, platform::Icon::Critical, U"Read Only!!"};
  prompts().ExpectMsgBox(ask, Answer::No);
  m().ConvertToId3();
  EXPECT_EQ(ReadFile(track), riff);
  // The same question comes again, so the earlier No was not remembered.
  prompts().ExpectMsgBox(ask, Answer::Yes);
  m().ConvertToId3();
  EXPECT_EQ(ReadFile(track), original);
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(ConvertCommandsTest, RiffToId3WithoutIid3BuildsTheBlockFromInfo) {
  // Builds one chunk: id, length as four bytes with the lowest first, data, and a zero byte if the
  // length is odd. The length leaves that pad byte out. For ICMT the data is 40 + 1 = 41 bytes, so
  // the length says 41 and the chunk takes 8 + 41 + 1 = 50 bytes.
  auto C = [](std::string_view id, std::string_view data) {
    std::string c(id);
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<char>((data.size() >> (8 * i)) & 0xFF));
    c += data;
    if (data.size() % 2) c.push_back('\0');
    return c;
  };
  const std::string audio = "\xFF\xFB\x90\x00" + std::string(995, 'a');
  const std::string body =
      C("data", audio) + C("LIST", "INFO"s + C("IART", "Art\0"s) + C("INAM", "\x92\xA9\0"s) + C("IGNR", "Rock\0"s) +
                                       C("ICMT", std::string(40, 'c') + '\0'));
  std::string riff = "RIFF";
  // The RIFF length counts the four bytes of "RMP3" and the body, but not the eight bytes in front
  // of them.
  for (int i = 0; i < 4; ++i) riff.push_back(static_cast<char>(((body.size() + 4) >> (8 * i)) & 0xFF));
  riff += "RMP3" + body;
  // Answering No here does not keep the conversion from putting a block at the end of the file.
  prompts().ExpectMsgBox({U"Add TAG?", Buttons::YesNo, platform::Icon::Critical, U"?"}, Answer::No);
  const auto track = Select("f.mp3", riff);
  m().ConvertToId3();
  // The texts lose their closing zero byte, the comment is cut from 40 to 30 bytes, and "Rock"
  // becomes genre number 17. Album and year have no chunk and stay empty.
  EXPECT_EQ(ReadFile(track), audio + Block("\x92\xA9", "Art", "", "", std::string(30, 'c'), 17));
}

TEST_F(ConvertCommandsTest, WithNoEntrySelectedBothDoNothing) {
  const auto track = Select("a.mp3", Mp3(900, Block("Kept")));
  m().List1.SetListIndex(-1);
  // Still "ABCD" afterwards, so neither command gets as far as taking a signature from the file.
  m().State.Signature = "ABCD";
  m().ConvertToRiff();
  m().ConvertToId3();
  EXPECT_EQ(m().State.Signature, "ABCD");
  EXPECT_FALSE(m().State.ConversionPending);
  EXPECT_EQ(ReadFile(track), Mp3(900, Block("Kept")));
}

TEST_F(ConvertCommandsTest, UnreadableFileIsNamedInAMessage) {
  const auto track = Select("a.mp3", Mp3(900, Block("Gone")));
  // Removed after the selection, so the commands meet the missing file only when they open it
  // themselves.
  std::filesystem::remove(track);
  const std::u32string text =
      U"Cannot read " + U(track) + U" (No such file or directory).\r\nThe file was not changed.";
  prompts().ExpectMsgBox(Critical(text));
  m().ConvertToRiff();
  prompts().ExpectMsgBox(Critical(text));
  m().ConvertToId3();
  EXPECT_FALSE(m().State.ConversionPending);
  EXPECT_FALSE(std::filesystem::exists(track));
}

TEST_F(ConvertCommandsTest, MenuCommandConvertsAndTheReloadedTrackStillShowsItsTag) {
  const std::string original = Mp3(1000 - 128, Block("Old"));
  const auto track = Select("a.mp3", original);
  const std::u32string title =
      U"0123456789"
      U"0123456789"
      U"0123456789"
      U"0123456789";  // 40 bytes
  m().Text2.SetText(title);
  m().Text3.SetText(U"アーティスト");
  m().Combo1.SetText(U"My Own Genre");
  prompts().ExpectMsgBox(kDone);
  m().ConvertToRiff();

  EXPECT_FALSE(m().State.ConversionPending);
  const std::string out = ReadFile(track);
  const RiffRead r = ReadRiff(out);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.subChunks.size(), 18u);
  EXPECT_EQ(r.subChunks[0].data, "0123456789012345678901234567890123456789\0"s);
  // Six characters of two bytes each in code page 932, then the closing zero byte.
  EXPECT_EQ(r.subChunks[1].data, "\x83\x41\x81\x5B\x83\x65\x83\x42\x83\x58\x83\x67\0"s);
  EXPECT_EQ(r.subChunks[4].data, "My Own Genre\0"s);
  // Only the ID3v1 block is cut to 30 bytes.
  EXPECT_EQ(out.substr(out.size() - 125, 30), "012345678901234567890123456789");
  // The length of the data chunk: 1000 - 128 = 872, which is 0x368, lowest byte first.
  EXPECT_EQ(out.substr(0, 20).substr(16), "\x68\x03\0\0"s);
  // Read again: the block is still the file's last 128 bytes.
  EXPECT_EQ(m().Label14.Caption(), U"これはRIFFだね。");
  // The box shows the whole title of INAM, the block's copy being cut.
  EXPECT_EQ(m().Text2.Text(), title);
  EXPECT_EQ(m().Label7.Caption(), U"over!!");
  EXPECT_EQ(m().Text3.Text(), U"アーティスト");
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(ConvertCommandsTest, OverLongTitleAcceptedForConversionOnEnter) {
  const auto track = Select("a.mp3", Mp3(1001 - 128, Block("Old")));
  // One byte more than the 30 a title may have, which is what brings up the question.
  m().Text2.SetText(std::u32string(31, U'x'));
  prompts().ExpectMsgBox({U"30BYTEまでだよ!\r\nRIFF MP3にする？", Buttons::YesNo, Icon::None, U"おおっと"},
                         Answer::Yes);
  prompts().ExpectMsgBox(kDone);
  m().KeyDown("Text2", app::keys::Enter, 0);
  const std::string out = ReadFile(track);
  ASSERT_EQ(ReadRiff(out).error, "");
  EXPECT_EQ(ReadRiff(out).subChunks[0].data, std::string(31, 'x') + '\0');
  // The audio has 1001 - 128 = 873 bytes, an odd number, so a pad byte stands at offset 893 and
  // LIST follows at 894.
  EXPECT_EQ(out.substr(20 + 873, 5), "\0LIST"s);
  EXPECT_EQ(track.filename(), "a.mp3");
  EXPECT_TRUE(std::filesystem::exists(track));
}

// A second window on the same state folder edits tags but never converts:
// the first one holds the folder until it ends.
TEST_F(ConvertCommandsTest, RefusedConversionLeavesFileAndModeClear) {
  const std::string original = Mp3(900, Block("Old"));
  // The fixture's own window has to go first, since it was started and would hold the folder. The
  // new one is not started until the lock below is taken, so its Startup finds the folder held.
  Recreate();
  state::StateFolder first(program());
  ASSERT_TRUE(first.held());
  m().Startup({});
  const auto track = Select("a.mp3", original);
  prompts().ExpectMsgBox(Critical(U"Cannot convert " + U(track) +
                                  U": another Quillmar that is running holds the folder " + U(program()) +
                                  U".\r\nThe file was not changed."));
  m().ConvertToRiff();
  EXPECT_FALSE(m().State.ConversionPending);
  EXPECT_EQ(ReadFile(track), original);
  // Nothing was left beside the track either.
  EXPECT_EQ(Names(work()), std::vector<std::string>{"a.mp3"});
}

}  // namespace
}  // namespace quillmar::testing
