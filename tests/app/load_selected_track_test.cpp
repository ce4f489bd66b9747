/*
 * Selects rows in the main window's list and checks what the model reads from the file, shows in
 * the boxes and keeps in its state. Setting the list index runs the whole load, prompts included,
 * before it returns, so expected message boxes are queued first. Files that are too short, have no
 * tag block, are gone or cannot be written take separate paths, and those cases also check that
 * the file and the earlier field values survive. Real files in a work folder are used, with a
 * process file size limit to force a failed append.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "platform/utf8.h"
#include "support/model_fixture.h"
#include "tag/tag_block.h"

namespace quillmar::app {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::Message;
using testing::Block;
using testing::Mp3;
using testing::ReadFile;
using testing::Utf8;

const Message kNotAnMp3{U"これは違う？", Buttons::Ok, Icon::None, U""};
// Asked when a file is long enough but has no tag block. Yes appends a block, No leaves the file
// as it is.
const Message kAddTag{U"Add TAG?", Buttons::YesNo, Icon::Critical, U"?"};
const Message kNoSuchGenre{U"そんなジャンル無いぞ。", Buttons::Ok, Icon::None, U""};

class LoadSelectedTrackTest : public ::testing::Test, protected testing::ModelFixture {
 protected:
  LoadSelectedTrackTest() { Model().Startup({}); }
  MainWindowModel& m() { return Model(); }
  std::filesystem::path Work(const std::string& name) const { return work() / name; }
  /// Adds a file to the list and selects it.
  void Select(const std::string& name, const std::string& bytes) {
    // Appends the file and selects the last row, so a track selected earlier stays in the list
    // above it. The load happens inside SetListIndex; any prompt it raises must be expected before
    // Select is called.
    m().List1.AddItem(AddFile(name, bytes));
    m().List1.SetListIndex(m().List1.ListCount() - 1);
  }
  // Field texts in the order title, artist, album, year, comment. The genre sits in Combo1 and is
  // checked separately.
  std::vector<std::string> Boxes() {
    return {Utf8(m().Text2.Text()), Utf8(m().Text3.Text()), Utf8(m().Text4.Text()), Utf8(m().Text5.Text()),
            Utf8(m().Text6.Text())};
  }
};

TEST_F(LoadSelectedTrackTest, ShowsTheFileAndItsFields) {
  const std::string bytes = Mp3(1000, Block("Title", "Artist", "Album", "1999", "Note", 17));
  Select("song.mp3", bytes);
  EXPECT_EQ(Utf8(m().Text1.Text()), "song.mp3");
  // 1000 bytes of body plus the 128-byte block.
  EXPECT_EQ(m().State.FileLength, 1128);
  EXPECT_EQ(m().State.Signature, bytes.substr(0, 4));
  EXPECT_EQ(Utf8(m().Label14.Caption()), "これはID3だね。");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Title", "Artist", "Album", "1999", "Note"}));
  EXPECT_EQ(Utf8(m().Combo1.Text()), "Rock");
  EXPECT_EQ(m().State.GenreByte, 17);
  EXPECT_EQ(Utf8(m().State.CurrentTag.Identifier), "TAG");
  // The state keeps the field at its full width of 30, here 5 letters and 25 spaces, while Text2
  // shows it trimmed.
  EXPECT_EQ(Utf8(m().State.CurrentTag.Title), "Title" + std::string(25, ' '));
  // Showing a track that already has a block must not write to it.
  EXPECT_EQ(ReadFile(Work("song.mp3")), bytes);
}

TEST_F(LoadSelectedTrackTest, RiffFilesAreLabelledAndReadLikeAnyOther) {
  // The prefix makes the file 4 + 200 + 128 = 332 bytes long. The label follows the first four
  // bytes and the fields come from the block at the end, so neither disturbs the other.
  Select("r.mp3", "RIFF" + Mp3(200, Block("Wave", "", "", "", "", 13)));
  EXPECT_EQ(Utf8(m().Label14.Caption()), "これはRIFFだね。");
  EXPECT_EQ(m().State.Signature, "RIFF");
  EXPECT_EQ(Utf8(m().Text2.Text()), "Wave");
}

struct FieldCase {
  const char* name;
  std::string titleBytes;  // exactly 30 bytes
  std::string shown;
};
class TitleDisplay : public LoadSelectedTrackTest, public ::testing::WithParamInterface<FieldCase> {};
// Trailing spaces are dropped from the whole 30-byte field, and the text ends at the first zero.
// "Word" with two spaces and then zeros keeps both spaces, because the field itself ends in zeros
// and not in spaces.
TEST_P(TitleDisplay, EndsAtTheFirstZeroAndDropsTrailingSpaces) {
  std::string block = Block("");
  // The title starts at offset 3, right after "TAG". A replacement of another length would shift
  // the later fields and change the size of the block.
  block.replace(3, 30, GetParam().titleBytes);
  Select("t.mp3", Mp3(300, block));
  EXPECT_EQ(Utf8(m().Text2.Text()), GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(Fields, TitleDisplay,
                         ::testing::Values(FieldCase{"WordThenZeros", "Word" + std::string(26, '\0'), "Word"},
                                           FieldCase{"WordSpacesZeros", "Word  " + std::string(24, '\0'), "Word  "},
                                           FieldCase{"WordThenSpaces", "Word" + std::string(26, ' '), "Word"},
                                           FieldCase{"AllZeros", std::string(30, '\0'), ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fifteen kanji need their code page 932 bytes, made here from the codec.
class KanjiTitle : public LoadSelectedTrackTest {};
// Fifteen characters of two bytes each fill the 30 bytes exactly, so no zero or space ends the
// field. Reading must neither lose the last character nor split one.
TEST_F(KanjiTitle, ThirtyBytesOfKanjiShowAllFifteen) {
  const std::u32string kanji = U"漢字漢字漢字漢字漢字漢字漢字漢";
  std::string block = Block("");
  block.replace(3, 30, codec().Encode(kanji));
  Select("k.mp3", Mp3(300, block));
  EXPECT_EQ(Utf8(m().Text2.Text()), Utf8(kanji));
  EXPECT_EQ(Utf8(m().Label7.Caption()), "ok");
}

struct NumberCase {
  // Ticks Check12, which makes the number go on from Text8 instead of following the list position.
  bool startFromNumber;
  std::u32string before;
  // Zero-based row to select; without Check12 the number shown is this plus one.
  int index;
  std::string after;
};
class TrackNumber : public LoadSelectedTrackTest, public ::testing::WithParamInterface<NumberCase> {};
// With Check12 off, the number is the position padded to two digits, so row 2 gives "03" and the
// old text is ignored. With it on, the number is the old text plus one, so "01" gives "02" even on
// row 5.
TEST_P(TrackNumber, FollowsThePositionOrGoesOnFromText8) {
  const NumberCase& c = GetParam();
  const std::u32string path = AddFile("n.mp3", Mp3(300, Block("x")));
  // Adds the same path index + 1 times, which is just enough rows for the index to be valid. Text8
  // is filled afterwards, because the selection is what changes it.
  for (int i = 0; i <= c.index; ++i) m().List1.AddItem(path);
  m().Check12.SetValue(c.startFromNumber ? 1 : 0);
  m().Text8.SetText(c.before);
  m().List1.SetListIndex(c.index);
  EXPECT_EQ(Utf8(m().Text8.Text()), c.after);
  EXPECT_EQ(Utf8(m().Text2.Text()), "x");  // the track loads either way
}
// Padding is a minimum width, so "99" goes on to "100", and spaces around a number are accepted.
// Signs, fractions, full-width digits and empty text do not count as numbers. 32767, the largest
// signed 16-bit value, also stays instead of growing.
INSTANTIATE_TEST_SUITE_P(Numbers, TrackNumber,
                         ::testing::Values(NumberCase{false, U"55", 2, "03"}, NumberCase{false, U"01", 8, "09"},
                                           NumberCase{false, U"01", 9, "10"}, NumberCase{false, U"01", 11, "12"},
                                           NumberCase{true, U"01", 5, "02"}, NumberCase{true, U"09", 0, "10"},
                                           NumberCase{true, U"99", 0, "100"}, NumberCase{true, U"0", 0, "01"},
                                           NumberCase{true, U" 7 ", 0, "08"},
                                           // Not a number to go on from: Text8 stays as typed.
                                           NumberCase{true, U"abc", 3, "abc"}, NumberCase{true, U"", 0, ""},
                                           NumberCase{true, U"-3", 0, "-3"}, NumberCase{true, U"32767", 0, "32767"},
                                           NumberCase{true, U"１２", 0, "１２"}, NumberCase{true, U"1.5", 0, "1.5"}));

// A file needs at least one byte besides the 128 of a block, so even a complete block alone is
// refused. The name and length already belong to the refused file, while the fields still show the
// track before it.
TEST_F(LoadSelectedTrackTest, RefusesFilesOf128BytesOrLessAndKeepsTheBoxes) {
  Select("good.mp3", Mp3(300, Block("Kept", "Artist")));
  prompts().ExpectMsgBox(kNotAnMp3);
  Select("exact.mp3", Block("Only a block"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Kept", "Artist", "", "", ""}));
  EXPECT_EQ(Utf8(m().Text1.Text()), "exact.mp3");
  EXPECT_EQ(m().State.FileLength, 128);
  prompts().ExpectMsgBox(kNotAnMp3);
  // Three bytes are also fewer than the four of a signature, so this covers reading the start of a
  // very short file.
  Select("tiny.mp3", "RIF");
  EXPECT_EQ(m().State.FileLength, 3);
  EXPECT_EQ(ReadFile(Work("tiny.mp3")), "RIF");
  EXPECT_EQ(Utf8(m().Text2.Text()), "Kept");
}

// The earlier track fills the boxes first, so the empty fields at the end prove that the new block
// was shown and not just appended.
TEST_F(LoadSelectedTrackTest, YesToAddTagAppendsTheFreshBlockAndShowsIt) {
  Select("old.mp3", Mp3(300, Block("Previous", "P", "P", "2000", "P", 17)));
  const std::string body = Mp3(500, "");
  prompts().ExpectMsgBox(kAddTag, Answer::Yes);
  Select("bare.mp3", body);
  // The fresh block is 3 bytes of "TAG", 124 spaces and the genre byte 0xFF, 128 in all, which
  // takes the file from 500 to 628 bytes.
  EXPECT_EQ(ReadFile(Work("bare.mp3")), body + "TAG" + std::string(124, ' ') + "\xFF");
  EXPECT_EQ(m().State.FileLength, 628);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "", "", "", ""}));
  EXPECT_EQ(m().State.GenreByte, 255);
  EXPECT_EQ(Utf8(m().Combo1.Text()), "Anime(J)");
  EXPECT_TRUE(prompts().Finished());
}

// Appending the block and then showing it is still one selection, so "04" must become "05" and not
// "06".
TEST_F(LoadSelectedTrackTest, AddTagAdvancesAGoingOnNumberOnce) {
  m().Check12.SetValue(1);
  m().Text8.SetText(U"04");
  prompts().ExpectMsgBox(kAddTag, Answer::Yes);
  Select("bare.mp3", Mp3(500, ""));
  EXPECT_EQ(Utf8(m().Text8.Text()), "05");
}

// The two files pair a genre name with its number line by line. With just Rock and 17 listed, the
// 255 of a fresh block has no name, so a second message follows the question.
TEST_F(LoadSelectedTrackTest, YesToAddTagWithoutGenre255ShowsNoGenre) {
  testing::WriteFile(programFolder() / "genrestr.txt", "Rock\r\n");
  testing::WriteFile(programFolder() / "genrenum.txt", "17\r\n");
  // The constructor's Startup ran before the genre files existed, so the model is made again and
  // started a second time to pick them up.
  Recreate();
  Model().Startup({});
  prompts().ExpectMsgBox(kAddTag, Answer::Yes);
  prompts().ExpectMsgBox(kNoSuchGenre);
  Select("bare.mp3", Mp3(500, ""));
  EXPECT_EQ(Utf8(m().Combo1.Text()), "[No Genre]");
}

TEST_F(LoadSelectedTrackTest, NoToAddTagAsksOnceAndLeavesTheFileAndBoxes) {
  Select("old.mp3", Mp3(300, Block("Previous", "Artist")));
  const std::string body = Mp3(500, "");
  prompts().ExpectMsgBox(kAddTag, Answer::No);
  Select("bare.mp3", body);
  EXPECT_EQ(ReadFile(Work("bare.mp3")), body);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Previous", "Artist", "", "", ""}));
  EXPECT_EQ(Utf8(m().Text1.Text()), "bare.mp3");
  // Loading old.mp3 raises no prompt, so the one call is the question for bare.mp3. It must not
  // come up again after No.
  EXPECT_EQ(prompts().calls().size(), 1u);
}

// Check8 holds the title, Check5 the year and Check13 the genre. A held field returns to the value
// of the last loaded track, so the typed text gives way to "TitleA". Combo1 stays on Rock while
// GenreByte takes 13 from the new file, so the two can differ.
TEST_F(LoadSelectedTrackTest, HeldFieldsKeepTheirValueAndGenreByteStillFollowsTheFile) {
  Select("a.mp3", Mp3(300, Block("TitleA", "ArtistA", "AlbumA", "2001", "CommentA", 17)));
  m().Check8.SetValue(1);
  m().Check5.SetValue(1);
  m().Check13.SetValue(1);
  m().Text2.SetText(U"typed but not written");
  Select("b.mp3", Mp3(300, Block("TitleB", "ArtistB", "AlbumB", "2002", "CommentB", 13)));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"TitleA", "ArtistB", "AlbumB", "2001", "CommentB"}));
  EXPECT_EQ(Utf8(m().Combo1.Text()), "Rock");
  EXPECT_EQ(m().State.GenreByte, 13);
}

// With no earlier track there is no value to hold, so the artist box stays empty instead of taking
// the file's text.
TEST_F(LoadSelectedTrackTest, AFieldHeldFromTheStartShowsEmpty) {
  m().Check3.SetValue(1);
  Select("a.mp3", Mp3(300, Block("T", "Not shown")));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"T", "", "", "", ""}));
}

// The unnamed number still reaches GenreByte unchanged; just the display falls back to "[No
// Genre]".
TEST_F(LoadSelectedTrackTest, AnUnknownGenreShowsTheMessageAndNoGenre) {
  prompts().ExpectMsgBox(kNoSuchGenre);
  Select("g.mp3", Mp3(300, Block("T", "", "", "", "", 200)));
  EXPECT_EQ(Utf8(m().Combo1.Text()), "[No Genre]");
  EXPECT_EQ(m().State.GenreByte, 200);
}

// The path is listed without a file behind it. The failed read must leave the fields alone and the
// list usable, which the return to row 0 shows.
TEST_F(LoadSelectedTrackTest, AGoneFileGetsAMessageAndTheProgramGoesOn) {
  Select("kept.mp3", Mp3(300, Block("Kept")));
  const std::u32string gone = platform::FromPath(Work("gone.mp3"));
  m().List1.AddItem(gone);
  prompts().ExpectMsgBox({U"Cannot read " + gone + U" (No such file or directory).\r\nThe file was not changed.",
                          Buttons::Ok, Icon::Critical, U""});
  m().List1.SetListIndex(1);
  EXPECT_EQ(Utf8(m().Text2.Text()), "Kept");
  EXPECT_FALSE(std::filesystem::exists(Work("gone.mp3")));
  m().List1.SetListIndex(0);
  EXPECT_EQ(Utf8(m().Text1.Text()), "kept.mp3");
}

TEST_F(LoadSelectedTrackTest, AFileWithoutABlockShownShowsTheWholeCommentLimitBeforeItsMessage) {
  // The track before holds an ID3v1.1 track number: a comment limit of 28.
  std::string v11 = Block("T", "", "", "", "CD rip", 13);
  // The comment field covers offsets 97 to 126. A zero at 125 followed by a nonzero byte at 126
  // marks an ID3v1.1 track number, here 7, which leaves 28 bytes for the comment.
  v11[125] = '\0';
  v11[126] = '\7';
  struct Case {
    const char* name;
    std::string bytes;  // empty: no such file
    Message message;
  };
  const std::u32string gone = platform::FromPath(Work("gone.mp3"));
  const Case cases[] = {
      {"short.mp3", std::string(100, 'x'), kNotAnMp3},
      {"bare.mp3", std::string(300, 'x'), kAddTag},
      {"gone.mp3",
       "",
       {U"Cannot read " + gone + U" (No such file or directory).\r\nThe file was not changed.", Buttons::Ok,
        Icon::Critical, U""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing puts v11.mp3 back on row 0 and the case's file on row 1, and loading v11.mp3 again
    // brings the limit of 28 back for each case.
    m().List1.Clear();
    Select("v11.mp3", Mp3(200, v11));
    ASSERT_EQ(m().Label10.ToolTip(), U"6 / 28 bytes\n28 bytes: this tag holds track number 7");
    if (c.bytes.empty()) m().List1.AddItem(gone);
    else m().List1.AddItem(AddFile(c.name, c.bytes));
    std::u32string behind;
    // Reads the tooltip while the message is up, since the limit must already be 30 by then and
    // not just after the answer.
    prompts().whileMsgBoxShows = [&](const Message&) { behind = m().Label10.ToolTip(); };
    // The question is answered No so that bare.mp3 gets no block, as a fresh one would replace the
    // comment being checked.
    prompts().ExpectMsgBox(c.message, c.message.buttons == Buttons::YesNo ? Answer::No : Answer::Ok);
    m().List1.SetListIndex(1);
    // The hook refers to a variable of this loop pass, so it has to be removed before that
    // variable goes out of scope.
    prompts().whileMsgBoxShows = nullptr;
    EXPECT_EQ(behind, U"6 / 30 bytes");
    EXPECT_EQ(m().Label10.ToolTip(), U"6 / 30 bytes");
    EXPECT_EQ(Utf8(m().Text6.Text()), "CD rip");
  }
}

// The name ends in .mp3, so the refusal has to come from what the path is and not from its
// extension.
TEST_F(LoadSelectedTrackTest, AFolderGetsAMessage) {
  std::filesystem::create_directory(Work("album.mp3"));
  const std::u32string folder = platform::FromPath(Work("album.mp3"));
  m().List1.AddItem(folder);
  prompts().ExpectMsgBox({U"Cannot read " + folder + U" (it is not a regular file).\r\nThe file was not changed.",
                          Buttons::Ok, Icon::Critical, U""});
  m().List1.SetListIndex(0);
  EXPECT_TRUE(std::filesystem::is_directory(Work("album.mp3")));
}

/// Lets no file grow past its present size while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead, and the model can report it. This is set before
    // the limit takes effect.
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Just the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the constructor in reverse: the limit is lifted first, so the old handler is not back
  // in force while writes are still restricted.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(LoadSelectedTrackTest, AFailedAppendGetsAMessageAndLeavesTheFile) {
  const std::string body = Mp3(500, "");
  const std::u32string path = AddFile("full.mp3", body);
  m().List1.AddItem(path);
  prompts().ExpectMsgBox(kAddTag, Answer::Yes);
  prompts().ExpectMsgBox({U"Cannot add a tag block to " + path + U" (File too large).\r\nThe file was not changed.",
                          Buttons::Ok, Icon::Critical, U""});
  {
    // The limit equals the present 500 bytes, so not even the first byte of the new block fits. It
    // covers the whole process, which is why the scope holds nothing but the selection.
    FileSizeLimit limit(body.size());
    m().List1.SetListIndex(0);
  }
  EXPECT_EQ(ReadFile(Work("full.mp3")), body);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "", "", "", ""}));
}

}  // namespace
}  // namespace quillmar::app
