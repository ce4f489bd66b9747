// The ID3v2 tag seen from the window: the marker when it says something else
// than the fields, and "Also write ID3v2" on Enter.
#include <gtest/gtest.h>

#include "app/main_window/enter_history.h"
#include "id3v2/id3v2_texts.h"
#include "settings/settings_files.h"
#include "support/id3v2_fixture.h"
#include "support/id3v2_texts_fixture.h"
#include "support/track_scenario.h"

namespace quillmar {
namespace {

using id3v2::Id3v2Texts;
using platform::Buttons;
using platform::Icon;
using platform::Message;
using testing::Block;
using testing::FieldsOf;
using testing::MakeId3v2;
using testing::RawFrames;
using testing::TrackScenario;

// Genre 13 is "Pop" in the shipped genre files.
constexpr std::uint8_t kPop = 13;
// The six texts that the fixture's ID3v1 block carries. They fit their fields: the title's nine
// characters take 18 of 30 bytes, at two bytes a character. A tag built from the same texts
// therefore agrees with the block, and a test makes a difference by changing a text through With.
const Id3v2Texts kShown{U"夜明けのスキャット", U"由紀さおり", U"ベスト", U"1969", U"remaster", U"Pop"};

// All bytes are equal, so comparing contents cannot show one lost or added inside. The length
// checks beside the comparisons cover that.
const std::string kAudio(3000, '\x55');

// Puts tagged files into the list of a window model and reads them back from disk. Select takes a
// file's place in the list, which is the order of adding. A message box has to be announced
// through prompts() before the step that raises it.
class Id3v2Track : public TrackScenario {
 protected:
  /// The ID3v1 block of kShown, as a ripper wrote it.
  std::string ShownBlock() const {
    auto e = [this](const std::u32string& s) { return codec().Encode(s); };
    return Block(e(kShown.Title), e(kShown.Artist), e(kShown.Album), e(kShown.Year), e(kShown.Comment), kPop);
  }
  // The front is the raw bytes before the audio: a whole ID3v2 tag, or an empty string for a file
  // without one. The block goes last because ID3v1 sits in a file's final 128 bytes.
  std::u32string AddTagged(const std::string& name, const std::string& front) {
    const std::u32string path = AddFile(name, front + kAudio + ShownBlock());
    Model().List1.AddItem(path);
    return path;
  }
  /// The file's ID3v2 tag (its first bytes, as long as its header says).
  std::string TagOf(const std::string& name) const {
    const std::string bytes = Disk(name);
    return bytes.substr(0, static_cast<std::size_t>(testing::TagSize(bytes)));
  }
  void UseConfig(const std::string& line) {
    testing::WriteFile(programFolder() / "config.txt", line + "\r\n");
    // The line is read at startup, so the model is built again first. Don't keep a reference to
    // one of its controls across this call.
    Recreate();
    Model().Startup({});
  }
};

// The marker under the file kind, for what the ID3v2 tag holds.
struct NoticeCase {
  const char* name;
  // A function, so the bytes are built when the test calls it.
  std::function<std::string()> front;  // the bytes before the audio
  std::u32string caption, tip;
};
// GoogleTest finds this by its name and prints the case's name in place of the struct's raw bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

Id3v2Texts With(std::function<void(Id3v2Texts&)> change) {
  Id3v2Texts t = kShown;
  change(t);
  return t;
}

class Notice : public Id3v2Track, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(Notice, ShowsExactlyWhenTheTextsDiffer) {
  const NoticeCase& c = GetParam();
  AddTagged("a.mp3", c.front());
  Select(0);
  EXPECT_EQ(Model().Label14.Caption(), U"これはID3だね。");
  EXPECT_EQ(Model().Text4.Text(), U"ベスト");  // the fields show the ID3v1 tag all the same
  EXPECT_EQ(Model().Label15.Caption(), c.caption);
  EXPECT_EQ(Model().Label15.ToolTip(), c.tip);
}

const std::u32string kDiffers = U"※ ID3v2 differs";

// The tip lists the tag's six texts with slashes between them, then names the fields that differ,
// in the same order. An empty text keeps its place: without a comment, two slashes stand between
// 1969 and Pop.
INSTANTIATE_TEST_SUITE_P(
    Id3v2, Notice,
    ::testing::Values(
        NoticeCase{"NoTag", [] { return std::string(); }, U"", U""},
        NoticeCase{"SameTexts23", [] { return MakeId3v2(FieldsOf(kShown, 3)); }, U"", U""},
        NoticeCase{"SameTexts24", [] { return MakeId3v2(FieldsOf(kShown, 4)); }, U"", U""},
        NoticeCase{"OtherAlbum", [] { return MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; }))); },
                   kDiffers,
                   U"ID3v2: 夜明けのスキャット / 由紀さおり / 旧盤 / 1969 / remaster / Pop\nDiffers in: album"},
        NoticeCase{
            "OtherYearAndGenre24",
            [] {
              return MakeId3v2(FieldsOf(With([](Id3v2Texts& t) {
                                          t.Year = U"1970";
                                          t.Genre = U"JPop";
                                        }),
                                        4));
            },
            kDiffers,
            U"ID3v2: 夜明けのスキャット / 由紀さおり / ベスト / 1970 / remaster / JPop\nDiffers in: year, genre"},
        NoticeCase{"LongerTitleThanTheBlockHolds",
                   [] {
                     // This title has 16 characters, 32 bytes in the block's encoding, so the
                     // 30-byte field could not hold it. The block still has the nine-character
                     // title, and the tag counts as different.
                     return MakeId3v2(
                         FieldsOf(With([](Id3v2Texts& t) { t.Title = U"夜明けのスキャット（リマスター）"; })));
                   },
                   kDiffers,
                   U"ID3v2: 夜明けのスキャット（リマスター） / 由紀さおり / ベスト / 1969 / remaster / Pop\nDiffers "
                   U"in: title"},
        NoticeCase{"NoCommentInTheTag",
                   [] { return MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Comment.clear(); }))); }, kDiffers,
                   U"ID3v2: 夜明けのスキャット / 由紀さおり / ベスト / 1969 /  / Pop\nDiffers in: comment"},
        NoticeCase{"Unreadable",
                   [] {
                     std::string t = MakeId3v2(FieldsOf(kShown));
                     // Ten bytes of tag header and four of frame id come before this one, so it is
                     // the top byte of the first frame's size. With 0x7F there the frame claims
                     // far more bytes than the tag has.
                     t[14] = '\x7F';
                     return t;
                   },
                   U"※ ID3v2 unreadable", U"The ID3v2 tag of this file cannot be read; players may show other texts."}),
    [](const auto& info) { return std::string(info.param.name); });

