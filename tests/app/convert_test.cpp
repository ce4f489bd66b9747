/*
 * Calls CanConvertSelectedTrack and ConvertSelectedTrack directly, without the menu commands
 * around them. The audio comes from the selected track, the INFO texts from the edit boxes and the
 * last 128 bytes from the block handed in; the results are checked byte by byte and through a
 * separate RIFF reader. The other tests make the conversion impossible or disturb it midway, using
 * a changed file, a hook on the file operations, a size limit or folders without write access.
 * After each failed conversion the track must be as it was, or as the disturbance left it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/main_window/conversion.h"
#include "conversion_fixture.h"
#include "riff_reader.h"

namespace quillmar::testing {
namespace {

using namespace std::string_literals;
using HookOp = HookedFiles::Op;

/// The block the apply road hands over for a conversion.
const std::string kNewBlock = Block("New title", "New artist", "", "2001", "", 13, '\0');

// Base of the suites here. The block handed in differs from the "Old" block of the tracks, so a
// file that kept its old block cannot pass for a converted one.
class ConvertTest : public ConversionFixture {
 protected:
  /// Converts the selected track with kNewBlock, expecting no message.
  bool Convert() { return app::ConvertSelectedTrack(m(), kNewBlock); }
  // The reason is passed without a full stop, which is added here.
  std::u32string Refusal(const std::filesystem::path& track, const std::u32string& why) {
    return U"Cannot convert " + U(track) + U": " + why + U".\r\nThe file was not changed.";
  }
};

struct LayoutCase {
  const char* name;
  std::size_t length;  // L, the track's length before
  // Length of the whole file afterwards. For 1000 bytes it is 892 up to the LIST chunk, plus 8 for
  // that chunk's header and 332 for its content, 1232 in all.
  std::size_t finished;
  // Offset of the LIST chunk: 12 bytes of RIFF header, 8 of data header, the audio, and a pad byte
  // if the audio is odd. That is 20 + 872 = 892, or 20 + 873 + 1 = 894.
  std::size_t listAt;
};

class ConvertLayoutTest : public ConvertTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ConvertLayoutTest, FinishedFileByteForByte) {
  const auto& c = GetParam();
  const std::string original = Mp3(c.length - 128, Block("Old"));
  const auto track = Select("a.mp3", original);
  // Selecting the track fills the boxes from its tag. They are emptied so that the length of the
  // INFO list is a fixed number.
  SetTexts(U"", U"", U"", U"", U"", U"");

  ASSERT_TRUE(Convert());
  const std::string out = ReadFile(track);
  const std::size_t audio = c.length - 128;
  ASSERT_EQ(out.size(), c.finished);
  EXPECT_EQ(out.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32At(out, 4), c.finished - 8);
  EXPECT_EQ(out.substr(8, 8), "RMP3data");
  // The length of the audio alone, without the pad byte and without the old tag block, which is
  // not carried over into the data chunk.
  EXPECT_EQ(Le32At(out, 16), audio);
  EXPECT_EQ(out.substr(20, audio), original.substr(0, audio));
  if (audio % 2) {
    EXPECT_EQ(out[20 + audio], '\0');
  }
  EXPECT_EQ(out.substr(c.listAt, 4), "LIST");
  // 4 bytes for "INFO", 16 chunks with an empty text at 8 + 1 + 1 = 10 bytes each, 32 for ISFT
  // with its 24 bytes of text, and 136 for IID3: 4 + 160 + 32 + 136 = 332.
  EXPECT_EQ(Le32At(out, c.listAt + 4), 332u);
  EXPECT_EQ(out.substr(c.listAt + 8, 4), "INFO");
  // The IID3 chunk comes last, an 8-byte header with length 128 and then the block. This keeps the
  // block in the final 128 bytes of the file, where an ID3v1 reader looks for it.
  EXPECT_EQ(out.substr(c.finished - 136, 8), "IID3\x80\0\0\0"s);
  EXPECT_EQ(out.substr(c.finished - 128), kNewBlock);

  EXPECT_EQ(TempNames(), std::vector<std::string>{});
  // The busy state is entered once for the whole conversion and has been left again at the end.
  EXPECT_EQ(prompts().busyCount(), 1);
  EXPECT_EQ(prompts().busyDepth(), 0);
}

// One length with even audio and one with odd audio. A single byte more in the track makes the
// file two bytes longer, because the pad byte is added as well.
INSTANTIATE_TEST_SUITE_P(Lengths, ConvertLayoutTest,
                         ::testing::Values(LayoutCase{"EvenAudio", 1000, 1232, 892},
                                           LayoutCase{"OddAudioWithPad", 1001, 1234, 894}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertTest, IndependentReaderFindsEveryChunkAndText) {
  const std::string original = Mp3(2001, Block("Old"));
  const auto track = Select("a.mp3", original);
  // The texts all differ, so two fields written in each other's place would show. The album has 40
  // bytes, to prove that INFO texts are not cut to the 30 of an ID3v1 field.
  SetTexts(U"A", U"あ", std::u32string(40, U'x'), U"two", U"Kraut Jazz", U"1999");

  ASSERT_TRUE(Convert());
  const RiffRead r = ReadRiff(ReadFile(track));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.form, "RMP3");
  ASSERT_EQ(r.chunks.size(), 2u);
  EXPECT_EQ(r.chunks[0].id, "data");
  // The reader leaves out the pad byte after the 2001 bytes of audio, so the data compares equal
  // to the audio itself.
  EXPECT_EQ(r.chunks[0].data, original.substr(0, 2001));
  EXPECT_EQ(r.chunks[1].id, "LIST");
  EXPECT_EQ(r.listType, "INFO");
  std::vector<std::string> ids;
  for (const auto& s : r.subChunks) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"INAM", "IART", "IPRD", "ICMT", "IGNR", "ICRD", "ICOP", "IENG", "ISRC",
                                           "ISFT", "IKEY", "ITCH", "ICMS", "IMED", "ISBJ", "IMP3", "ILYC", "IID3"}));
  ASSERT_EQ(r.subChunks.size(), 18u);
  EXPECT_EQ(r.subChunks[0].data, "A\0"s);
  EXPECT_EQ(r.subChunks[1].data, "\x82\xA0\0"s);
  EXPECT_EQ(r.subChunks[2].data, std::string(40, 'x') + '\0');
  EXPECT_EQ(r.subChunks[3].data, "two\0"s);
  EXPECT_EQ(r.subChunks[4].data, "Kraut Jazz\0"s);
  EXPECT_EQ(r.subChunks[5].data, "1999\0"s);
  EXPECT_EQ(r.subChunks[9].data, "MaplewoodTuner Ver 1.02\0"s);
  // A chunk with no text still holds one closing zero byte.
  EXPECT_EQ(r.subChunks[10].data, "\0"s);
  EXPECT_EQ(r.subChunks[17].data, kNewBlock);
}

/// Leaves the selection in place and then changes the file under it, as another program might.
class ConvertRefusalTest : public ConvertTest {
 protected:
  std::filesystem::path track;
  void SetUp() override { track = Select("a.mp3", Mp3(900, Block("Old"))); }
  // Both the check and the conversion itself have to refuse, each with its own message, since
  // either can be called alone. The bytes are read on entry, so this works on whatever the test
  // has just put in the track's place. A busy count of 0 shows that the refusal comes before any
  // work starts.
  void ExpectRefused(const std::u32string& why) {
    const std::string before = ReadFile(track);
    prompts().ExpectMsgBox(Critical(Refusal(track, why)));
    EXPECT_FALSE(app::CanConvertSelectedTrack(m()));
    prompts().ExpectMsgBox(Critical(Refusal(track, why)));
    EXPECT_FALSE(Convert());
    EXPECT_EQ(ReadFile(track), before);
    EXPECT_EQ(prompts().busyCount(), 0);
  }
};

TEST_F(ConvertRefusalTest, FileThatNoLongerEndsInATagBlock) {
  // The file is rewritten under the same name. The refusal names the missing block, not a change
  // on disk.
  WriteFile(track, Mp3(1000, ""));
  ExpectRefused(U"it does not end in a TAG block");
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(ConvertRefusalTest, FileOf128BytesOrLess) {
  // Exactly at the limit: the file does end in a TAG block, but there is no audio in front of it.
  WriteFile(track, Block("Only a block"));
  ExpectRefused(U"it is 128 bytes long or shorter");
}

TEST_F(ConvertRefusalTest, FolderOrLinkInTheTracksPlace) {
  const auto target = work() / "target.mp3";
  WriteFile(target, Mp3(900, Block("Linked")));
  std::filesystem::remove(track);
  std::filesystem::create_symlink(target, track);
  // A link that was not there when the track was loaded.
  const std::u32string changed = U(track) + U" changed on disk since it was loaded.\r\nThe file was not changed.";
  prompts().ExpectMsgBox(Critical(changed));
  EXPECT_FALSE(app::CanConvertSelectedTrack(m()));
  prompts().ExpectMsgBox(Critical(changed));
  EXPECT_FALSE(Convert());
  EXPECT_EQ(ReadFile(target), Mp3(900, Block("Linked")));
  // One that was there is refused as such.
  m().LoadSelectedTrack();
  ExpectRefused(U"it is a symbolic link");
  EXPECT_EQ(ReadFile(target), Mp3(900, Block("Linked")));
  std::filesystem::remove(track);
  std::filesystem::create_directory(track);
  // Done by hand instead of through ExpectRefused, which would read the track's bytes, and a
  // folder has none.
  prompts().ExpectMsgBox(Critical(Refusal(track, U"it is not a regular file")));
  EXPECT_FALSE(app::CanConvertSelectedTrack(m()));
}

// No message is queued, because without a selection there is no track to name in one.
TEST_F(ConvertRefusalTest, NoEntrySelectedIsRefusedSilently) {
  m().List1.SetListIndex(-1);
  EXPECT_FALSE(app::CanConvertSelectedTrack(m()));
  EXPECT_FALSE(Convert());
  EXPECT_EQ(ReadFile(track), Mp3(900, Block("Old")));
}

/// Names an earlier build used in the program folder mean nothing now: they
/// neither stop a conversion nor are touched by it, a link among them included.
class LeftoverTest : public ConvertRefusalTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeftoverTest, OldTemporaryNamesAreNeitherTrustedNorTouched) {
  const auto leftover = program() / GetParam();
  const auto victim = work() / "victim.txt";
  WriteFile(victim, "keep me");
  // For this one name the leftover is a link, so anything written to it would end up in the victim
  // file. The parameter is compared as a std::string, since two char pointers would be compared by
  // address.
  if (GetParam() == "temp2.tmp"s) std::filesystem::create_symlink(victim, leftover);
  else WriteFile(leftover, "from an earlier run");
  EXPECT_TRUE(Convert());
  EXPECT_EQ(ReadRiff(ReadFile(track)).error, "");
  EXPECT_EQ(ReadFile(leftover), GetParam() == "temp2.tmp"s ? "keep me" : "from an earlier run");
  EXPECT_EQ(ReadFile(victim), "keep me");
}

INSTANTIATE_TEST_SUITE_P(Names, LeftoverTest,
                         ::testing::Values("temphead.bin", "temp1.tmp", "temp2.tmp", "quillmar-convert.journal"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "temp1.tmp" becomes "temp1_tmp".
                           std::string n = info.param;
                           for (char& ch : n)
                             if (ch == '.' || ch == '-') ch = '_';
                           return n;
                         });

// The track swapped, just before the finished file would take its name, for
// a link to another file or for another file: nothing is written through the
// link, the swapped-in file keeps its bytes, no new file stays behind.
TEST_F(ConvertTest, TrackSwappedDuringTheConversionIsLeftAsItIs) {
  // The rounds use different track names, because the link left by the first round still stands
  // under a.mp3.
  for (bool link : {true, false}) {
    const std::string original = Mp3(900, Block("Old"));
    const auto track = Select(link ? "a.mp3" : "b.mp3", original);
    const auto victim = work() / "victim.txt";
    WriteFile(victim, "keep me");
    // For a replacement the hook runs right before the rename, when the new file is already
    // written. The swap thus happens at the last possible moment.
    files().hook = [&](HookOp op, const std::filesystem::path& target, const std::filesystem::path&) {
      if (op != HookOp::Replace) return std::error_code{};
      std::filesystem::remove(target);
      // The other file gets the same bytes as the original, so the swap can be noticed only by
      // which file it is, not by its content.
      if (link) std::filesystem::create_symlink(victim, target);
      else WriteFile(target, original);
      return std::error_code{};
    };
    prompts().ExpectMsgBox(Critical(U(track) + U" changed on disk since it was loaded.\r\nThe file was not changed."));
    EXPECT_FALSE(Convert());
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(std::filesystem::is_symlink(track), link);
    EXPECT_EQ(ReadFile(track), link ? "keep me" : original);
    std::vector<std::string> names{"victim.txt", link ? "a.mp3" : "b.mp3"};
    // In the second round the folder also holds the a.mp3 of the first.
    if (!link) names.insert(names.begin(), "a.mp3");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(work()), names);
    // The hook refers to variables of this round, so it must be gone before they are.
    files().hook = nullptr;
  }
}

TEST_F(ConvertTest, CopyThatFailsLeavesTheTrackAndNoNewFile) {
  const std::string original = Mp3(901, Block("Old"));
  const auto track = Select("a.mp3", original);
  // Only the copying of the audio fails; every other step goes through.
  files().hook = [&](HookOp op, const std::filesystem::path&, const std::filesystem::path&) {
    return op == HookOp::Copy ? std::make_error_code(std::errc::io_error) : std::error_code{};
  };
  prompts().ExpectMsgBox(Critical(U"Cannot convert " + U(track) +
                                  U": cannot write the RIFF file beside it (Input/output error).\r\nThe file was not "
                                  U"changed."));
  EXPECT_FALSE(Convert());
  EXPECT_EQ(ReadFile(track), original);
  EXPECT_EQ(Names(work()), std::vector<std::string>{"a.mp3"});
  // No waiting took place, so the failed copy was not tried again after a pause.
  EXPECT_TRUE(files().sleeps.empty());
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

/// Lets the test process write no file past `bytes`, as a full disk or quota would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG instead,
    // which the code under test can report.
    old_signal_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit l = old_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  // Puts the limit back before the signal handling. The other way round, a write in between could
  // still end the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_signal_);
  }
  // A copy would restore the old values a second time, possibly while another limit is in force.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_signal_;
};

TEST_F(ConvertTest, NewFileThatCannotGrowLeavesTheTrackAsItWas) {
  // 872 + 128 = 1000 bytes, exactly the limit set below, while the finished RIFF file needs more
  // than 1200. The limit lasts only for the inner block, so the checks after it run without it.
  const std::string original = Mp3(872, Block("Old"));
  const auto track = Select("a.mp3", original);
  prompts().ExpectMsgBox(Critical(U"Cannot convert " + U(track) +
                                  U": cannot write the RIFF file beside it (File too large).\r\nThe file was not "
                                  U"changed."));
  {
    // No file may pass the track's own length, as on a full disk.
    FileSizeLimit limit(1000);
    EXPECT_FALSE(Convert());
  }
  EXPECT_EQ(ReadFile(track), original);
  EXPECT_TRUE(files().sleeps.empty());
  EXPECT_EQ(Names(work()), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(ConvertTest, UnwritableProgramFolderFallsBackToThePerUserFolder) {
  const std::string original = Mp3(900, Block("Old"));
  std::filesystem::permissions(program(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  std::filesystem::remove(program() / "quillmar.lock");
  // The fixture's window was started while the program folder could still be written. A new one
  // has to be started for the other folder to be chosen.
  Recreate();
  m().Startup({});
  const auto track = Select("a.mp3", original);

  ASSERT_TRUE(Convert());
  EXPECT_EQ(ReadRiff(ReadFile(track)).error, "");
  struct stat st {};
  // Looks at the entry itself and would not follow a link. The folder has to be open to its owner
  // alone.
  ASSERT_EQ(::lstat(userState().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Besides the lock, only the undo history, which holds the conversion.
  EXPECT_EQ(Names(userState()), (std::vector<std::string>{"quillmar.lock", "undo-history", "undo-history.lock"}));
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
  EXPECT_EQ(Names(work()), std::vector<std::string>{"a.mp3"});
}

TEST_F(ConvertTest, TrackOnAnotherFileSystemEndsTheSame) {
  OtherFileSystemDir other;
  if (other.path().empty()) GTEST_SKIP() << "no second file system";
  const std::string original = Mp3(3001, Block("Old"));
  // The same bytes converted in the work folder first, as the pattern for the result on the other
  // file system.
  const auto reference = Select("reference.mp3", original);
  ASSERT_TRUE(Convert());
  const auto track = other.path() / "a.mp3";
  WriteFile(track, original);
  // Select would write the track into the work folder, so the file is written by hand and only
  // added to the list here.
  SelectPath(track);

  ASSERT_TRUE(Convert());
  EXPECT_EQ(ReadFile(track), ReadFile(reference));
  EXPECT_EQ(Names(other.path()), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(ConvertTest, NoWritableFolderForTheTemporaryFiles) {
  const std::string original = Mp3(900, Block("Old"));
  std::filesystem::permissions(program(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  // A plain file where the state folder's parent should be: no folder can be made below it, hence
  // "Not a directory" in the message.
  const auto notAFolder = work() / "state-file";
  WriteFile(notAFolder, "");
  // Covers the fixture's own value until the end of this test, then brings it back.
  ScopedEnv env("XDG_STATE_HOME", notAFolder.string());
  Recreate();
  m().Startup({});
  const auto track = Select("a.mp3", original);
  prompts().ExpectMsgBox(
      Critical(Refusal(track, U"there is no writable folder for Quillmar's state (" + U(program()) +
                                  U" is not writable, and " + U(notAFolder / "quillmar") + U": Not a directory)")));
  EXPECT_FALSE(app::CanConvertSelectedTrack(m()));
  EXPECT_EQ(ReadFile(track), original);
}

TEST_F(ConvertTest, RiffFileThatWouldPassFourGibibytesIsRefused) {
  const auto track = Select("big.mp3", Mp3(900, Block("Old")));
  // Sparse tracks: with all boxes empty the RIFF size is L + 224, and one
  // more for the pad byte of odd audio.
  auto makeTrack = [&](std::int64_t length) {
    // Emptied first and then stretched, so everything before the block is a hole that takes next
    // to no disk space.
    const int fd = ::open(track.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, length), 0);
    const std::string block = Block("Big");
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), length - 128), 128);
    ::close(fd);
  };
  SetTexts(U"", U"", U"", U"", U"", U"");
  // The largest length that fits. The audio is even, so the RIFF size is L + 224 = 0xFFFFFFFE,
  // still within 32 bits.
  makeTrack(0xFFFFFFFFll - 225);
  m().LoadSelectedTrack();
  // Loading has filled the boxes from the block again. With "Big" left in the title, INAM would
  // take 12 bytes instead of 10 and push the size over the limit.
  SetTexts(U"", U"", U"", U"", U"", U"");
  EXPECT_TRUE(app::CanConvertSelectedTrack(m()));
  // One byte more makes the audio odd and adds the pad byte. L + 225 is then 0x100000000, the
  // first value that 32 bits cannot hold.
  makeTrack(0xFFFFFFFFll - 224);
  m().LoadSelectedTrack();
  SetTexts(U"", U"", U"", U"", U"", U"");
  prompts().ExpectMsgBox(Critical(Refusal(track, U"the RIFF file would be larger than 4 GiB")));
  // Only the check is called in this test, so no file of four gibibytes is ever written.
  EXPECT_FALSE(app::CanConvertSelectedTrack(m()));
  EXPECT_EQ(std::filesystem::file_size(track), 0xFFFFFFFFull - 224);
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quillmar::testing
