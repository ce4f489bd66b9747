/*
 * Drives the combined write of the ID3v2 tag at the start of a track and the 128-byte ID3v1 block
 * at its end, and then its undo, on real files in a temporary folder. WriteBlockAndId3v2 has two
 * ways to go: a whole new file takes over the name, or the block alone is written in place. The
 * tests tell them apart by the inode, which changes in the first way and stays in the second. An
 * error returned means that the track was not written, while result.outcome and result.why tell
 * what became of the tag.
 */
#include "id3v2/id3v2_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "support/files_fixture.h"
#include "support/id3v2_fixture.h"
#include "support/id3v2_texts_fixture.h"
#include "tag/tag_file.h"

namespace quillmar::id3v2 {
namespace {

using testing::Block;
using testing::MakeId3v2;
using testing::Mp3;
using testing::RawFrames;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The two sets differ in the third text alone, 旧盤 against 新盤, so a tag made from kOld and written
// with kNew needs its rewrite for that one field.
const Id3v2Texts kOld{U"夜明けのスキャット", U"由紀さおり", U"旧盤", U"1969", U"", U"Pop"};
const Id3v2Texts kNew{U"夜明けのスキャット", U"由紀さおり", U"新盤", U"1969", U"", U"Pop"};

std::string OldTag(int version = 3) { return MakeId3v2(testing::FieldsOf(kOld, version)); }

const std::string kOldBlock = Block("old");
const std::string kNewBlock = Block("new");
// Cut to exactly 5000 bytes, so that nothing else can come between the audio and the block a test
// appends.
const std::string kAudio = Mp3(5000, "").substr(0, 5000);

// Compared with the single name a.mp3, this shows that no temporary file stays behind, whether the
// replace went through or not.
std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

/// `tag` with its header's size set to `size`.
std::string Resized(std::string tag, std::uint32_t size) {
  // The size lies in bytes 6 to 9, high byte first, seven bits in each with the top bit clear. A
  // size of 300 becomes 00 00 02 2C: 300 >> 7 is 2 and 300 & 0x7F is 44. Bits above the lowest 28
  // are dropped.
  for (int i = 0; i < 4; ++i) tag[6 + static_cast<std::size_t>(i)] = static_cast<char>((size >> (21 - 7 * i)) & 0x7F);
  return tag;
}

// lstat looks at the name itself and not at a link's target, so another number means that another
// file has the name.
ino_t Inode(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0);
  return st.st_ino;
}

class WriteBoth : public ::testing::Test {
 protected:
  // Notes the inode after writing, so in a loop inode_ belongs to the current case. It has to run
  // before a comparison with inode_.
  std::filesystem::path Track(const std::string& bytes) {
    WriteFile(dir_ / "a.mp3", bytes);
    inode_ = Inode(dir_ / "a.mp3");
    return dir_ / "a.mp3";
  }
  TempDir dir_;
  testing::RecordingFiles files_;
  ino_t inode_ = 0;
};

TEST_F(WriteBoth, ATagWithOtherTextsIsRewrittenWithTheAudioAndTheNewBlockInOneReplace) {
  for (int version : {3, 4}) {
    const std::string tag = OldTag(version);
    const auto path = Track(tag + kAudio + kOldBlock);
    std::int64_t length = 0;
    Id3v2Write result;
    ASSERT_FALSE(WriteBlockAndId3v2(files_, path, kNewBlock, kNew, length, result));
    EXPECT_EQ(result.outcome, Id3v2Outcome::Written);
    const std::string now = ReadFile(path);
    EXPECT_EQ(length, static_cast<std::int64_t>(now.size()));
    const std::string newTag = now.substr(0, static_cast<std::size_t>(testing::TagSize(now)));
    // The version is compared too: a tag of version 4 must stay one and not turn into version 3.
    EXPECT_EQ(ParseId3v2(newTag), (Id3v2Reading{Id3v2State::Readable, version, kNew}));
    // The audio between the tags and the ID3v1 block, byte for byte.
    EXPECT_EQ(now.substr(newTag.size()), kAudio + kNewBlock);
    EXPECT_NE(Inode(path), inode_);  // a new file took the name
    EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"a.mp3"});
  }
}