// Both quiet tracks are selected right after the differing one, since a marker that is set but not
// cleared shows only in that order.
TEST_F(Id3v2Track, TheMarkerGoesWithTheNextTrack) {
  AddTagged("a.mp3", MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; }))));
  AddTagged("b.mp3", "");
  AddTagged("c.mp3", MakeId3v2(FieldsOf(kShown)));
  Select(0);
  EXPECT_EQ(Model().Label15.Caption(), kDiffers);
  Select(1);
  EXPECT_EQ(Model().Label15.Caption(), U"");
  EXPECT_EQ(Model().Label15.ToolTip(), U"");
  Select(0);
  EXPECT_EQ(Model().Label15.Caption(), kDiffers);
  Select(2);
  EXPECT_EQ(Model().Label15.Caption(), U"");
  EXPECT_TRUE(prompts().Finished());
}

// The three bytes look like the start of an ID3v2 tag but cannot hold a 128-byte block, so the
// track is refused. That early way out must clear the marker too, and the ASSERT proves there was
// one to clear.
TEST_F(Id3v2Track, ATrackRefusedAsTooShortShowsNoMarkerOfTheOneBefore) {
  AddTagged("a.mp3", MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; }))));
  Model().List1.AddItem(AddFile("short.mp3", "ID3"));
  Select(0);
  ASSERT_EQ(Model().Label15.Caption(), kDiffers);
  prompts().ExpectMsgBox({U"これは違う？", Buttons::Ok, Icon::None, U""});
  Select(1);
  EXPECT_EQ(Model().Label15.Caption(), U"");
}

