// The ID3v2 tag from the command line: `show` prints it, `set --id3v2`
// writes it by the rules of the window's "Also write ID3v2".
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "cli_fixture.h"
#include "platform/utf8.h"
#include "support/id3v2_fixture.h"

namespace quillmar::testing {
namespace {

// Adds to the fixture what a tag at the front of a file needs: writing one before the audio,
// cutting it off again for a frame by frame check, and encoding text as code page 932.
class Id3v2Cli : public CliTest {
 protected:
  /// work()/name: `front`, the audio, `block`.
  void Tagged(const std::string& name, const std::string& front, const std::string& block) {
    WriteFile(work() / name, front + Mp3(kBody, block));
  }
  std::string FrontOf(const std::string& name) const {
    const std::string bytes = Disk(name);
    return bytes.substr(0, static_cast<std::size_t>(TagSize(bytes)));
  }
  std::string E(const std::u32string& s) const { return codec_.Encode(s); }
};

std::string Text16(const std::u32string& s) { return Utf16Body(s); }

TEST_F(Id3v2Cli, ShowPrintsTheVersionEachTextItsEncodingAndWhatDiffers) {
  // A v2.4 tag and nothing else; and an old ripper's Shift-JIS frames beside an ID3v1 block.
  WriteFile(work() / "v24.mp3",
            RawTag(4, {RawFrame(4, "TIT2", "\x03" + std::string("夜明け")), RawFrame(4, "TPE1", Text16(U"由紀さおり")),
                       RawFrame(4, "TDRC", Latin1Body("1969-07-20"))}) +
                std::string(kBody, '\x55'));
  // The title frame is marked Latin-1 but holds code page 932 bytes, and "(13)" is a genre by
  // number. Read rightly, both agree with the ID3v1 block, so no "differs" line is expected for
  // this file.
  Tagged("sjis.mp3",
         RawTag(3, {RawFrame(3, "TIT2", Latin1Body(E(U"夜明け"))), RawFrame(3, "TCON", Latin1Body("(13)"))}),
         Block(E(U"夜明け"), "", "", "", "", 13));
  const CliRun r = Run({"show", "v24.mp3", "sjis.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The first file has no ID3v1 block, so each field with text in its ID3v2 tag differs from
  // nothing; album, comment and genre are empty on both sides and are not listed. The date
  // 1969-07-20 is shown as its year. In the second file 6/30 counts bytes: three kanji of two
  // bytes each.
  EXPECT_EQ(r.out,
            "v24.mp3\n"
            "  kind:    no tag\n"
            "  id3v2:   2.4\n"
            "    title:   夜明け (utf8)\n"
            "    artist:  由紀さおり (utf16)\n"
            "    album:   \n"
            "    year:    1969 (latin1)\n"
            "    comment: \n"
            "    genre:   \n"
            "    differs: title, artist, year\n"
            "\n"
            "sjis.mp3\n"
            "  kind:    ID3\n"
            "  title:   夜明け (6/30)\n"
            "  artist:   (0/30)\n"
            "  album:    (0/30)\n"
            "  year:     (0/4)\n"
            "  comment:  (0/30)\n"
            "  genre:   13 Pop\n"
            "  id3v2:   2.3\n"
            "    title:   夜明け (shift-jis-in-latin1)\n"
            "    artist:  \n"
            "    album:   \n"
            "    year:    \n"
            "    comment: \n"
            "    genre:   Pop (latin1)\n");

  const CliRun j = Run({"show", "--json", "v24.mp3"});
  ASSERT_EQ(j.status, 0) << j.err;
  const nlohmann::json v = nlohmann::json::parse(j.out)["id3v2"];
  EXPECT_EQ(v["version"], "2.4");
  EXPECT_EQ(v["title"], (nlohmann::json{{"text", "夜明け"}, {"encoding", "utf8"}}));
  // A field without a frame still has an entry, with empty text and a null encoding; a file
  // without any ID3v2 tag has null for the whole object, as checked below.
  EXPECT_EQ(v["album"], (nlohmann::json{{"text", ""}, {"encoding", nullptr}}));
  EXPECT_EQ(v["differs"], (nlohmann::json{"title", "artist", "year"}));
  Track("plain.mp3", Block("Plain"));
  EXPECT_TRUE(nlohmann::json::parse(Run({"show", "--json", "plain.mp3"}).out)["id3v2"].is_null());
}

TEST_F(Id3v2Cli, SetWritesOnlyTheFieldsGivenWholeIntoTheTagAndRepairsShiftJis) {
  // 18 characters are 36 bytes in code page 932, so the ID3v1 title below holds just the first 15.
  // Filling this frame from ID3v1 would lose the last three.
  const std::string title = RawFrame(3, "TIT2", Text16(U"きみと歩いた道、もう一度だけ振り返る"));
  const std::string artist = RawFrame(3, "TPE1", Latin1Body(E(U"由紀さおり")));
  const std::string genre = RawFrame(3, "TCON", Latin1Body("J-Pop Live"));
  const std::string front = RawTag(3, {title, artist, RawFrame(3, "TALB", Latin1Body("Old")), genre});
  Tagged("a.mp3", front, Block(E(U"きみと歩いた道、もう一度だけ振"), E(U"由紀さおり"), "Old", "", "", 255));
  // 27 characters, 54 bytes in code page 932: too long for the 30-byte ID3v1 field, but not for a
  // frame.
  const std::u32string album = U"新しいアルバム完全版・リマスター・ボーナストラック付き";
  const CliRun r = Run({"set", "--id3v2", "--album", platform::ToUtf8(album), "a.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto frames = RawFrames(FrontOf("a.mp3"));
  // Still four frames in their old order: the album replaces the old TALB in its place instead of
  // being added at the end.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].bytes, title);
  EXPECT_EQ(frames[1].bytes, RawFrame(3, "TPE1", Text16(U"由紀さおり")));  // repaired
  EXPECT_EQ(frames[2].bytes, RawFrame(3, "TALB", Text16(album)));          // whole, as given
  EXPECT_EQ(frames[3].bytes, genre);
  const std::string now = Disk("a.mp3");
  // The ID3v1 copy cut on a character boundary; the genre byte as it was.
  EXPECT_EQ(now.substr(now.size() - 128 + 63, 30), E(U"新しいアルバム完全版・リマスタ"));
  // The genre frame's text does not find its way into the ID3v1 byte, since no genre was given.
  EXPECT_EQ(static_cast<std::uint8_t>(now.back()), 255);
  // Without --id3v2 the limit holds and the front stays.
  const CliRun refused = Run({"set", "--album", platform::ToUtf8(album), "a.mp3"});
  // The same 54 bytes are now an error, not a cut, and the file keeps what the first run wrote.
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(Disk("a.mp3"), now);
}

TEST_F(Id3v2Cli, SetCreatesTheTagAFileLacks) {
  Track("a.mp3", Block(E(U"夜明け"), "Saori Yuki", "", "1969", "", 13));
  const std::string before = Disk("a.mp3");
  const CliRun r = Run({"set", "--id3v2", "--comment", "note", "a.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The new tag takes over the ID3v1 values along with the comment given. The empty album gets no
  // frame, genre byte 13 becomes the text "Pop", and only the title, which Latin-1 cannot hold, is
  // written as UTF-16.
  const std::string front =
      RawTag(3,
             {RawFrame(3, "TIT2", Text16(U"夜明け")), RawFrame(3, "TPE1", Latin1Body("Saori Yuki")),
              RawFrame(3, "TYER", Latin1Body("1969")), RawFrame(3, "COMM", CommentBody("XXX", "", "note")),
              RawFrame(3, "TCON", Latin1Body("Pop"))},
             1024);
  const std::string now = Disk("a.mp3");
  EXPECT_EQ(now.substr(0, front.size()), front);
  // The 300 audio bytes follow the new tag directly and unchanged; the old file's last 128 bytes,
  // its ID3v1 block, are left out because the comment in them changed.
  EXPECT_EQ(now.substr(front.size(), before.size() - 128), before.substr(0, before.size() - 128));
  // The comment starts at byte 97 of the block: 3 for "TAG", three fields of 30 and 4 for the
  // year.
  EXPECT_EQ(now.substr(now.size() - 128 + 97, 4), "note");
}

/// The access time of work()/name, in seconds.
std::int64_t AccessSeconds(const std::filesystem::path& path) {
  // Zeroed, so a failed stat marks the test as failed and returns 0, not a random time.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_atim.tv_sec;
}

TEST_F(Id3v2Cli, ShowingAndWritingTagsLeaveTheTracksAccessTimesAsTheyWere) {
  // A file system that records no reads shows nothing here.
  const std::filesystem::path probe = work() / "probe.mp3";
  WriteFile(probe, Mp3(kBody, Block("Probe")));
  // Only the access time goes back; UTIME_OMIT keeps the fresh modification time. A file system
  // mounted with relatime records a read when the access time is older than the modification time,
  // so this makes the next read count.
  const timespec old[2] = {{978307200, 0}, {0, UTIME_OMIT}};  // 2001-01-01
  ASSERT_EQ(::utimensat(AT_FDCWD, probe.c_str(), old, 0), 0);
  (void)ReadFile(probe);
  // The probe was just read, so an unmoved time means reads are not recorded and the checks below
  // would pass whatever the commands did.
  if (AccessSeconds(probe) == 978307200) GTEST_SKIP() << "this file system does not record reads";

  Tagged("v2.mp3", RawTag(3, {RawFrame(3, "TIT2", Latin1Body("Front"))}), Block("Back"));
  WriteFile(work() / "riff.mp3", "RIFF" + Mp3(kBody, Block("In RIFF")));
  Track("plain.mp3", Block("Plain"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", "v2.mp3", "riff.mp3", "plain.mp3"},
        std::vector<std::string>{"show", "--json", "v2.mp3", "riff.mp3", "plain.mp3"},
        std::vector<std::string>{"set", "--id3v2", "--year", "2001", "v2.mp3", "plain.mp3"}}) {
    // Set back before each command, so that a failure names the command that caused it.
    for (const char* name : {"v2.mp3", "riff.mp3", "plain.mp3"})
      ASSERT_EQ(::utimensat(AT_FDCWD, (work() / name).c_str(), old, 0), 0);
    const CliRun r = Run(args);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    // stat does not read the file's contents, so checking the time does not move it.
    for (const char* name : {"v2.mp3", "riff.mp3", "plain.mp3"})
      EXPECT_EQ(AccessSeconds(work() / name), 978307200) << args[0] << " " << args[1] << ": " << name;
  }
}

}  // namespace
}  // namespace quillmar::testing
