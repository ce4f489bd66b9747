/*
 * Builds RIFF MP3 images in memory and checks how they are walked, rewritten and turned back into
 * plain MP3s. Le, C and Riff nest to form an image, and WalkRiffMp3 turns it into either a RiffMp3
 * or a WalkRefusal. An accepted walk then goes to InfoTextBytes, OnlyBlockChanges, RewriteInfo and
 * PlainMp3; JoinPieces puts the result of the last two together with the same file string that was
 * walked. The outcome is compared as bytes, so sizes, pad bytes and sub-chunk order are part of
 * what is checked.
 */
#include "riff/chunk_walk.h"

#include <gtest/gtest.h>

#include "platform/posix/cp932_codec.h"
#include "riff/riff_header.h"

namespace quillmar::riff {
namespace {

using namespace std::string_literals;

// RIFF sizes are little-endian: 100 becomes the bytes 64 00 00 00.
std::string Le(std::uint32_t v) {
  std::string s;
  AppendLe32(s, v);
  return s;
}

/// A chunk image: id, size, data, a pad byte when the size is odd.
std::string C(std::string_view id, std::string_view data, bool pad = true) {
  // The size counts the data alone, never the pad: 15 bytes of data give a size of 15 and a chunk
  // of 8 + 15 + 1 = 24 bytes.
  std::string c = std::string(id) + Le(static_cast<std::uint32_t>(data.size())) + std::string(data);
  if (pad && data.size() % 2) c.push_back('\0');
  return c;
}

// The RIFF size leaves out its own 8-byte head but counts the form type, hence the 4. A body of 24
// bytes gives a size of 28 and a file of 36 bytes, with the first chunk at offset 12.
std::string Riff(std::string_view body) {
  return "RIFF" + Le(static_cast<std::uint32_t>(body.size() + 4)) + "RMP3" + std::string(body);
}

// Everything past the title is zero except the last byte, which is the genre in an ID3v1 block.
std::string Block(std::string_view title) {
  std::string b = "TAG" + std::string(title);
  b.resize(128, '\0');
  b[127] = '\x0C';
  return b;
}

// The s suffix keeps the zero byte, which would end a plain C string. The odd length makes a pad
// byte necessary after the data.
const std::string kAudio = "\xFF\xFB\x90\x00 odd audio!"s;  // 15 bytes

/// A file of another program: a "fact" chunk first, odd data with its pad,
/// the INFO list with ICMT before INAM, no IART/IPRD/IGNR/ICRD, an odd
/// text without a zero, an unknown sub-chunk, no IID3, then a JUNK chunk.
std::string Foreign() {
  // The order differs from the one RewriteInfo uses for added sub-chunks, so a rewrite that sorted
  // them instead of keeping their places would show.
  const std::string info =
      "INFO"s + C("ICMT", "hi\0"s) + C("ISFT", "Other 1.0\0"s) + C("INAM", "Song") + C("IXYZ", "\x01\x02\x03"s);
  return Riff(C("fact", "\x04\0\0\0"s) + C("data", kAudio) + C("LIST", info) + C("JUNK", "\xAA\xBB\xCC"s));
}

// A round trip through the header builders: the walk has to find what they wrote, and rewriting it
// with unchanged texts must give the same file.
TEST(ChunkWalk, OwnConversionIsWalkedWithItsBlockAtTheEnd) {
  platform::Cp932Codec codec;
  const RiffInfo info = BuildRiffHeader(codec, {U"朝の歌", U"a", U"", U"c", U"Pop", U"1999"});
  const std::string mp3 = kAudio + Block("t");  // 143 bytes: odd audio
  // The ID3v1 block leaves the end of the audio and becomes the data of IID3, so the data size is
  // 15 and not 143. ListChunkHead gets the full 143; as the block is 128 bytes, both lengths are
  // odd and the pad comes out right.
  const std::string file =
      RiffFileHeader(
          static_cast<std::uint32_t>(FinishedLength(static_cast<std::int64_t>(mp3.size()), info.body.size()) - 8),
          static_cast<std::uint32_t>(kAudio.size())) +
      kAudio + ListChunkHead(static_cast<std::int64_t>(mp3.size()), info.body) + Block("t");
  auto walked = WalkRiffMp3(file);
  // The streamed message is evaluated only when the assertion fails, so std::get does not throw on
  // an accepted file.
  ASSERT_TRUE(std::holds_alternative<RiffMp3>(walked)) << std::get<WalkRefusal>(walked).why;
  const RiffMp3& r = std::get<RiffMp3>(walked);
  ASSERT_EQ(r.chunks.size(), 2u);
  EXPECT_EQ(r.chunks[r.data].DataOffset(), 20);
  EXPECT_EQ(r.chunks[r.data].size, 15u);
  EXPECT_EQ(r.chunks[0].end, 36);  // the pad byte
  ASSERT_TRUE(r.info && r.iid3);
  EXPECT_EQ(r.infoChunks.size(), 18u);
  // IID3 has to be the last of the 18 sub-chunks, since its data is the block appended after the
  // list head.
  EXPECT_EQ(*r.iid3, 17u);
  EXPECT_EQ(r.Iid3Block(), Block("t"));
  const auto texts = InfoTextBytes(r);
  // The texts come back as CP932 bytes without their closing zero, in the order title, artist,
  // album, comment, genre, year.
  EXPECT_EQ(texts[0], "\x92\xA9\x82\xCC\x89\xCC"s);
  EXPECT_EQ(texts[1], "a");
  EXPECT_EQ(texts[2], "");
  EXPECT_EQ(texts[4], "Pop");
  EXPECT_EQ(texts[5], "1999");
  // The same texts change only the block; another title does not.
  std::array<std::string, 6> same{"\x92\xA9\x82\xCC\x89\xCC"s, "a", "", "c", "Pop", "1999"};
  EXPECT_TRUE(OnlyBlockChanges(r, same));
  same[0] = "\x96\xE9\x82\xCC\x89\xCC"s;
  EXPECT_FALSE(OnlyBlockChanges(r, same));
  // Rewritten with the same texts and block, the file is the same bytes.
  same[0] = "\x92\xA9\x82\xCC\x89\xCC"s;
  EXPECT_EQ(JoinPieces(file, RewriteInfo(r, same, Block("t"))), file);
  // The pad after the 15 audio bytes belongs to the RIFF chunk and must not reach the plain MP3.
  EXPECT_EQ(JoinPieces(file, PlainMp3(r, r.Iid3Block())), mp3);
}

TEST(ChunkWalk, ForeignFileKeepsEveryOtherChunkByteForByte) {
  const std::string file = Foreign();
  auto walked = WalkRiffMp3(file);
  ASSERT_TRUE(std::holds_alternative<RiffMp3>(walked)) << std::get<WalkRefusal>(walked).why;
  const RiffMp3& r = std::get<RiffMp3>(walked);
  ASSERT_EQ(r.chunks.size(), 4u);
  EXPECT_EQ(r.data, 1u);
  EXPECT_FALSE(r.iid3);
  const auto texts = InfoTextBytes(r);
  EXPECT_EQ(texts[0], "Song");
  EXPECT_EQ(texts[3], "hi");
  // A missing sub-chunk gives no value, unlike the empty album above, whose sub-chunk exists and
  // gives "".
  EXPECT_FALSE(texts[1] || texts[2] || texts[4] || texts[5]);
  // The known texts match, but four sub-chunks are missing, and an empty text still needs one of
  // its own.
  EXPECT_FALSE(OnlyBlockChanges(r, {"Song", "", "", "hi", "", ""}));

  // INAM is replaced where it stands and gains a closing zero. The four missing sub-chunks follow
  // the unknown IXYZ, and IID3 closes the list.
  const std::string rewritten =
      JoinPieces(file, RewriteInfo(r, {"Night", "Art", "", "hi", "Rock", "2001"}, Block("Night")));
  const std::string info = "INFO"s + C("ICMT", "hi\0"s) + C("ISFT", "Other 1.0\0"s) + C("INAM", "Night\0"s) +
                           C("IXYZ", "\x01\x02\x03"s) + C("IART", "Art\0"s) + C("IPRD", "\0"s) + C("IGNR", "Rock\0"s) +
                           C("ICRD", "2001\0"s) + "IID3" + Le(128) + Block("Night");
  EXPECT_EQ(rewritten,
            Riff(C("fact", "\x04\0\0\0"s) + C("data", kAudio) + C("LIST", info) + C("JUNK", "\xAA\xBB\xCC"s)));
  // No IID3 block in the file: the plain MP3 takes the one given.
  EXPECT_EQ(JoinPieces(file, PlainMp3(r, Block("x"))), kAudio + Block("x"));
}

// A missing last pad is accepted on reading but must be supplied before a list is appended, or the
// LIST chunk would start at an odd offset.
TEST(ChunkWalk, FileWithoutInfoListGetsOneAtTheEnd) {
  // The data chunk ends the file without its pad byte.
  const std::string file = Riff(C("data", kAudio, false));
  auto walked = WalkRiffMp3(file);
  ASSERT_TRUE(std::holds_alternative<RiffMp3>(walked)) << std::get<WalkRefusal>(walked).why;
  const RiffMp3& r = std::get<RiffMp3>(walked);
  EXPECT_FALSE(r.info);
  const std::string rewritten = JoinPieces(file, RewriteInfo(r, {"T", "", "", "", "", ""}, Block("T")));
  auto again = WalkRiffMp3(rewritten);
  ASSERT_TRUE(std::holds_alternative<RiffMp3>(again)) << std::get<WalkRefusal>(again).why;
  const RiffMp3& a = std::get<RiffMp3>(again);
  // The comparison skips the RIFF size, which grew with the list, and covers 28 bytes: the form
  // type (4), the data chunk's head (8), the audio (15) and the new pad (1).
  EXPECT_EQ(rewritten.substr(8, 28), Riff(C("data", kAudio)).substr(8, 28));
  EXPECT_EQ(a.Iid3Block(), Block("T"));
  EXPECT_EQ(InfoTextBytes(a)[0], "T");
  EXPECT_EQ(rewritten.substr(rewritten.size() - 128), Block("T"));
}

TEST(ChunkWalk, BlockAppendedAfterTheRiffChunkStaysThere) {
  // No IID3, and an ID3v1 block a tagger appended after the RIFF chunk.
  const std::string riff = Riff(C("data", kAudio) + C("LIST", "INFO"s + C("INAM", "Song\0"s)));
  const std::string file = riff + Block("Song");
  auto walked = WalkRiffMp3(file);
  ASSERT_TRUE(std::holds_alternative<RiffMp3>(walked)) << std::get<WalkRefusal>(walked).why;
  const RiffMp3& r = std::get<RiffMp3>(walked);
  EXPECT_EQ(r.riffEnd, static_cast<std::int64_t>(riff.size()));
  EXPECT_EQ(r.trailingBlock, Block("Song"));
  EXPECT_FALSE(r.iid3);
  EXPECT_FALSE(OnlyBlockChanges(r, {"Song", "", "", "", "", ""}));  // five texts to add

  // As the file already has a block after the RIFF chunk, the new one replaces it there and no
  // IID3 is added to the list.
  const std::string rewritten = JoinPieces(file, RewriteInfo(r, {"Night", "", "", "", "", ""}, Block("Night")));
  const std::string list = "INFO"s + C("INAM", "Night\0"s) + C("IART", "\0"s) + C("IPRD", "\0"s) + C("ICMT", "\0"s) +
                           C("IGNR", "\0"s) + C("ICRD", "\0"s);
  EXPECT_EQ(rewritten, Riff(C("data", kAudio) + C("LIST", list)) + Block("Night"));
  auto again = WalkRiffMp3(rewritten);
  ASSERT_TRUE(std::holds_alternative<RiffMp3>(again));
  // All six texts now have a sub-chunk, so the missing IID3 alone does not call for a new list.
  EXPECT_TRUE(OnlyBlockChanges(std::get<RiffMp3>(again), {"Night", "", "", "", "", ""}));
  EXPECT_EQ(JoinPieces(file, PlainMp3(r, r.trailingBlock)), kAudio + Block("Song"));
}

TEST(ChunkWalk, AnInfoListOfExactlySixteenMebibytesIsReadWhole) {
  // The list holds "INFO" (4), the INAM head (8), the text and its zero (1), so 13 bytes besides
  // the text bring it exactly to the limit, which is still allowed.
  const std::string text = std::string(kMaxInfoListSize - 13, 'a');  // and its zero: the list is 16 MiB
  const std::string file = Riff(C("data", kAudio) + C("LIST", "INFO" + C("INAM", text + '\0')));
  auto walked = WalkRiffMp3(file);
  ASSERT_TRUE(std::holds_alternative<RiffMp3>(walked)) << std::get<WalkRefusal>(walked).why;
  const RiffMp3& r = std::get<RiffMp3>(walked);
  ASSERT_TRUE(r.info);
  EXPECT_EQ(r.chunks[*r.info].size, kMaxInfoListSize);
  EXPECT_EQ(InfoTextBytes(r)[0], text);
}

// One file that must be refused, with notRiff telling a file of another kind from a damaged RIFF
// MP3.
struct Refused {
  const char* name;
  std::string file;
  bool notRiff;
  std::string why;
};

TEST(ChunkWalk, MalformedAndForeignFilesAreRefusedWithTheirReason) {
  // The chunk takes 24 bytes from offset 12, so whatever follows it in the cases below starts at
  // offset 36.
  const std::string data = C("data", kAudio);
  std::string longRiff = Riff(data);
  // Only the low byte of the RIFF size changes, from 28 to 30; with the 8-byte head that claims 38
  // bytes.
  longRiff[4] = static_cast<char>(longRiff[4] + 2);
  std::string shortRiff = Riff(data) + "TAG";
  // One text that makes the INFO list 2 bytes larger than it may be.
  const std::string overLimit = std::string(kMaxInfoListSize - 10, 'a');
  // Offsets in the reasons count from the start of the file, also for sub-chunks: a LIST at 36 has
  // its "INFO" at 44 and its first sub-chunk at 48. In the last case a 12-byte list of another
  // type moves the INFO list to 48.
  const Refused cases[] = {
      {"plain mp3", kAudio + Block("t"), true, "it is not a RIFF MP3"},
      {"id3v2 in front", "ID3\x03\0\0\0\0\0\0"s + kAudio, true, "it is not a RIFF MP3"},
      {"wave", "RIFF\x04\0\0\0WAVE"s, true, "it is not a RIFF MP3"},
      {"too short", "RIFF"s, true, "it is not a RIFF MP3"},
      {"riff size too large", longRiff, false, "it is cut short: its RIFF size counts 38 bytes, the file has 36"},
      {"bytes after the riff", shortRiff, false, "it has 3 bytes after the end its RIFF size gives"},
      {"no data chunk", Riff(C("JUNK", "ab")), false, "it has no data chunk"},
      {"two data chunks", Riff(data + data), false, "it has two data chunks at offset 12 and at offset 36"},
      {"chunk past the end", Riff(data + "LIST" + Le(100) + "INFO"), false,
       "the chunk \"LIST\" at offset 36 runs past the end"},
      {"header cut short", Riff(data + "LIS"), false, "a chunk header at offset 36 is cut short"},
      {"unreadable id", Riff("\x01\x02\x03\x04" + Le(0) + data), false, "the chunk at offset 12 has no readable id"},
      {"sub-chunk past its list", Riff(data + C("LIST", "INFOINAM" + Le(50) + "abcd")), false,
       "the chunk \"INAM\" at offset 48 runs past the end"},
      {"info list over 16 MiB", Riff(data + C("LIST", "INFO" + C("INAM", overLimit))), false,
       "its INFO list at offset 36 is larger than 16 MiB"},
      {"info list over 16 MiB after another list",
       Riff(data + C("LIST", "adtl") + C("LIST", "INFO" + C("INAM", overLimit))), false,
       "its INFO list at offset 48 is larger than 16 MiB"},
  };
  for (const Refused& c : cases) {
    auto walked = WalkRiffMp3(c.file);
    ASSERT_TRUE(std::holds_alternative<WalkRefusal>(walked)) << c.name;
    const WalkRefusal& r = std::get<WalkRefusal>(walked);
    EXPECT_EQ(r.notRiffMp3, c.notRiff) << c.name;
    EXPECT_EQ(r.why, c.why) << c.name;
  }
}

}  // namespace
}  // namespace quillmar::riff