// Counting from 1, the fifteenth character decides, and of the characters tried only a 1 ticks the
// box. In 0000000000000010 it is the 1, and the sixteenth is ignored. In the line with a space,
// the space is fifteenth and the 1 comes too late. A shorter line has no such position and counts
// as 0.
TEST_F(Id3v2Track, ConfigPosition15TicksAlsoWriteId3v2AndNothingElseDoes) {
  struct Case {
    std::string line;
    int value;
  } cases[] = {
      {"000000000000001", 1}, {"111111111111111", 1}, {"0000000000000010", 1}, {"00000000000000", 0},
      {"000000000000000", 0}, {"00000000000000x", 0}, {"00000000000000 1", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    UseConfig(c.line);
    EXPECT_EQ(Model().AlsoWriteId3v2.Value(), c.value) << c.line;
  }
  // Only the first line counts.
  testing::WriteFile(programFolder() / "config.txt", "00000000000000\r\n000000000000001\r\n");
  Recreate();
  Model().Startup({});
  EXPECT_EQ(Model().AlsoWriteId3v2.Value(), 0);
  // The other fourteen positions are read as before.
  UseConfig("000000001000011");
  // The line sets positions 9, 14 and 15, and these three boxes come out ticked.
  EXPECT_EQ(Model().Check11.Value(), 1);
  EXPECT_EQ(Model().Check12.Value(), 1);
  EXPECT_EQ(Model().AlsoWriteId3v2.Value(), 1);
}

// The option is not set here, so the test also relies on a new model having it clear.
TEST_F(Id3v2Track, OptionOffEnterLeavesEverythingBeforeTheBlockAsItWas) {
  const std::string front = MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; })));
  AddTagged("a.mp3", front);
  Select(0);
  Model().Text4.SetText(U"新盤");
  Enter();
  const std::string now = Disk("a.mp3");
  ASSERT_EQ(now.size(), front.size() + kAudio.size() + 128);
  EXPECT_EQ(now.substr(0, front.size() + kAudio.size()), front + kAudio);
  // The album starts at byte 63 of the block: 3 for "TAG", 30 for the title, 30 for the artist.
  // Its two characters make 4 bytes.
  EXPECT_EQ(now.substr(now.size() - 128 + 63, 4), codec().Encode(U"新盤"));
  EXPECT_TRUE(prompts().Finished());
}

// Runs for versions 2.3 and 2.4, because the rewritten tag has to keep the version it had. Title,
// artist and year are not typed, to show that untouched texts survive.
TEST_F(Id3v2Track, OptionOnEnterPutsTheShownTextsIntoTheTagAndKeepsTheRest) {
  for (int version : {3, 4}) {
    const std::string name = "v" + std::to_string(version) + ".mp3";
    const std::string front = MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; }), version));
    // Drops the previous round's track, so that Select(0) means the file added next.
    Model().List1.Clear();
    AddTagged(name, front);
    Model().AlsoWriteId3v2.SetValue(1);
    Select(0);
    Model().Text4.SetText(U"新盤");
    Model().Text6.SetText(U"  新しいコメント ");  // the block keeps it without the spaces around it
    Model().Combo1.SetText(U"JPop");
    Enter();
    const std::string tag = TagOf(name);
    const Id3v2Texts want{kShown.Title, kShown.Artist, U"新盤", kShown.Year, U"新しいコメント", U"JPop"};
    EXPECT_EQ(id3v2::ParseId3v2(tag), (id3v2::Id3v2Reading{id3v2::Id3v2State::Readable, version, want}));
    // The other frames, the audio, and the block Enter writes.
    std::vector<testing::RawId3v2Frame> before, after;
    // The frames of the three changed texts are left out on both sides. The rest is compared in
    // order, so a frame that Enter lost, altered or moved makes the vectors differ.
    for (auto& f : RawFrames(front))
      if (f.id != "TALB" && f.id != "TCON" && f.id != "COMM") before.push_back(f);
    for (auto& f : RawFrames(tag))
      if (f.id != "TALB" && f.id != "TCON" && f.id != "COMM") after.push_back(f);
    EXPECT_EQ(after, before);
    const std::string now = Disk(name);
    // The tag may change its size, so the audio is looked for at the end of the new tag, not at
    // front.size().
    EXPECT_EQ(now.substr(tag.size(), kAudio.size()), kAudio);
    EXPECT_EQ(now.size(), tag.size() + kAudio.size() + 128);
    EXPECT_EQ(now.substr(now.size() - 128, 3), "TAG");
    EXPECT_EQ(now.substr(now.size() - 128 + 63, 4), codec().Encode(U"新盤"));
    EXPECT_EQ(static_cast<std::uint8_t>(now.back()), 146);  // JPop
    EXPECT_EQ(Model().State.FileLength, static_cast<std::int64_t>(now.size()));
    // Read again, the window and the tag agree.
    Select(0);
    EXPECT_EQ(Model().Label15.Caption(), U"");
    EXPECT_TRUE(prompts().Finished());
  }
}

