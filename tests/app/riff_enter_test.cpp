/*
 * Drives the main window model through Enter (`ApplyTrack`) on MP3 audio wrapped in a RIFF file
 * and checks the bytes left on disk. A test takes its track from `Converted` or builds the RIFF
 * bytes by hand, types into the text boxes, applies, and reads the result back with `Walk`. The
 * tag is held twice, as INFO texts in the LIST chunk and as a 128-byte ID3v1 block, and the checks
 * compare both copies. An expected message box has to be queued before the call that shows it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "conversion_fixture.h"
#include "riff/chunk_walk.h"
#include "riff/riff_header.h"

namespace quillmar::testing {
namespace {

using namespace std::string_literals;

const platform::Message kConverted{
    U"RIFF書き込み終了ナリ。\r\nID3TAGもちゃんと読みやすいように入れてね～。\r\n"
    U"以降RIFFに手出しできません。（仕様。次直しとくわ）",
    platform::Buttons::Ok, platform::Icon::None, U"リロードします！！"};

std::uint64_t Inode(const std::filesystem::path& p) {
  // Zeroed first, so a failed stat yields inode 0 instead of garbage.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_ino;
}

// A refusal is reported with its reason, but ADD_FAILURE does not stop the test: the `std::get`
// below then throws, so no caller goes on with an empty walk.
riff::RiffMp3 Walk(const std::string& bytes) {
  auto walked = riff::WalkRiffMp3(bytes);
  if (auto* r = std::get_if<riff::WalkRefusal>(&walked)) ADD_FAILURE() << r->why;
  return std::get<riff::RiffMp3>(walked);
}

class RiffEnterTest : public ConversionFixture {
 protected:
  /// A track converted from the menu with the title 朝の歌, loaded again.
  std::filesystem::path Converted(std::size_t body) {
    // The title bytes are 朝の歌 in code page 932, two bytes a character. Genre 13 is "Pop" in the
    // ID3v1 list.
    const auto track = Select("b.mp3", Mp3(body, Block("\x92\xA9\x82\xCC\x89\xCC", "Art", "Alb", "1999", "Cmt", 13)));
    prompts().ExpectMsgBox(kConverted);
    m().ConvertToRiff();
    EXPECT_EQ(ReadFile(track).substr(0, 4), "RIFF");
    return track;
  }
};

TEST_F(RiffEnterTest, EnterKeepsTheInfoTextsInStepWithTheBlock) {
  // An even and an odd audio length: 1001 bytes need a pad byte after the data chunk, which shifts
  // what follows.
  for (std::size_t body : {1000u, 1001u}) {
    const auto track = Converted(body);
    const std::string before = ReadFile(track);
    m().Text2.SetText(U"夜の歌ですよ");
    m().Text3.SetText(U"B");
    m().ApplyTrack();
    const std::string out = ReadFile(track);
    const riff::RiffMp3 r = Walk(out);
    const auto texts = riff::InfoTextBytes(r);
    EXPECT_EQ(texts[0], "\x96\xE9\x82\xCC\x89\xCC\x82\xC5\x82\xB7\x82\xE6"s);
    EXPECT_EQ(texts[1], "B");
    EXPECT_EQ(texts[2], "Alb");
    EXPECT_EQ(texts[3], "Cmt");
    // INFO holds the genre by name, while the block below holds its number, 13.
    EXPECT_EQ(texts[4], "Pop");
    EXPECT_EQ(texts[5], "1999");
    EXPECT_EQ(r.Iid3Block(), Block("\x96\xE9\x82\xCC\x89\xCC\x82\xC5\x82\xB7\x82\xE6", "B", "Alb", "1999", "Cmt", 13));
    // The block ends the file, so a reader that looks for ID3v1 in the last 128 bytes still finds
    // it.
    EXPECT_EQ(out.substr(out.size() - 128), r.Iid3Block());
    // The audio and every sub-chunk but the two texts as the conversion wrote them.
    EXPECT_EQ(out.substr(0, 20 + body + body % 2).substr(8), before.substr(8, 12 + body + body % 2));
    // Size 0x0D is 13: twelve text bytes and the terminating zero. The second zero is the pad byte
    // for the odd size, which the size does not count.
    const std::string inam = "INAM\x0D\0\0\0\x96\xE9\x82\xCC\x89\xCC\x82\xC5\x82\xB7\x82\xE6\0\0"s;
    EXPECT_EQ(r.SubChunkImage(0), inam);
    EXPECT_EQ(r.SubChunkImage(1), "IART\x02\0\0\0B\0"s);
    // The title chunk's data grows from 8 to 14 bytes with padding (6 + 1 + 1 to 12 + 1 + 1), and
    // the artist's shrinks from 4 to 2.
    EXPECT_EQ(out.size(), before.size() + 6 - 2);
    EXPECT_EQ(riff::ReadLe32(out.substr(4, 4)), out.size() - 8);
    EXPECT_EQ(riff::ReadLe32(out.substr(r.chunks[*r.info].offset + 4, 4)), r.chunks[*r.info].size);
    EXPECT_EQ(r.chunks[*r.info].end, static_cast<std::int64_t>(out.size()));
    // The next Enter finds the file it wrote.
    m().Text2.SetText(U"x");
    m().ApplyTrack();
    EXPECT_EQ(riff::InfoTextBytes(Walk(ReadFile(track)))[0], "x");
    // The next round selects the same file name, so both the file and its list entry have to go.
    std::filesystem::remove(track);
    m().List1.Clear();
  }
}

TEST_F(RiffEnterTest, EnterThatChangesOnlyTheBlockIsOnePositionedWrite) {
  const auto track = Converted(1000);
  // Zeros where Enter writes blanks: the window shows the same title.
  std::string bytes = ReadFile(track);
  // The block starts 128 bytes before the end and its title follows the three bytes "TAG", hence
  // 125. The title field is 30 bytes, of which the text takes the first 6.
  const std::size_t title = bytes.size() - 125;
  for (std::size_t i = 6; i < 30; ++i) bytes[title + i] = '\0';
  WriteFile(track, bytes);
  m().List1.SetListIndex(0);
  ASSERT_EQ(m().Text2.Text(), U"朝の歌");
  const auto inode = Inode(track);
  m().ApplyTrack();
  // An unchanged inode shows that the file was written in place; a new file moved over the old
  // name would have another one.
  EXPECT_EQ(Inode(track), inode);
  const std::string out = ReadFile(track);
  ASSERT_EQ(out.size(), bytes.size());
  EXPECT_EQ(out.substr(0, title), bytes.substr(0, title));
  EXPECT_EQ(out.substr(out.size() - 128), Block("\x92\xA9\x82\xCC\x89\xCC", "Art", "Alb", "1999", "Cmt", 13));
  // A comment with blanks in front: INFO holds it as typed, the block without them.
  m().Text6.SetText(U"  Cmt");
  m().ApplyTrack();
  // The INFO comment grows from 4 to 6 bytes with its terminator, so the LIST chunk changes length
  // and the file is replaced, although the block stays the same.
  EXPECT_NE(Inode(track), inode);
  const riff::RiffMp3 r = Walk(ReadFile(track));
  EXPECT_EQ(riff::InfoTextBytes(r)[3], "  Cmt");
  EXPECT_EQ(r.Iid3Block(), Block("\x92\xA9\x82\xCC\x89\xCC", "Art", "Alb", "1999", "Cmt", 13));
}

TEST_F(RiffEnterTest, OverLongTextGoesWholeIntoInfoAndCutIntoTheBlock) {
  const auto track = Converted(1000);
  // Ten bytes more than the 30-byte title field of the block holds.
  m().Text2.SetText(std::u32string(40, U'x'));
  ASSERT_EQ(m().Label7.Caption(), U"over!!");
  m().ApplyTrack();  // no question, no message
  const riff::RiffMp3 r = Walk(ReadFile(track));
  EXPECT_EQ(riff::InfoTextBytes(r)[0], std::string(40, 'x'));
  EXPECT_EQ(r.Iid3Block(), Block(std::string(30, 'x'), "Art", "Alb", "1999", "Cmt", 13));
  // Loaded again, the box shows the whole text: the next Enter keeps it whole.
  EXPECT_EQ(m().Text2.Text(), std::u32string(40, U'x'));
  EXPECT_EQ(m().Label7.Caption(), U"over!!");
  // Only the artist is edited. Had the title box been filled from the block, this Enter would cut
  // the INFO title to 30 characters.
  m().Text3.SetText(U"Other");
  m().ApplyTrack();
  const riff::RiffMp3 again = Walk(ReadFile(track));
  EXPECT_EQ(riff::InfoTextBytes(again)[0], std::string(40, 'x'));
  EXPECT_EQ(riff::InfoTextBytes(again)[1], "Other");
  EXPECT_EQ(again.Iid3Block(), Block(std::string(30, 'x'), "Other", "Alb", "1999", "Cmt", 13));
}

TEST_F(RiffEnterTest, ForeignRiffMp3KeepsItsOtherChunks) {
  // Builds one chunk: id, little-endian size, data, and a zero pad byte when the data is odd. The
  // size leaves the pad out, so "abc" is stored with size 3 in 12 bytes.
  auto C = [](std::string_view id, std::string_view data) {
    std::string c(id);
    riff::AppendLe32(c, static_cast<std::uint32_t>(data.size()));
    c += data;
    if (data.size() % 2) c.push_back('\0');
    return c;
  };
  const std::string audio = Mp3(999, "").substr(0, 999);
  const std::string block = Block("Song", "", "", "2000", "", 12);
  const std::string body =
      C("fact", "\x04\0\0\0"s) + C("data", audio) + C("JUNK", "abc") +
      C("LIST", "INFO"s + C("ISFT", "Other\0"s) + C("INAM", "Song\0"s) + "IID3\x80\0\0\0"s + block);
  std::string riff = "RIFF";
  // The RIFF size also counts the four bytes of the form type "RMP3".
  riff::AppendLe32(riff, static_cast<std::uint32_t>(body.size() + 4));
  riff += "RMP3" + body;
  const auto track = Select("f.mp3", riff);
  EXPECT_EQ(m().Text2.Text(), U"Song");
  m().Text2.SetText(U"Tune");
  m().ApplyTrack();
  const std::string out = ReadFile(track);
  const std::string listAt = C("fact", "\x04\0\0\0"s) + C("data", audio) + C("JUNK", "abc");
  EXPECT_EQ(out.substr(12, listAt.size()), listAt);
  const riff::RiffMp3 r = Walk(out);
  std::vector<std::string> ids;
  for (const auto& c : r.infoChunks) ids.push_back(c.id);
  // The four chunks from IART to ICRD and IGNR that were absent go in before IID3, even where
  // their text is empty, and ISFT keeps its place.
  EXPECT_EQ(ids, (std::vector<std::string>{"ISFT", "INAM", "IART", "IPRD", "ICMT", "IGNR", "ICRD", "IID3"}));
  EXPECT_EQ(r.SubChunkImage(0), C("ISFT", "Other\0"s));
  EXPECT_EQ(riff::InfoTextBytes(r)[0], "Tune");
  EXPECT_EQ(riff::InfoTextBytes(r)[5], "2000");
  EXPECT_EQ(r.Iid3Block(), Block("Tune", "", "", "2000", "", 12));
}

TEST_F(RiffEnterTest, RiffMp3WithoutIid3GetsItsAddedBlockAfterTheRiffChunk) {
  auto C = [](std::string_view id, std::string_view data) {
    std::string c(id);
    riff::AppendLe32(c, static_cast<std::uint32_t>(data.size()));
    c += data;
    if (data.size() % 2) c.push_back('\0');
    return c;
  };
  const std::string audio = Mp3(1001, "").substr(0, 1001);
  const std::string body = C("data", audio) + C("LIST", "INFO"s + C("INAM", "Song\0"s));
  std::string riff = "RIFF";
  riff::AppendLe32(riff, static_cast<std::uint32_t>(body.size() + 4));
  riff += "RMP3" + body;
  // Selecting the track already asks this, and Yes appends a 128-byte block before Enter is
  // pressed.
  prompts().ExpectMsgBox({U"Add TAG?", platform::Buttons::YesNo, platform::Icon::Critical, U"?"},
                         platform::Answer::Yes);
  const auto track = Select("n.mp3", riff);
  ASSERT_EQ(ReadFile(track).size(), riff.size() + 128);
  m().Text2.SetText(U"Tune");
  m().ApplyTrack();
  const std::string out = ReadFile(track);
  const riff::RiffMp3 r = Walk(out);
  EXPECT_EQ(riff::InfoTextBytes(r)[0], "Tune");
  EXPECT_FALSE(r.iid3);
  EXPECT_EQ(r.trailingBlock, out.substr(out.size() - 128));
  EXPECT_EQ(r.trailingBlock.substr(0, 7), "TAGTune");
  // The appended block lies outside the RIFF chunk, so its 128 bytes are left out of the size
  // along with the 8 header bytes.
  EXPECT_EQ(riff::ReadLe32(out.substr(4, 4)), out.size() - 136);
  EXPECT_EQ(out.substr(0, 20 + 1001), riff.substr(0, 4) + out.substr(4, 4) + riff.substr(8, 12 + 1001));

  m().ConvertToId3();
  // Going back to ID3 drops the RIFF wrapping and the pad byte of the odd audio, and keeps the
  // block.
  EXPECT_EQ(ReadFile(track), audio + r.trailingBlock);
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(RiffEnterTest, AlsoWriteId3v2PutsNoTagInFrontOfARiffFile) {
  const auto track = Converted(1000);
  m().AlsoWriteId3v2.SetValue(1);
  m().Text2.SetText(U"Night");
  m().ApplyTrack();
  const std::string out = ReadFile(track);
  EXPECT_EQ(out.substr(0, 4), "RIFF");
  EXPECT_EQ(riff::InfoTextBytes(Walk(out))[0], "Night");
  // Only the block changes: still no ID3v2 tag in front.
  m().Text8.SetText(U"02");
  m().ApplyTrack();
  EXPECT_EQ(ReadFile(track).substr(0, 4), "RIFF");
}

TEST_F(RiffEnterTest, MalformedRiffMp3IsRefusedAndLeftAsItWas) {
  // A RIFF size that counts more than the file holds.
  std::string bytes = "RIFF\xFF\x0F\0\0RMP3data\x10\0\0\0"s + Mp3(16, Block("Old"));
  const auto track = Select("m.mp3", bytes);
  m().Text2.SetText(U"New");
  // The size field reads 0x0FFF, 4095, plus 8 header bytes makes 4103. The file has 12 + 8 + 16 +
  // 128 = 164. Selecting it shows no message; the refusal comes with Enter.
  prompts().ExpectMsgBox(Critical(U"Cannot write the tag of " + U(track) +
                                  U": it is cut short: its RIFF size counts 4103 bytes, the file has 164.\r\n"
                                  U"The file was not changed."));
  m().ApplyTrack();
  EXPECT_EQ(ReadFile(track), bytes);
}

}  // namespace
}  // namespace quillmar::testing