TEST_F(WriteBoth, WithoutADifferenceOrATagOnlyTheBlockIsWrittenInPlace) {
  struct Case {
    const char* name;
    std::string before;
    Id3v2Outcome outcome;
  } cases[] = {
      {"no tag", kAudio + kOldBlock, Id3v2Outcome::NoTag},
      {"same texts", OldTag() + kAudio + kOldBlock, Id3v2Outcome::Unchanged},
  };
  for (const auto& c : cases) {
    const auto path = Track(c.before);
    std::int64_t length = 0;
    Id3v2Write result;
    // The file without a tag gets kNew, the tagged one gets kOld, the very texts its tag was made
    // from, so there is nothing to change in it.
    ASSERT_FALSE(
        WriteBlockAndId3v2(files_, path, kNewBlock, c.outcome == Id3v2Outcome::NoTag ? kNew : kOld, length, result))
        << c.name;
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(ReadFile(path), c.before.substr(0, c.before.size() - 128) + kNewBlock) << c.name;
    EXPECT_EQ(Inode(path), inode_) << c.name;
    // One 128-byte block takes the place of another, so the length stays what it was.
    EXPECT_EQ(length, static_cast<std::int64_t>(c.before.size())) << c.name;
  }
}

TEST_F(WriteBoth, AnUnreadableTagIsLeftAsItIsWhileTheBlockIsWritten) {
  std::string spoilt = OldTag();
  // The tag header takes 10 bytes and the first frame's id 4 more, so index 14 is the high byte of
  // that frame's size. In version 3 this is a plain big-endian number, and 0x7F there makes it at
  // least 0x7F000000, over two billion bytes.
  spoilt[14] = '\x7F';  // the first frame runs far past the tag
  // A tag whose header claims half of the ID3v1 block as its own.
  const std::size_t length = OldTag().size() + kAudio.size() + 128;
  // The header's size leaves out its own 10 bytes. With a tag of 200 bytes the file has 200 + 5000
  // + 128 = 5328 and the size becomes 5254, so the tag claims to end at 5264, 64 bytes into the
  // block that starts at 5200.
  const std::string intoTheBlock = Resized(OldTag(), static_cast<std::uint32_t>(length - 10 - 64));
  for (const std::string& before : {spoilt + kAudio + kOldBlock, intoTheBlock + kAudio + kOldBlock}) {
    const auto path = Track(before);
    std::int64_t length = 0;
    Id3v2Write result;
    ASSERT_FALSE(WriteBlockAndId3v2(files_, path, kNewBlock, kNew, length, result));
    EXPECT_EQ(result.outcome, Id3v2Outcome::LeftAlone);
    EXPECT_EQ(result.why, Id3v2RenderError::Unreadable);
    EXPECT_EQ(ReadFile(path), before.substr(0, before.size() - 128) + kNewBlock);
    EXPECT_EQ(Inode(path), inode_);
  }
}

TEST_F(WriteBoth, ATrackThatChangedBeforeTheRenameIsNotWrittenAtAll) {
  const std::string before = OldTag() + kAudio + kOldBlock;
  const auto path = Track(before);
  platform::ReplaceOptions options;
  // The change comes at the last moment before the new file takes the name. It is made in place,
  // so the inode stays the same and could not give it away.
  options.beforeRename = [&] {
    WriteFile(path, before + "x");  // another program, in place
  };
  std::int64_t length = 0;
  Id3v2Write result;
  // Unlike a replace that fails for lack of space, this does not fall back to writing the block in
  // place: the other program's bytes must survive whole.
  EXPECT_EQ(WriteBlockAndId3v2(files_, path, kNewBlock, kNew, length, result, nullptr, options),
            platform::NotExpectedFile());
  EXPECT_EQ(ReadFile(path), before + "x");
  EXPECT_EQ(Inode(path), inode_);
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"a.mp3"});
}