// An ID3v1.1 comment that its writer filled with spaces before the track
// number goes into the ID3v2 tag as its text, and the two agree after Enter.
TEST_F(Id3v2Track, OptionOnTheCommentBesideATrackNumberGoesWithoutSpaces) {
  const Id3v2Texts texts = With([](Id3v2Texts& t) { t.Comment = U"CD rip"; });
  std::string block = ShownBlock();
  // The comment starts at byte 97: 3 + 30 + 30 + 30 + 4. Its 30 bytes are 6 of text, 22 spaces, a
  // null and track number 7. The null is added as a single character because a string made from a
  // literal would end at it.
  block.replace(97, 30, "CD rip" + std::string(22, ' ') + '\0' + "\x07");
  Model().List1.AddItem(AddFile("a.mp3", MakeId3v2(FieldsOf(texts)) + kAudio + block));
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  ASSERT_EQ(Model().Text6.Text(), U"CD rip");
  ASSERT_EQ(Model().Label15.Caption(), U"");
  Model().Text4.SetText(U"新盤");
  Enter();
  const Id3v2Texts want = With([](Id3v2Texts& t) {
    t.Album = U"新盤";
    t.Comment = U"CD rip";
  });
  EXPECT_EQ(id3v2::ParseId3v2(TagOf("a.mp3")), (id3v2::Id3v2Reading{id3v2::Id3v2State::Readable, 3, want}));
  const std::string now = Disk("a.mp3");
  // 31 bytes from the end is byte 97 of the block again. The 22 spaces have become nulls, 23 with
  // the one already there, and the track number keeps the last byte.
  EXPECT_EQ(now.substr(now.size() - 31, 30), "CD rip" + std::string(23, '\0') + "\x07");
  Select(0);
  EXPECT_EQ(Model().Label15.Caption(), U"");
}

TEST_F(Id3v2Track, OptionOnATrackChangedSinceItWasLoadedIsNotWritten) {
  const std::string front = MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; })));
  const std::u32string path = AddTagged("a.mp3", front);
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  // Another program writes into the file after it was loaded.
  const std::string changed = front + kAudio.substr(1) + "!" + ShownBlock();
  // One audio byte is dropped in front and one added behind, so the length, the tag and the block
  // all stay the same. Comparing just those would take the file for unchanged.
  testing::WriteFile(work() / "a.mp3", changed);
  Model().Text4.SetText(U"新盤");
  prompts().ExpectMsgBox(
      {path + U" changed on disk since it was loaded.\r\nThe file was not changed.", Buttons::Ok, Icon::Critical, U""});
  Enter();
  EXPECT_TRUE(prompts().Finished());
  EXPECT_EQ(Disk("a.mp3"), changed);
}

