/*
 * Checks how the bytes of an import file are told to be a cue sheet, a freedb entry or a plain
 * title file, and how artist, album and track titles are read from each. All the ReadCase entries
 * go through one test, which checks the kind first and the texts after it. Title files that
 * resemble the other two forms are among them, as a wrong guess would lose their first lines. A
 * separate test covers the limit on track numbers in ParseCddb.
 */
#include "import/import_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/cp932_codec.h"
#include "support/fake_prompts.h"

namespace quillmar::import {
namespace {

using testing::Utf8;

// Gives the bytes of a Shift-JIS file. Japanese text in a plain narrow literal stands for a UTF-8
// file instead, so a case picks its encoding by passing through here or not.
std::string Sjis(const std::u32string& text) { return platform::Cp932Codec().Encode(text); }

// One file and what must be read from it. In a cue sheet the place of a line decides its meaning:
// TITLE before the first TRACK line names the album, after it the current track, so the cases have
// commands in both places.
struct ReadCase {
  // Becomes the end of the test's name, where gtest takes only ASCII letters, digits and
  // underscores, and no name twice.
  const char* name;
  std::string bytes;
  ImportKind kind;
  std::u32string artist;
  std::u32string album;
  // The position is the track's place in the list. A track without a title keeps its place as an
  // empty string, or the later titles would move up by one.
  std::vector<std::u32string> titles;
};

class ImportFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ImportFileTest, TellsTheKindAndReadsArtistAlbumAndTitles) {
  const ReadCase& c = GetParam();
  platform::Cp932Codec codec;
  // A first word such as Title does not make a cue sheet. "Title Fight" with a line TRACK 01 AUDIO
  // two lines below stays a title file: line one is the artist, line two the album and the TRACK
  // line a title.
  EXPECT_EQ(DetectImportKind(c.bytes), c.kind);
  // The kind is not passed on, so ParseImportFile has to reach it from the bytes by itself.
  const ImportTitleFile file = ParseImportFile(codec, c.bytes);
  EXPECT_EQ(Utf8(file.artist), Utf8(c.artist));
  EXPECT_EQ(Utf8(file.album), Utf8(c.album));
  std::vector<std::string> got, want;
  for (const auto& t : file.titles) got.push_back(Utf8(t));
  for (const auto& t : c.titles) want.push_back(Utf8(t));
  EXPECT_EQ(got, want);
}

// A cue sheet as EAC writes one: Shift-JIS, CR LF, REM lines, a gap before
// track 2, one FILE line per track.
const std::string kEacCue = Sjis(
    U"REM GENRE J-Pop\r\nREM DATE 1998\r\nREM DISCID 8A0B3C0D\r\nREM COMMENT \"ExactAudioCopy v1.6\"\r\n"
    U"PERFORMER \"夜の歌手\"\r\nTITLE \"夜の盤\"\r\n"
    U"FILE \"01 一曲目.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"一曲目\"\r\n    PERFORMER \"夜の歌手\"\r\n"
    U"    INDEX 01 00:00:00\r\n"
    U"FILE \"02 ソース.wav\" WAVE\r\n  TRACK 02 AUDIO\r\n    TITLE \"ソース\"\r\n    INDEX 00 04:01:20\r\n"
    U"    INDEX 01 04:03:00\r\n"
    U"FILE \"03.wav\" WAVE\r\n  TRACK 03 AUDIO\r\n    FLAGS DCP\r\n    ISRC JPXX09800001\r\n"
    U"    INDEX 01 00:00:00\r\n"
    U"FILE \"04.wav\" WAVE\r\n  TRACK 04 AUDIO\r\n    TITLE \"表\"\r\n    INDEX 01 00:00:00\r\n");

// In CddbShiftJisQuirks 長い takes four bytes and is cut after three, so the two TTITLE1 lines must
// be joined as bytes before decoding. ソn is 83 5C 6E: looked at byte by byte, 5C 6E would be the
// escape \n and become a space. TTITLE2 ahead of TTITLE0 still gives 一, an empty title and 三, as
// the number sets the place and not the order. A DTITLE without a slash serves as both artist and
// album. In cue sheets only the outer quotes go, so "Say "Hi"" keeps the inner pair.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportFileTest,
    ::testing::Values(
        // Track 3 has no TITLE: an empty title keeps track 4's title on track 4.
        ReadCase{"EacCueShiftJis",
                 kEacCue,
                 ImportKind::CueSheet,
                 U"夜の歌手",
                 U"夜の盤",
                 {U"一曲目", U"ソース", U"", U"表"}},
        ReadCase{"CueLfUnquotedLowerCaseTabs",
                 "performer Night Singer\ntitle\tNight Album \nfile \"a.flac\" WAVE\n\ttrack 1 audio\n"
                 "\t\ttitle One  Two\n\t\tindex 01 00:00:00\n\ttrack 2 audio\n\t\ttitle \"Say \"Hi\"\"\n",
                 ImportKind::CueSheet,
                 U"Night Singer",
                 U"Night Album",
                 {U"One  Two", U"Say \"Hi\""}},
        ReadCase{"CueUtf8WithMark",
                 "\xEF\xBB\xBFTITLE \"夜の盤\"\r\nFILE \"x.wav\" WAVE\r\nTRACK 01 AUDIO\r\nTITLE \"一曲目\"\r\n",
                 ImportKind::CueSheet,
                 U"",
                 U"夜の盤",
                 {U"一曲目"}},
        // Tracks of their own performers: without a disc PERFORMER they give it when they agree ...
        ReadCase{"CueTracksAgreeOnPerformer",
                 "TITLE \"Split\"\nFILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nPERFORMER \"A\"\nTITLE \"t1\"\n"
                 "TRACK 02 AUDIO\nTITLE \"t2\"\nPERFORMER \"A\"\n",
                 ImportKind::CueSheet,
                 U"A",
                 U"Split",
                 {U"t1", U"t2"}},
        // ... and nothing when they differ; a disc PERFORMER always wins.
        ReadCase{"CueTracksDifferNoDiscPerformer",
                 "TITLE \"Mix\"\nFILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nPERFORMER \"A\"\nTITLE \"t1\"\n"
                 "TRACK 02 AUDIO\nPERFORMER \"B\"\nTITLE \"t2\"\n",
                 ImportKind::CueSheet,
                 U"",
                 U"Mix",
                 {U"t1", U"t2"}},
        ReadCase{"CueDiscPerformerWins",
                 "PERFORMER \"VA\"\nFILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nPERFORMER \"A\"\nTITLE \"t1\"\n"
                 "TRACK 02 AUDIO\nPERFORMER \"B\"\nTITLE \"t2\"\n",
                 ImportKind::CueSheet,
                 U"VA",
                 U"",
                 {U"t1", U"t2"}},
        // freedb's form: comments, CR LF and LF mixed, a long title over two
        // lines cut inside a double-byte character, DTITLE over two lines,
        // escapes, a backslash as second byte of ソ that is no escape.
        ReadCase{"CddbShiftJisQuirks",
                 "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\r\n# Disc length: 2710 seconds\r\n"
                 "DISCID=8a0b3c0d\r\nDTITLE=" +
                     Sjis(U"夜の歌手 / 夜") + "\n" + "DTITLE=" + Sjis(U"の盤") +
                     "\r\nDYEAR=1998\r\nDGENRE=J-Pop\r\nTTITLE0=" + Sjis(U"一曲目") + "\r\nTTITLE1=" +
                     Sjis(U"長い").substr(0, 3) + "\r\nTTITLE1=" + Sjis(U"長い").substr(3) + Sjis(U"曲\\nの名") +
                     "\r\nTTITLE2=" + Sjis(U"ソn") + "\r\nTTITLE3=a\\\\b\\tc\r\nEXTD=\r\nEXTT0=\r\nPLAYORDER=\r\n",
                 ImportKind::Cddb,
                 U"夜の歌手",
                 U"夜の盤",
                 {U"一曲目", U"長い曲 の名", U"ソn", U"a\\b c"}},
        ReadCase{"CddbUtf8NoSlashGapsAndOrder",
                 "DTITLE=夜の歌手\nTTITLE2=三\nTTITLE0=一\n",
                 ImportKind::Cddb,
                 U"夜の歌手",
                 U"夜の歌手",
                 {U"一", U"", U"三"}},
        // Commands other rippers add, before the first track and inside one.
        ReadCase{"CueWithOtherRippersCommands",
                 "REM COMMENT \"x\"\nCATALOG 4988001234567\nUPC_EAN 4988001234567\nARRANGER \"Someone\"\n"
                 "PERFORMER \"P\"\nTITLE \"Disc\"\nFILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"t1\"\n"
                 "COMPOSER \"C\"\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTITLE \"t2\"\n",
                 ImportKind::CueSheet,
                 U"P",
                 U"Disc",
                 {U"t1", U"t2"}},
        // Title files that look a little like the others stay title files.
        ReadCase{"TitleFileInCapitalsBeforeATrackLine",
                 "ABBA GOLD\r\nGREATEST HITS\r\nTRACK 01 AUDIO\r\n",
                 ImportKind::TitleFile,
                 U"ABBA GOLD",
                 U"GREATEST HITS",
                 {U"TRACK 01 AUDIO"}},
        ReadCase{"TitleFileOfABandCalledTrack",
                 "Track Star\r\nAlbum\r\nOne\r\n",
                 ImportKind::TitleFile,
                 U"Track Star",
                 U"Album",
                 {U"One"}},
        ReadCase{"TitleFileOfAnAlbumCalledTitle",
                 "Title Fight\r\nHyperview\r\nTRACK 01 AUDIO\r\n",
                 ImportKind::TitleFile,
                 U"Title Fight",
                 U"Hyperview",
                 {U"TRACK 01 AUDIO"}},
        ReadCase{"TitleFileStartingWithHash",
                 "#1 Hits\r\nBest\r\nDTITLE\r\n",
                 ImportKind::TitleFile,
                 U"#1 Hits",
                 U"Best",
                 {U"DTITLE"}},
        ReadCase{
            "TitleFileWithAnEqualsTitle", "A\r\nB\r\nDTITLE=x\r\n", ImportKind::TitleFile, U"A", U"B", {U"DTITLE=x"}},
        ReadCase{"EmptyIsATitleFile", "", ImportKind::TitleFile, U"", U"", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers start at 0, so the last one accepted is kMaxCddbTracks - 1.
TEST(CddbCap, TrackTitlesPastTheCapAreIgnored) {
  platform::Cp932Codec codec;
  // The cap itself is the first number refused; 99999999 lies far beyond it. Since gaps are filled
  // with empty titles, taking that one would grow the list to 100 million entries.
  const ImportTitleFile file =
      ParseCddb(codec, "DTITLE=a / b\nTTITLE0=x\nTTITLE" + std::to_string(kMaxCddbTracks) + "=y\nTTITLE99999999=z\n");
  ASSERT_EQ(file.titles.size(), 1u);
  EXPECT_EQ(Utf8(file.titles[0]), "x");
}

}  // namespace
}  // namespace quillmar::import