TEST_F(WriteBoth, AFolderThatTakesNoNewFileLeavesTheTagAndTheBlockGoesInPlace) {
  // Only the replace fails here. The other calls still go to RecordingFiles, so the block can be
  // written in place.
  struct FullFolder : testing::RecordingFiles {
    std::error_code ReplaceFile(const std::filesystem::path&, const platform::FileIdentity&,
                                const platform::ReplaceWriter&, const platform::ReplaceOptions&) override {
      return std::make_error_code(std::errc::no_space_on_device);
    }
  } full;
  const std::string before = OldTag() + kAudio + kOldBlock;
  const auto path = Track(before);
  std::int64_t length = 0;
  Id3v2Write result;
  // The call succeeds because the block did get written; the error of the replace is kept in
  // result.why.
  ASSERT_FALSE(WriteBlockAndId3v2(full, path, kNewBlock, kNew, length, result));
  EXPECT_EQ(result.outcome, Id3v2Outcome::LeftAlone);
  EXPECT_EQ(result.why, std::errc::no_space_on_device);
  EXPECT_EQ(ReadFile(path), before.substr(0, before.size() - 128) + kNewBlock);
  EXPECT_EQ(Inode(path), inode_);
}

TEST_F(WriteBoth, TheFileAsLoadedIsWhatIsReplacedAndItsIdentityFollows) {
  const std::string before = OldTag() + kAudio + kOldBlock;
  const auto path = Track(before);
  std::error_code ec;
  platform::LoadedFile loaded{platform::PathIdentity(path, ec), false};
  ASSERT_FALSE(ec);
  std::int64_t length = 0;
  Id3v2Write result;
  ASSERT_FALSE(WriteBlockAndId3v2(files_, path, kNewBlock, kNew, length, result, &loaded));
  EXPECT_EQ(result.outcome, Id3v2Outcome::Written);
  // The replace gave the name to a new file, so the identity in `loaded` has to follow, or the
  // next write with it would be refused as someone else's change.
  EXPECT_EQ(loaded.identity, platform::PathIdentity(path, ec));
  // Changed in place by another program since: not written at all.
  const std::string written = ReadFile(path);
  // The length stays the same, so the size alone does not show the change.
  WriteFile(path, written.substr(0, written.size() - 1) + "x");
  const std::string changed = ReadFile(path);
  Id3v2Texts other = kNew;
  other.Title = U"other";
  EXPECT_EQ(WriteBlockAndId3v2(files_, path, kOldBlock, other, length, result, &loaded), platform::NotExpectedFile());
  EXPECT_EQ(ReadFile(path), changed);
}

TEST_F(WriteBoth, ALinkedTrackKeepsItsTagAndGetsTheBlockThroughTheLink) {
  const std::string before = OldTag() + kAudio + kOldBlock;
  WriteFile(dir_ / "real.mp3", before);
  // The target is relative and resolves from the link's own folder, not from the working
  // directory.
  std::filesystem::create_symlink("real.mp3", dir_ / "a.mp3");
  std::int64_t length = 0;
  Id3v2Write result;
  // A new file renamed onto a.mp3 would take the place of the link and leave real.mp3 with its old
  // bytes, so a link rules out the replace and with it the new tag.
  ASSERT_FALSE(WriteBlockAndId3v2(files_, dir_ / "a.mp3", kNewBlock, kNew, length, result));
  EXPECT_EQ(result.outcome, Id3v2Outcome::LeftAlone);
  EXPECT_EQ(result.why, Id3v2RenderError::Link);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "a.mp3"));
  EXPECT_EQ(ReadFile(dir_ / "real.mp3"), before.substr(0, before.size() - 128) + kNewBlock);
  // Loaded through the link: the same.
  std::error_code ec;
  platform::LoadedFile loaded{platform::PathIdentity(dir_ / "real.mp3", ec), true};
  // With the old block written back and the tag never touched, the file equals `before` again.
  ASSERT_FALSE(WriteBlockAndId3v2(files_, dir_ / "a.mp3", kOldBlock, kNew, length, result, &loaded));
  EXPECT_EQ(result.why, Id3v2RenderError::Link);
  EXPECT_EQ(ReadFile(dir_ / "real.mp3"), before);
}