TEST_F(Id3v2Track, OptionOnAFileWithoutATagGetsAVersion23OneThatUndoTakesAwayAgain) {
  AddTagged("a.mp3", "");
  const std::string original = Disk("a.mp3");
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  // Only the title is typed. The new tag's other texts come from the fields that were filled from
  // the ID3v1 block.
  Model().Text2.SetText(U"new");
  Enter();
  using testing::CommentBody;
  using testing::Latin1Body;
  using testing::RawFrame;
  using testing::Utf16Body;
  // ASCII in Latin-1, the rest in UTF-16 with a byte order mark; TagLib's and mutagen's padding.
  const std::string tag =
      testing::RawTag(3,
                      {RawFrame(3, "TIT2", Latin1Body("new")), RawFrame(3, "TPE1", Utf16Body(kShown.Artist)),
                       RawFrame(3, "TALB", Utf16Body(kShown.Album)), RawFrame(3, "TYER", Latin1Body("1969")),
                       RawFrame(3, "COMM", CommentBody("XXX", "", "remaster")), RawFrame(3, "TCON", Latin1Body("Pop"))},
                      1024);
  const std::string now = Disk("a.mp3");
  ASSERT_EQ(now.size(), tag.size() + kAudio.size() + 128);
  // Compares the whole tag byte for byte, so frame order, text encodings and the 1024 bytes of
  // padding are all fixed here.
  EXPECT_EQ(now.substr(0, tag.size()), tag);
  EXPECT_EQ(now.substr(tag.size(), kAudio.size()), kAudio);
  EXPECT_EQ(now.substr(tag.size() + kAudio.size() + 3, 3), "new");
  EXPECT_EQ(Model().State.FileLength, static_cast<std::int64_t>(now.size()));
  Select(0);
  EXPECT_EQ(Model().Label15.Caption(), U"");
  Model().UndoEnter();
  EXPECT_TRUE(prompts().Finished());
  EXPECT_EQ(Disk("a.mp3"), original);
}

TEST_F(Id3v2Track, NoTagIsCreatedWithoutTheOptionOrWithNothingToHold) {
  // Genre 255 stands for no genre, so with five empty texts a tag would have nothing to hold.
  const std::string empty = testing::Block("", "", "", "", "", 255);
  Model().List1.AddItem(AddFile("empty.mp3", kAudio + empty));
  AddTagged("off.mp3", "");
  Select(0);
  Model().AlsoWriteId3v2.SetValue(1);
  Model().Text5.SetText(U"");
  Enter();
  EXPECT_EQ(Disk("empty.mp3"), kAudio + empty);
  // Now the reverse: there are texts to hold, but the option is off, and the file keeps its 3000 +
  // 128 bytes.
  Model().AlsoWriteId3v2.SetValue(0);
  Select(1);
  Model().Text2.SetText(U"new");
  Enter();
  const std::string now = Disk("off.mp3");
  EXPECT_EQ(now.substr(0, kAudio.size()), kAudio);
  EXPECT_EQ(now.size(), kAudio.size() + 128);
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(Id3v2Track, OptionOnAnUnreadableTagIsLeftWithAMessageAndTheBlockIsWritten) {
  std::string front = MakeId3v2(FieldsOf(kShown));
  front[14] = '\x7F';
  const std::u32string path = AddTagged("a.mp3", front);
  Model().AlsoWriteId3v2.SetValue(1);
  Model().Check2.SetValue(1);  // "1) title.mp3": the command goes on after the message
  Select(0);
  Model().Text2.SetText(U"新しい題");
  prompts().ExpectMsgBox(
      {U"The ID3v2 tag of " + path + U" was left as it was (it cannot be read).\r\nThe ID3v1 tag was written.",
       Buttons::Ok, Icon::None, U""});
  Enter();
  EXPECT_TRUE(prompts().Finished());
  ASSERT_TRUE(Exists("新しい題.mp3"));
  const std::string now = Disk("新しい題.mp3");
  // The front still has its broken byte: a tag that cannot be read is neither repaired nor
  // replaced.
  EXPECT_EQ(now.substr(0, front.size() + kAudio.size()), front + kAudio);
  EXPECT_EQ(now.substr(now.size() - 125, 8), codec().Encode(U"新しい題"));
}

TEST_F(Id3v2Track, UndoOfAnEnterThatAlsoWroteTheId3v2TagPutsTheWholeFileBack) {
  const std::string front = MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; })));
  AddTagged("a.mp3", front);
  const std::string original = Disk("a.mp3");
  Model().AlsoWriteId3v2.SetValue(1);
  Model().Check2.SetValue(1);  // "1) title.mp3": renamed too
  Select(0);
  Model().Text4.SetText(U"新盤");
  Enter();
  ASSERT_TRUE(Exists("夜明けのスキャット.mp3"));
  // Proves that Enter did rewrite the tag, so the comparison after the undo means something.
  ASSERT_EQ(id3v2::ParseId3v2(TagOf("夜明けのスキャット.mp3")).texts.Album, U"新盤");
  Model().UndoEnter();
  EXPECT_TRUE(prompts().Finished());
  EXPECT_FALSE(Exists("夜明けのスキャット.mp3"));
  EXPECT_EQ(Disk("a.mp3"), original);
  // The list entry has to return to the old name too, or it would point at a file that is gone.
  EXPECT_EQ(Model().List1.List(0), WorkPath("a.mp3"));
  EXPECT_EQ(Model().Label15.Caption(), kDiffers);  // loaded again, as it was
}

