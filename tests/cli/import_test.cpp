/*
 * Checks the import command, which takes artist, album and titles from its first argument and
 * writes them to the tracks that follow. The order of the tracks decides which title each one
 * gets. Whole files are compared, so a change to a field the import should leave alone fails too.
 */
#include "cli_fixture.h"

namespace quillmar::testing {
namespace {

class ImportTest : public CliTest {};

TEST_F(ImportTest, TitlesGoToTheFilesInOrderArtistAndAlbumToAll) {
  WriteFile(work() / "titles.txt", Cp932("歌手") + "\r\nAlbum\r\nFirst\r\n" + Cp932("二番") + "\r\n");
  Track("a.mp3", Block("a", "old", "old", "1999", "c", 13));
  Track("b.mp3", Block("b"));
  Track("c.mp3", Block("Keep"));
  const CliRun r = Run({"import", "titles.txt", "a.mp3", "b.mp3", "c.mp3"});
  // Running out of titles is only a notice: the third file keeps its own title, still gets artist
  // and album, and the status stays 0.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "quillmar-cli: c.mp3: titles.txt has no title for file 3; its title is kept.\n");
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("First", Cp932("歌手"), "Album", "1999", "c", 13)));
  EXPECT_EQ(Disk("b.mp3"), Mp3(kBody, Block(Cp932("二番"), Cp932("歌手"), "Album")));
  EXPECT_EQ(Disk("c.mp3"), Mp3(kBody, Block("Keep", Cp932("歌手"), "Album")));
}

TEST_F(ImportTest, CueSheetsAndCddbFilesAreReadByTheirContent) {
  // A cue sheet named .txt and a CDDB file without an extension.
  WriteFile(work() / "disc.txt", "REM DATE 2001\r\nPERFORMER \"" + Cp932("歌手") +
                                     "\"\r\nTITLE \"Album\"\r\nFILE \"x.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                                     "    TITLE \"First\"\r\n  TRACK 02 AUDIO\r\n    INDEX 00 01:00:00\r\n");
  // DTITLE splits at " / " into artist and album, and TTITLE0, counted from zero, belongs to the
  // first file.
  WriteFile(work() / "8a0b3c0d", "# xmcd\nDTITLE=Art / Alb\nTTITLE0=" + Cp932("一番") + "\n");
  Track("a.mp3", Block("a"));
  Track("b.mp3", Block("b"));
  CliRun r = Run({"import", "disc.txt", "a.mp3", "b.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The sheet's performer and title serve as artist and album for both tracks; its REM DATE is not
  // written as the year.
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("First", Cp932("歌手"), "Album")));
  // The cue sheet's second track has no title: an empty one.
  EXPECT_EQ(Disk("b.mp3"), Mp3(kBody, Block("", Cp932("歌手"), "Album")));

  r = Run({"import", "8a0b3c0d", "a.mp3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block(Cp932("一番"), "Art", "Alb")));
}

TEST_F(ImportTest, AnOverLongTitleIsRefusedForItsFileOnly) {
  // One byte over the 30-byte title field.
  WriteFile(work() / "titles.txt", "Art\nAlb\n" + std::string(31, 'x') + "\nFine\n");
  Track("a.mp3", Block("a"));
  Track("b.mp3", Block("b"));
  const CliRun r = Run({"import", "titles.txt", "a.mp3", "b.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: a.mp3: the title is 31 bytes, over its limit of 30 (--cut cuts it); the file was not "
            "changed.\n");
  // The refusal covers the whole file: artist and album, though short enough, are not written
  // either.
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("a")));
  EXPECT_EQ(Disk("b.mp3"), Mp3(kBody, Block("Fine", "Art", "Alb")));
}

TEST_F(ImportTest, AMissingTitleFileChangesNothing) {
  Track("a.mp3", Block("a"));
  const CliRun r = Run({"import", "none.txt", "a.mp3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillmar-cli: none.txt: cannot read it (No such file or directory); no file was changed.\n");
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, Block("a")));
}

}  // namespace
}  // namespace quillmar::testing