TEST_F(WriteBoth, AFileThatIsNoTrackIsRefusedUntouched) {
  // At most 100 bytes cannot hold a 128-byte block, and the second file is long enough but ends in
  // audio. Without a block the tag is not rewritten either, though kNew differs from it.
  struct Case {
    std::string bytes;
    std::error_code error;
  } cases[] = {
      {OldTag().substr(0, 100), tag::TagFileError::TooShort},
      {OldTag() + kAudio, tag::TagFileError::NoTagBlock},
  };
  for (const auto& c : cases) {
    const auto path = Track(c.bytes);
    std::int64_t length = 0;
    Id3v2Write result;
    EXPECT_EQ(WriteBlockAndId3v2(files_, path, kNewBlock, kNew, length, result), c.error);
    EXPECT_EQ(ReadFile(path), c.bytes);
  }
  std::int64_t length = 0;
  Id3v2Write result;
  EXPECT_EQ(WriteBlockAndId3v2(files_, dir_ / "gone.mp3", kNewBlock, kNew, length, result),
            std::errc::no_such_file_or_directory);
}

TEST_F(WriteBoth, PutBackRestoresTheOldTagAndBlockAroundTheSameAudio) {
  const std::string before = OldTag() + kAudio + kOldBlock;
  const auto path = Track(before);
  std::int64_t length = 0;
  Id3v2Write result;
  ASSERT_FALSE(WriteBlockAndId3v2(files_, path, kNewBlock, kNew, length, result));
  ASSERT_EQ(result.outcome, Id3v2Outcome::Written);
  const std::string written = ReadFile(path);
  const std::string newTag = ReadId3v2Bytes(path);
  EXPECT_EQ(newTag, written.substr(0, static_cast<std::size_t>(testing::TagSize(written))));
  EXPECT_EQ(ReadId3v2Bytes(dir_ / "gone.mp3"), "");
  std::error_code ec;
  // Taken after the write, since the replace made a new file with an identity of its own.
  const platform::FileIdentity identity = platform::PathIdentity(path, ec);

  // Anything but the file the Enter left is refused untouched.
  platform::FileIdentity after;
  // The contents go in pairs, first what is expected now, then what to restore: the tags, then the
  // blocks. Here the expected tag is wrong, next the expected block, and last the change time by
  // one nanosecond. Each of them alone is enough for a refusal.
  EXPECT_EQ(PutBackId3v2(files_, path, identity, OldTag(), OldTag(), kNewBlock, kOldBlock, after),
            platform::NotExpectedFile());
  EXPECT_EQ(PutBackId3v2(files_, path, identity, newTag, OldTag(), kOldBlock, kOldBlock, after),
            platform::NotExpectedFile());
  platform::FileIdentity other = identity;
  other.changeTimeNs += 1;
  EXPECT_EQ(PutBackId3v2(files_, path, other, newTag, OldTag(), kNewBlock, kOldBlock, after),
            platform::NotExpectedFile());
  EXPECT_EQ(ReadFile(path), written);

  ASSERT_FALSE(PutBackId3v2(files_, path, identity, newTag, OldTag(), kNewBlock, kOldBlock, after));
  EXPECT_EQ(ReadFile(path), before);
  // `after` holds the identity of the file as restored, not the one passed in.
  EXPECT_EQ(after, platform::PathIdentity(path, ec));
  EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"a.mp3"});
}

}  // namespace
}  // namespace quillmar::id3v2