TEST_F(Id3v2Track, AfterARestartUndoPutsTheId3v2TagBackToo) {
  const std::string front = MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; })));
  AddTagged("a.mp3", front);
  const std::string original = Disk("a.mp3");
  Model().AlsoWriteId3v2.SetValue(1);
  Model().Check2.SetValue(1);
  Select(0);
  Model().Text4.SetText(U"新盤");
  Enter();
  ASSERT_TRUE(Exists("夜明けのスキャット.mp3"));
  // The new model starts without the old one's memory, so what undo needs, the former tag
  // included, has to outlive the model.
  Recreate();
  Model().Startup({});
  EXPECT_TRUE(Model().UndoEnterItem.Enabled());
  Model().UndoEnter();
  EXPECT_TRUE(prompts().Finished());
  EXPECT_FALSE(Exists("夜明けのスキャット.mp3"));
  EXPECT_EQ(Disk("a.mp3"), original);
}

TEST_F(Id3v2Track, UndoRefusesAFileWhoseId3v2TagChangedSinceTheEnter) {
  const std::string front = MakeId3v2(FieldsOf(With([](Id3v2Texts& t) { t.Album = U"旧盤"; })));
  const std::u32string path = AddTagged("a.mp3", front);
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  Model().Text4.SetText(U"新盤");
  Enter();
  // Another editor rewrites the front; the end stays as the Enter left it.
  std::string now = Disk("a.mp3");
  // Byte 20 follows the 10-byte tag header and the 10-byte frame header. Flipping a bit there
  // leaves the length and the ID3v1 block alone, so undo has to look at the tag to notice.
  now[20] ^= 1;
  testing::WriteFile(work() / "a.mp3", now);
  prompts().ExpectMsgBox({U"Cannot undo: " + path + U" was changed after it was written.\r\nNothing was changed.",
                          Buttons::Ok, Icon::Critical, U""});
  Model().UndoEnter();
  EXPECT_TRUE(prompts().Finished());
  EXPECT_EQ(Disk("a.mp3"), now);
}

TEST_F(Id3v2Track, UndoKeepsNoMoreTagBytesThanItsBudget) {
  app::EnterHistory history;
  app::EnterRecord big;
  // Half the budget before and half after: one such step fills it, and a second cannot stay beside
  // it.
  big.id3v2Before.assign(app::EnterHistory::kMaxId3v2Bytes / 2, 'a');
  big.id3v2After = big.id3v2Before;
  history.Push(big);
  history.Push(app::EnterRecord{});
  EXPECT_EQ(history.Size(), 2u);
  history.Push(big);  // past the budget: the oldest step goes
  EXPECT_EQ(history.Size(), 2u);
  // Index 0 is the oldest step. The empty record has moved there, so it was the first big one that
  // went.
  EXPECT_TRUE(history.At(0).id3v2Before.empty());
  history.DropLatest();
  // If the dropped bytes were still counted, this push would be over the budget again and cost the
  // empty step its place.
  history.Push(big);  // dropping gave its bytes back
  EXPECT_EQ(history.Size(), 2u);
  EXPECT_TRUE(history.At(0).id3v2Before.empty());
}

}  // namespace
}  // namespace quillmar
