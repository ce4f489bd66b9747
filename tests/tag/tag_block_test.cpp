/*
 * Pins down the 128-byte ID3v1 block byte by byte, then the file operations that read, replace and
 * append it. The block tests go the way a saved tag goes: text is padded by characters, cut to
 * code page 932 bytes, rendered, and given its track number last. The file tests use real files in
 * a temporary directory and look at the bytes on disk after a write and after several refusals.
 * The last two follow a loaded file through a check that yields an open descriptor and a write
 * that uses it up, so the order load, check, write matters.
 */
#include "tag/tag_block.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "support/files_fixture.h"
#include "tag/field_texts.h"
#include "tag/loaded_file.h"
#include "tag/tag_file.h"
#include "tag/text_rules.h"

namespace quillmar::tag {
namespace {

using quillmar::testing::Block;
using quillmar::testing::Mp3;
using quillmar::testing::ReadFile;
using quillmar::testing::TempDir;
using quillmar::testing::WriteFile;

const platform::Cp932Codec& Codec() {
  static const platform::Cp932Codec codec;
  return codec;
}

// Pads by characters only, so a field of 30 kanji would still be 60 bytes here. Tests whose text
// may exceed a field's bytes have to call CutFieldsToWidths before RenderBlock.
TagBlock Assigned(std::u32string title, std::u32string artist, std::u32string album, std::u32string year,
                  std::u32string comment) {
  TagBlock t;
  t.Identifier = U"TAG";
  t.Title = FixWidth(title, 30);
  t.Artist = FixWidth(artist, 30);
  t.Album = FixWidth(album, 30);
  t.Year = FixWidth(year, 4);
  t.Comment = FixWidth(comment, 30);
  return t;
}

// The two kinds of empty block differ in filler and in the last byte, the genre: spaces with 255
// against zeros throughout.
TEST(TagBlock, CreatedBlocksAreByteExact) {
  const std::string fresh = FreshBlock();
  ASSERT_EQ(fresh.size(), 128u);
  EXPECT_EQ(fresh.substr(0, 3), "TAG");
  EXPECT_EQ(fresh.substr(3, 124), std::string(124, ' '));
  EXPECT_EQ(static_cast<unsigned char>(fresh[127]), 255);

  const std::string blank = BlankBlock();
  ASSERT_EQ(blank.size(), 128u);
  EXPECT_EQ(blank, "TAG" + std::string(125, '\0'));
}

// Five kanji cut to four characters are still eight bytes in code page 932, which is why this step
// alone cannot make a field fit its place in the block.
TEST(TagBlock, FixWidthKeepsCharactersNotBytes) {
  EXPECT_EQ(FixWidth(U"ab", 4), U"ab  ");
  EXPECT_EQ(FixWidth(U"漢字漢字漢", 4), U"漢字漢字");
  EXPECT_EQ(FixWidth(U"", 3), U"   ");
}

// The half-width album takes one byte per character and the kanji artist two, so a slip between
// counting characters and counting bytes would shift the fields behind them. The comment's two
// leading spaces do not reach the block.
TEST(TagBlock, RenderPutsEveryFieldAtItsOffset) {
  TagBlock t = Assigned(U"Blue", U"漢字", U"ｱﾙﾊﾞﾑ", U"99", U"  two leading");
  CutFieldsToWidths(Codec(), t);
  const std::string b = RenderBlock(Codec(), t, 17, "TAG");
  EXPECT_EQ(b, Block("Blue", "\x8A\xBF\x8E\x9A", "\xB1\xD9\xCA\xDE\xD1", "99", "two leading", 17));
}

// The title needs 1 + 15 * 2 = 31 bytes for 30 places. The letter and 14 kanji fill 29, and the
// first half of the next kanji would land on the last place; a zero stands there instead, so no
// lone lead byte is left. The full-width year needs 8 bytes for 4 places and splits cleanly after
// two digits, without a zero.
TEST(TagBlock, CutThroughADoubleByteCharacterEndsTheFieldInAZeroByte) {
  std::u32string title = U"A";
  for (int i = 0; i < 15; ++i) title += U"漢";
  std::u32string year = U"２０００";
  TagBlock t = Assigned(title, U"", U"", year, U"");
  CutFieldsToWidths(Codec(), t);
  const std::string b = RenderBlock(Codec(), t, 0, "TAG");
  std::string expectedTitle = "A";
  for (int i = 0; i < 14; ++i) expectedTitle += "\x8A\xBF";
  expectedTitle.push_back('\0');
  EXPECT_EQ(b.substr(3, 30), expectedTitle);
  EXPECT_EQ(b.substr(93, 4), "\x82\x51\x82\x4F");  // "２０"
  EXPECT_EQ(b.substr(97, 30), std::string(30, ' '));
}

// ID3v1.1: the comment's text, zero bytes up to byte 125, the track at 126.
TEST(TagBlock, TrackNumberKeptBehindTheCommentAndZeros) {
  TagBlock t = Assigned(U"T", U"", U"", U"", U"CD rip");
  CutFieldsToWidths(Codec(), t, CommentWidth(7));
  // KeepTrackNumber works on a block that is already rendered, because it replaces the spaces
  // behind the comment with zeros and overwrites the field's last two bytes.
  const std::string b = KeepTrackNumber(Codec(), t, RenderBlock(Codec(), t, 13, "TAG"), 7);
  std::string expected = Block("T", "", "", "", "", 13);
  // The 30 bytes from 97 are 6 of text, 22 zeros up to the comment's 28, the zero at 125 and the
  // track at 126. The genre at 127 lies outside the replaced range and stays 13.
  expected.replace(97, 30, "CD rip" + std::string(22, '\0') + std::string(1, '\0') + "\x07");
  EXPECT_EQ(b, expected);
  EXPECT_EQ(TrackNumberOf(b), 7);
  EXPECT_EQ(ShownTexts(Codec(), ParseBlock(Codec(), b)).comment, U"CD rip");
}

// Checks the layout with an independent reader. TagLib takes the last comment byte as a track only
// if the byte before it is zero and it is not zero itself; otherwise both belong to the comment.
TEST(TagBlock, TagLibReadsTheCommentBesideTheTrackNumberAsItsText) {
  TagBlock t = Assigned(U"T", U"", U"", U"", U"CD rip");
  const std::string block = KeepTrackNumber(Codec(), t, RenderBlock(Codec(), t, 13, "TAG"), 7);
  TempDir dir;
  WriteFile(dir / "a.mp3", Mp3(1000, block));
  TagLib::MPEG::File file((dir / "a.mp3").c_str(), false);
  ASSERT_NE(file.ID3v1Tag(), nullptr);
  EXPECT_EQ(file.ID3v1Tag()->comment().to8Bit(true), "CD rip");
  EXPECT_EQ(file.ID3v1Tag()->track(), 7u);
}

// A track number of 0 means that there is none, so the comment then has its full width; any other
// costs it two bytes.
TEST(TagBlock, CommentCutToTwentyEightBytesWhileATrackNumberStays) {
  EXPECT_EQ(CommentWidth(0), 30u);
  EXPECT_EQ(CommentWidth(9), 28u);
  TagBlock t = Assigned(U"T", U"", U"", U"", std::u32string(30, U'c'));
  CutFieldsToWidths(Codec(), t, CommentWidth(9));
  const std::string b = KeepTrackNumber(Codec(), t, RenderBlock(Codec(), t, 0, "TAG"), 9);
  // Reads 31 bytes, one more than the comment field, so that the genre byte behind the track is
  // seen to be untouched: 28 + 1 + 1 + 1.
  EXPECT_EQ(b.substr(97, 31), std::string(28, 'c') + '\0' + "\x09" + '\0');
  // Without a track number the comment keeps all 30.
  TagBlock u = Assigned(U"T", U"", U"", U"", std::u32string(30, U'c'));
  CutFieldsToWidths(Codec(), u);
  EXPECT_EQ(RenderBlock(Codec(), u, 0, "TAG").substr(97, 30), std::string(30, 'c'));
}

// Zeros used as filler survive parsing as characters. The decoded length therefore depends on the
// text: the title's 30 bytes become 2 kanji and 26 zeros, 28 characters, while the ASCII artist
// gives 30.
TEST(TagBlock, ParseDecodesEachFieldFromItsOwnBytes) {
  const std::string b = Block("\x8A\xBF\x8E\x9A", "artist", "", "2001", "c", 3, '\0');
  TagBlock t = ParseBlock(Codec(), b);
  EXPECT_EQ(t.Identifier, U"TAG");
  EXPECT_EQ(t.Title, U"漢字" + std::u32string(26, U'\0'));
  EXPECT_EQ(t.Artist, U"artist" + std::u32string(24, U'\0'));
  EXPECT_EQ(t.Year, U"2001");
}

TEST(TagFile, EveryFieldRoundTripsThroughARealFile) {
  TempDir dir;
  const auto path = dir / "曲.mp3";
  const std::string original = Mp3(1000, Block("old title", "old artist", "old album", "1990", "old"));
  WriteFile(path, original);

  // The title starts with a character whose second byte, 0x5C, is also the ASCII backslash, so
  // code that treated the bytes one at a time could mistake it for one.
  TagBlock t = Assigned(U"ソ漢字の曲", U"Artist Name", U"ｱﾙﾊﾞﾑ", U"2000", U"comment here");
  CutFieldsToWidths(Codec(), t);
  std::int64_t length = 0;
  ASSERT_FALSE(WriteBlockAtEnd(path, RenderBlock(Codec(), t, 42, "TAG"), length));
  // 1000 bytes of audio and the 128 of the block: the old block was replaced and nothing was
  // added.
  EXPECT_EQ(length, 1128);

  const std::string disk = ReadFile(path);
  ASSERT_EQ(disk.size(), 1128u);
  EXPECT_EQ(disk.substr(0, 1000), original.substr(0, 1000));
  EXPECT_EQ(disk.substr(1000), Block("\x83\x5C\x8A\xBF\x8E\x9A\x82\xCC\x8B\xC8", "Artist Name", "\xB1\xD9\xCA\xDE\xD1",
                                     "2000", "comment here", 42));

  std::error_code ec;
  TrackEnd end = ReadTrackEnd(path, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(end.length, 1128);
  EXPECT_EQ(end.signature, "\xFF\xFB" + original.substr(2, 2));
  TagBlock back = ParseBlock(Codec(), end.block);
  // Stops at the field's byte count before trimming, the same two steps for each field; only the
  // limit differs, 4 for the year and 30 for the others.
  auto shown = [&](const std::u32string& field, std::uint8_t limit) {
    return FieldDisplayText(DecodeField(Codec(), field, limit));
  };
  EXPECT_EQ(shown(back.Title, 30), U"ソ漢字の曲");
  EXPECT_EQ(shown(back.Artist, 30), U"Artist Name");
  EXPECT_EQ(shown(back.Album, 30), U"ｱﾙﾊﾞﾑ");
  EXPECT_EQ(shown(back.Year, 4), U"2000");
  EXPECT_EQ(shown(back.Comment, 30), U"comment here");
}

// Refusals are told apart by their error, and the two regular files must keep their bytes.
TEST(TagFile, WriteRefusesFilesThatAreNotWhatItExpects) {
  TempDir dir;
  const std::string block = FreshBlock();
  std::int64_t length = 0;

  WriteFile(dir / "notag.mp3", std::string(500, 'x'));
  EXPECT_EQ(WriteBlockAtEnd(dir / "notag.mp3", block, length), TagFileError::NoTagBlock);
  EXPECT_EQ(ReadFile(dir / "notag.mp3"), std::string(500, 'x'));

  // The file is one valid block and nothing else. Ending in a tag is not enough: there has to be
  // something in front of it.
  WriteFile(dir / "short.mp3", Block("x"));
  EXPECT_EQ(WriteBlockAtEnd(dir / "short.mp3", block, length), TagFileError::TooShort);
  EXPECT_EQ(ReadFile(dir / "short.mp3"), Block("x"));

  std::filesystem::create_directory(dir / "folder.mp3");
  EXPECT_TRUE(WriteBlockAtEnd(dir / "folder.mp3", block, length));
  EXPECT_EQ(WriteBlockAtEnd(dir / "gone.mp3", block, length), std::errc::no_such_file_or_directory);
}

// Unlike WriteBlockAtEnd, appending does not ask for a tag at the end; the 300 bytes here have
// none.
TEST(TagFile, AppendAddsExactlyOneBlock) {
  TempDir dir;
  WriteFile(dir / "a.mp3", std::string(300, 'q'));
  ASSERT_FALSE(AppendBlock(dir / "a.mp3", FreshBlock()));
  EXPECT_EQ(ReadFile(dir / "a.mp3"), std::string(300, 'q') + FreshBlock());
}

TEST(TagFile, ReadSaysWhetherTheNameIsALinkAndWhoseIdentityItRead) {
  TempDir dir;
  const std::string bytes = std::string(300, 'a') + FreshBlock();
  WriteFile(dir / "real.mp3", bytes);
  // Relative targets are resolved from the link's own directory, so these links work wherever the
  // temporary directory lies.
  std::filesystem::create_symlink("real.mp3", dir / "link.mp3");
  std::filesystem::create_symlink("gone.mp3", dir / "dangling.mp3");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("folder", dir / "folder.mp3");
  struct stat st {};
  // stat follows links, so the identity expected for both names is that of the real file; only
  // throughLink tells them apart.
  ASSERT_EQ(::stat((dir / "real.mp3").c_str(), &st), 0);
  for (const char* name : {"real.mp3", "link.mp3"}) {
    std::error_code ec;
    const TrackEnd end = ReadTrackEnd(dir / name, ec);
    ASSERT_FALSE(ec) << name;
    EXPECT_EQ(end.loaded.throughLink, std::string(name) == "link.mp3") << name;
    EXPECT_EQ(end.loaded.identity, platform::StatIdentity(st)) << name;
    EXPECT_EQ(end.length, 428) << name;
    EXPECT_EQ(end.block, FreshBlock()) << name;
    EXPECT_EQ(end.signature, "aaaa") << name;
  }
  std::error_code ec;
  ReadTrackEnd(dir / "dangling.mp3", ec);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  ReadTrackEnd(dir / "folder.mp3", ec);
  EXPECT_EQ(ec, TagFileError::NotRegularFile);
}

TEST(TagFile, ReadOfAFolderSaysItIsNotARegularFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "d.mp3");
  std::error_code ec;
  ReadTrackEnd(dir / "d.mp3", ec);
  EXPECT_EQ(ec, TagFileError::NotRegularFile);
}

/// The loaded file as a select leaves it: its identity and its last 128 bytes.
struct Loaded {
  // The check takes the optional itself, the write the value inside it. A successful write stores
  // the file's new identity there.
  std::optional<platform::LoadedFile> file;
  // Handed to the write as the bytes the file must still end in.
  std::string block;
};

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failed read the result is still returned.
Loaded LoadOf(const std::filesystem::path& path) {
  std::error_code ec;
  TrackEnd end = ReadTrackEnd(path, ec);
  EXPECT_FALSE(ec) << path;
  return {end.loaded, end.block};
}

TEST(TagFile, AnEnterWritesThroughTheDescriptorItFoundTheLoadedFileOn) {
  TempDir dir;
  const std::string old = Block("Old"), written = Block("New");
  const std::string bytes = std::string(300, 'a') + old;
  const auto a = dir / "a.mp3";
  WriteFile(a, bytes);
  Loaded l = LoadOf(a);
  platform::FileIdentity now;
  // Starts without a descriptor, so ok() after the check proves that the check opened one.
  platform::UniqueFd open(-1);
  ASSERT_FALSE(CheckStillLoadedForWrite(a, l.file, now, open));
  ASSERT_TRUE(open.ok());
  EXPECT_EQ(now, l.file->identity);
  std::int64_t length = 0;
  ASSERT_FALSE(WriteBlockThrough(open, written, l.block, length, *l.file));
  // The descriptor serves one write. Another write needs another check first.
  EXPECT_FALSE(open.ok());
  EXPECT_EQ(length, 428);
  EXPECT_EQ(ReadFile(a), std::string(300, 'a') + written);
  // The identity after the write is the one the next check expects.
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(l.file->identity, platform::StatIdentity(st));
}

TEST(TagFile, AFileNoLongerAsLoadedIsNeitherOpenedForTheEnterNorWritten) {
  TempDir dir;
  const std::string bytes = std::string(300, 'a') + Block("Old");
  std::int64_t length = 0;
  platform::FileIdentity now;

  // Another file under the name: refused before anything is written.
  const auto replaced = dir / "replaced.mp3";
  WriteFile(replaced, bytes);
  Loaded l = LoadOf(replaced);
  // The bytes are the same as those loaded, so comparing contents could not reveal the exchange.
  WriteFile(dir / "other.mp3", bytes);
  std::filesystem::rename(dir / "other.mp3", replaced);
  platform::UniqueFd open(-1);
  EXPECT_EQ(CheckStillLoadedForWrite(replaced, l.file, now, open), platform::NotExpectedFile());
  EXPECT_FALSE(open.ok());

  // A link where a file was loaded.
  const auto linked = dir / "linked.mp3";
  WriteFile(linked, bytes);
  l = LoadOf(linked);
  // The link will lead to the very file that was loaded, and the check must refuse it all the
  // same.
  std::filesystem::rename(linked, dir / "target.mp3");
  std::filesystem::create_symlink("target.mp3", linked);
  EXPECT_EQ(CheckStillLoadedForWrite(linked, l.file, now, open), platform::NotExpectedFile());
  EXPECT_FALSE(open.ok());

  // Gone: no descriptor, and the write's own checks name it.
  const auto gone = dir / "gone.mp3";
  WriteFile(gone, bytes);
  l = LoadOf(gone);
  std::filesystem::remove(gone);
  // No error does not mean that there is a descriptor; a caller has to ask open.ok() as well.
  EXPECT_FALSE(CheckStillLoadedForWrite(gone, l.file, now, open));
  EXPECT_FALSE(open.ok());

  // Found as loaded, then written by another program before the Enter's
  // write, or ending in other bytes than the load read: left as it is.
  const auto changed = dir / "changed.mp3";
  WriteFile(changed, bytes);
  l = LoadOf(changed);
  ASSERT_FALSE(CheckStillLoadedForWrite(changed, l.file, now, open));
  // Length and last 128 bytes stay as loaded and only the audio differs, so comparing the old
  // block is not enough to notice this change.
  WriteFile(changed, std::string(300, 'b') + Block("Old"));
  EXPECT_EQ(WriteBlockThrough(open, Block("New"), l.block, length, *l.file), platform::NotExpectedFile());
  EXPECT_EQ(ReadFile(changed), std::string(300, 'b') + Block("Old"));

  const auto other = dir / "otherbytes.mp3";
  WriteFile(other, bytes);
  l = LoadOf(other);
  ASSERT_FALSE(CheckStillLoadedForWrite(other, l.file, now, open));
  // The reverse case: the file is untouched since the load, and the expected old block alone does
  // not match.
  EXPECT_EQ(WriteBlockThrough(open, Block("New"), Block("Seen"), length, *l.file), platform::NotExpectedFile());
  EXPECT_EQ(ReadFile(other), bytes);
}

}  // namespace
}  // namespace quillmar::tag
