// Enter with "Also write ID3v2": only what the user changed goes into the
// tag players show, whole and as typed; everything else keeps its bytes.
#include <gtest/gtest.h>

#include <map>

#include "id3v2/id3v2_texts.h"
#include "platform/utf8.h"
#include "support/id3v2_fixture.h"
#include "support/id3v2_texts_fixture.h"
#include "support/track_scenario.h"

namespace quillmar {
namespace {

using id3v2::Id3v2Texts;
using platform::Buttons;
using platform::Icon;
using testing::Block;
using testing::CommentBody;
using testing::FieldsOf;
using testing::Latin1Body;
using testing::MakeId3v2;
using testing::RawFrame;
using testing::RawFrames;
using testing::RawId3v2Frame;
using testing::RawTag;
using testing::Utf16Body;

// Filler between the tag at the front and the block at the end. Comparing a whole file with front
// + kAudio + block also shows whether the audio was moved or cut.
const std::string kAudio(3000, '\x55');
constexpr std::uint8_t kPop = 13;
// 36 bytes in code page 932; its ID3v1 copy is its first 15 characters.
const std::u32string kLongTitle = U"きみと歩いた道、もう一度だけ振り返る";
const std::u32string kCutTitle = U"きみと歩いた道、もう一度だけ振";

// Fixture for files made of an ID3v2 tag, audio and a 128-byte ID3v1 block. Tests add such a file,
// edit boxes, press Enter, and then read the tag and the block back from disk separately, because
// the two may rightly hold different texts.
class Id3v2Enter : public testing::TrackScenario {
 protected:
  std::string E(const std::u32string& s) const { return codec().Encode(s); }
  std::u32string Add(const std::string& name, const std::string& front, const std::string& block) {
    const std::u32string path = AddFile(name, front + kAudio + block);
    Model().List1.AddItem(path);
    return path;
  }
  std::string TagOf(const std::string& name) const {
    const std::string bytes = Disk(name);
    return bytes.substr(0, static_cast<std::size_t>(testing::TagSize(bytes)));
  }
  // The block is the last 128 bytes. A shorter file would make the subtraction wrap round and
  // substr throw; kAudio alone keeps these files long enough.
  std::string BlockOf(const std::string& name) const {
    const std::string bytes = Disk(name);
    return bytes.substr(bytes.size() - 128);
  }
  /// The frames of `tag` other than those with `id`.
  static std::vector<RawId3v2Frame> Without(std::string_view tag, const std::string& id) {
    auto frames = RawFrames(tag);
    // The remaining frames keep their order, so comparing two results also checks that no frame
    // has moved.
    std::erase_if(frames, [&](const RawId3v2Frame& f) { return f.id == id; });
    return frames;
  }
  static std::map<std::string, std::string> ById(std::string_view tag) {
    std::map<std::string, std::string> out;
    // Frames with the same id are joined in tag order, so a duplicate makes the entry longer and a
    // comparison with a single frame fails.
    for (const auto& f : RawFrames(tag)) out[f.id] += f.bytes;
    return out;
  }
};

TEST_F(Id3v2Enter, AnEnterWithoutAnEditLeavesATagWithLongerTextsByteForByte) {
  const Id3v2Texts v2{kLongTitle, U"由紀さおり", U"ベスト", U"1969", U"リマスター盤のためのとても長いコメント",
                      U"J-Pop"};
  const std::string front = MakeId3v2(FieldsOf(v2, 4));
  // Another tagger cut the comment to 28 bytes, for an ID3v1.1 track number.
  const std::string block = Block(E(kCutTitle), E(v2.Artist), E(v2.Album), "1969",
                                  E(U"リマスター盤のためのとても長") + std::string("\0\x05", 2), kPop);
  Add("a.mp3", front, block);
  // Ticked before the track is selected, so that the boxes are filled with the option on.
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  // The fields show what players show, the ID3v1 copies being its cut.
  EXPECT_EQ(Model().Text2.Text(), kLongTitle);
  EXPECT_EQ(Model().Text6.Text(), v2.Comment);
  EXPECT_EQ(Model().Label7.Caption(), U"over!!");
  EXPECT_EQ(Model().Label7.ToolTip(),
            U"36 / 30 bytes\nThe ID3v1 copy will be cut to 30 bytes; the ID3v2 tag gets the whole text.");
  EXPECT_EQ(Model().Label15.Caption(), U"※ ID3v2 differs");  // the genre: Pop in ID3v1, J-Pop in ID3v2
  Enter();
  EXPECT_TRUE(prompts().Finished());  // over the limit, and still no question
  EXPECT_EQ(BlockOf("a.mp3"), block);
  // The whole file is compared, so rewriting the tag with the same texts but other padding or
  // frame order would fail too.
  EXPECT_EQ(Disk("a.mp3"), front + kAudio + block);
}

TEST_F(Id3v2Enter, WithoutTheOptionTheFieldsShowTheId3v1TextsAndTheLimitHolds) {
  const Id3v2Texts v2{kLongTitle, U"由紀さおり", U"ベスト", U"1969", U"", U""};
  Add("a.mp3", MakeId3v2(FieldsOf(v2, 4)), Block(E(kCutTitle), E(v2.Artist), E(v2.Album), "1969", "", kPop));
  Select(0);
  EXPECT_EQ(Model().Text2.Text(), kCutTitle);
  // The full title is typed by hand here. Without the option there is no tag to take the whole
  // text, so 36 bytes against a limit of 30 bring the question that the option avoids.
  Model().Text2.SetText(kLongTitle);
  EXPECT_EQ(Model().Label7.ToolTip(), U"36 / 30 bytes");
  prompts().ExpectMsgBox({U"30BYTEまでだよ!\r\nRIFF MP3にする？", Buttons::YesNo, Icon::None, U"おおっと"});
  Enter();
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(Id3v2Enter, ChangingOnlyTheAlbumWritesOnlyTalbAndNoGenreNobodyChose) {
  // A 40-character title the ID3v1 block does not hold; a genre byte of 255
  // ("none" to kid3 and mutagen) beside a TCON, or beside none.
  const std::u32string title = U"夜明けのスキャット〜由紀さおり・ベスト・オブ・ベスト・コレクション第一集";
  for (const bool withTcon : {true, false}) {
    std::vector<std::string> frames = {
        RawFrame(3, "TIT2", Utf16Body(title)), RawFrame(3, "TPE1", Utf16Body(U"由紀さおり")),
        RawFrame(3, "TALB", Utf16Body(U"旧盤")), RawFrame(3, "TYER", Latin1Body("1969"))};
    if (withTcon) frames.push_back(RawFrame(3, "TCON", Latin1Body("J-Pop Live")));
    const std::string front = RawTag(3, frames);
    const std::string name = withTcon ? "tcon.mp3" : "none.mp3";
    // The list is emptied so that Select(0) lands on the file of this round.
    Model().List1.Clear();
    Add(name, front, Block(E(U"夜明けのスキャット"), E(U"由紀さおり"), E(U"旧盤"), "1969", "", 255));
    Model().AlsoWriteId3v2.SetValue(1);
    Select(0);
    // The box shows the ID3v1 title although the option is on: its 9 characters take 18 bytes, so
    // it is not the tag's title cut at 30 bytes but a different text.
    EXPECT_EQ(Model().Text2.Text(), U"夜明けのスキャット");
    Model().Text4.SetText(U"新盤〜ライブ");  // U+301C, as Linux input methods type it
    Enter();
    const std::string tag = TagOf(name);
    // The title frame must survive although the box showed another title: what counts is whether
    // the user edited the box, not whether it matches the frame.
    EXPECT_EQ(Without(tag, "TALB"), Without(front, "TALB")) << name;
    EXPECT_EQ(ById(tag)["TALB"], RawFrame(3, "TALB", Utf16Body(U"新盤〜ライブ"))) << name;
    EXPECT_EQ(static_cast<std::uint8_t>(BlockOf(name)[127]), 255);
    EXPECT_TRUE(prompts().Finished());
  }
}

TEST_F(Id3v2Enter, TheGenreIsWrittenOnlyWhenTheUserChangesIt) {
  const std::string front =
      RawTag(3, {RawFrame(3, "TIT2", Latin1Body("Song")), RawFrame(3, "TCON", Latin1Body("J-Pop"))});
  Add("a.mp3", front, Block("Song", "", "", "", "", kPop));
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  // Only the title is edited. The block says Pop and the frame J-Pop, and that difference alone
  // must not cause the frame to be rewritten.
  Model().Text2.SetText(U"Song 2");
  Enter();
  EXPECT_EQ(ById(TagOf("a.mp3"))["TCON"], RawFrame(3, "TCON", Latin1Body("J-Pop")));
  Select(0);
  Model().Combo1.SetText(U"Rock");
  Enter();
  EXPECT_EQ(ById(TagOf("a.mp3"))["TCON"], RawFrame(3, "TCON", Latin1Body("Rock")));
  // Back to the byte that names no genre for other taggers: TCON goes.
  Select(0);
  Model().Combo1.SetText(U"Anime(J)");
  Enter();
  // Looked up with count, as operator[] would create an empty entry and could not tell a missing
  // frame from an empty one.
  EXPECT_EQ(ById(TagOf("a.mp3")).count("TCON"), 0u);
  EXPECT_EQ(static_cast<std::uint8_t>(BlockOf("a.mp3")[127]), 255);
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(Id3v2Enter, AYearGoesIntoTheFrameTheTagHoldsItInAndEmptyingItRemovesIt) {
  // mutagen's save(v2_version=3) without update_to_v23(): a 2.3 tag with TDRC.
  const std::string front = RawTag(3, {RawFrame(3, "TIT2", Latin1Body("Song")), RawFrame(3, "TDRC", Latin1Body("1969")),
                                       RawFrame(3, "TRCK", Latin1Body("3"))});
  Add("a.mp3", front, Block("Song", "", "", "1969", "", 255));
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  // The empty label shows that TDRC is read as the year even in a 2.3 tag; otherwise the year 1969
  // in the block would count as a difference.
  ASSERT_EQ(Model().Label15.Caption(), U"") << platform::ToUtf8(Model().Label15.ToolTip());
  Model().Text5.SetText(U"1970");
  Enter();
  // The new year replaces the text in TDRC, in its old place; no TYER frame is added beside it.
  EXPECT_EQ(testing::FrameIds(TagOf("a.mp3")), (std::vector<std::string>{"TIT2", "TDRC", "TRCK"}));
  EXPECT_EQ(ById(TagOf("a.mp3"))["TDRC"], RawFrame(3, "TDRC", Latin1Body("1970")));
  Select(0);
  EXPECT_EQ(Model().Label15.Caption(), U"");  // the window and the tag agree after its own Enter
  Model().Text5.SetText(U"");
  Enter();
  EXPECT_EQ(testing::FrameIds(TagOf("a.mp3")), (std::vector<std::string>{"TIT2", "TRCK"}));
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(Id3v2Enter, EmptyingTheCommentRemovesEveryCommentWithoutDescription) {
  // A comment with a description belongs to another program, so it must outlive the emptying of
  // the comment box.
  const std::string described = RawFrame(3, "COMM", CommentBody("eng", "iTunNORM", " 000001A2"));
  const std::string front =
      RawTag(3, {RawFrame(3, "TIT2", Latin1Body("Song")), RawFrame(3, "COMM", CommentBody("jpn", "", "note")),
                 described, RawFrame(3, "COMM", CommentBody("eng", "", "old english note"))});
  Add("a.mp3", front, Block("Song", "", "", "", "note", 255));
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  Model().Text6.SetText(U"");
  Enter();
  const auto frames = RawFrames(TagOf("a.mp3"));
  // Both comments without a description are gone, whatever their language (jpn and eng); only the
  // title and the described comment remain. The count is asserted first because the lines below
  // index into the list.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].bytes, RawFrame(3, "TIT2", Latin1Body("Song")));
  EXPECT_EQ(frames[1].bytes, described);
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(Id3v2Enter, ATypedTextOverTheLimitGoesWholeIntoTheFrameAndCutIntoTheBlock) {
  const std::string front = MakeId3v2(FieldsOf({U"旧題", U"", U"", U"", U"", U""}, 3));
  Add("a.mp3", front, Block(E(U"旧題"), "", "", "", "", 255));
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  // 19 characters of two bytes make 38. The frame gets all of them, the block the first 15, which
  // fill its 30 bytes exactly.
  Model().Text2.SetText(kLongTitle + U"〜");
  EXPECT_EQ(Model().Label7.Caption(), U"over!!");
  Enter();
  EXPECT_TRUE(prompts().Finished());
  EXPECT_EQ(id3v2::ParseId3v2(TagOf("a.mp3")).texts.Title, kLongTitle + U"〜");
  // The title field of the block starts after the three letters \"TAG\" and is 30 bytes long.
  EXPECT_EQ(BlockOf("a.mp3").substr(3, 30), E(kCutTitle));
  EXPECT_EQ(Without(TagOf("a.mp3"), "TIT2"), Without(front, "TIT2"));
}

// The ID3v2 tag holds any character: only the ID3v1 copy needs the "?" the
// user agreed to, and No leaves both tags as they were.
TEST_F(Id3v2Enter, ACharacterWithoutACodePage932FormGoesWholeIntoTheFrameOnceTheUserAgrees) {
  // Each answer starts from the same file, written anew, since Yes changes it.
  for (const platform::Answer answer : {platform::Answer::Yes, platform::Answer::No}) {
    const std::string front = MakeId3v2(FieldsOf({U"旧題", U"", U"", U"", U"", U""}, 3));
    const std::string block = Block(E(U"旧題"), "", "", "", "", 255);
    const std::u32string path = Add("a.mp3", front, block);
    Model().AlsoWriteId3v2.SetValue(1);
    Select(0);
    Model().Text2.SetText(U"Pokémon");
    prompts().ExpectMsgBox({U"The tag of " + path +
                                U":\r\ntitle: é\r\nThese characters have no code page 932 form.\r\n"
                                U"Write them as \"?\"? (No: nothing is written or renamed.)",
                            Buttons::YesNo, Icon::None, U"No code page 932 form"},
                           answer);
    Enter();
    EXPECT_TRUE(prompts().Finished());
    if (answer == platform::Answer::Yes) {
      EXPECT_EQ(id3v2::ParseId3v2(TagOf("a.mp3")).texts.Title, U"Pokémon");
      // The \"é\" becomes one \"?\" in the block only; the frame checked above keeps the real
      // character.
      EXPECT_EQ(BlockOf("a.mp3"), Block("Pok?mon", "", "", "", "", 255));
    } else {
      EXPECT_EQ(Disk("a.mp3"), front + kAudio + block);
    }
    Model().List1.Clear();
  }
}

TEST_F(Id3v2Enter, AHeldFieldCountsAsChangedWhenItDiffersFromTheFile) {
  const std::string frontA =
      RawTag(3, {RawFrame(3, "TIT2", Latin1Body("A")), RawFrame(3, "TPE1", Latin1Body("Artist"))});
  // b's frame says \"artist\" but its block \"Artist\". The difference in case shows which of the
  // two the held text is compared with.
  const std::string frontB =
      RawTag(3, {RawFrame(3, "TIT2", Latin1Body("B")), RawFrame(3, "TPE1", Latin1Body("artist"))});
  Add("a.mp3", frontA, Block("A", "Artist", "", "", "", 255));
  Add("b.mp3", frontB, Block("B", "Artist", "", "", "", 255));
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  Model().Check8.SetValue(1);  // the title is held
  Model().Check3.SetValue(1);  // and the artist
  Select(1);
  // Selecting b has not replaced the held title, so the box still carries the one from a.
  ASSERT_EQ(Model().Text2.Text(), U"A");
  Enter();
  // The held title differs from b's: written. The held artist is b's ID3v1 text: its frame stays.
  const auto frames = RawFrames(TagOf("b.mp3"));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].bytes, RawFrame(3, "TIT2", Latin1Body("A")));
  EXPECT_EQ(frames[1].bytes, RawFrame(3, "TPE1", Latin1Body("artist")));
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(Id3v2Enter, ShiftJisInLatin1FramesAreReadAsSuchAndEnterRepairsThem) {
  // An old Windows ripper's tag: code page 932 bytes in Latin-1 frames.
  const std::string title = RawFrame(3, "TIT2", Latin1Body(E(U"夜明けのスキャット")));
  const std::string artist = RawFrame(3, "TPE1", Latin1Body(E(U"由紀さおり")));
  const std::string year = RawFrame(3, "TYER", Latin1Body("1969"));
  const std::string track = RawFrame(3, "TRCK", Latin1Body("3"));
  // Only title and artist hold code page 932 bytes. The year and the track number are plain ASCII,
  // which reads the same either way, so there is nothing in them to repair.
  const std::string front = RawTag(3, {title, artist, year, track});
  const std::string block = Block(E(U"夜明けのスキャット"), E(U"由紀さおり"), "", "1969", "", 255);
  Add("a.mp3", front, block);
  Select(0);
  EXPECT_EQ(Model().Label15.Caption(), U"※ ID3v2 in Shift-JIS");
  EXPECT_EQ(Model().Label15.ToolTip(),
            U"ID3v2: 夜明けのスキャット / 由紀さおり /  / 1969 /  / \nIn Shift-JIS: title, artist (players that "
            U"expect Latin-1 show it garbled)");
  // Without the option Enter leaves it alone.
  Enter();
  EXPECT_EQ(Disk("a.mp3"), front + kAudio + block);
  // With it, the same texts go back as UTF-16, even though no field changed.
  Model().AlsoWriteId3v2.SetValue(1);
  // No box was edited between the two Enters, so it is the encoding alone that makes this one
  // write.
  Enter();
  const auto frames = RawFrames(TagOf("a.mp3"));
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].bytes, RawFrame(3, "TIT2", Utf16Body(U"夜明けのスキャット")));
  EXPECT_EQ(frames[1].bytes, RawFrame(3, "TPE1", Utf16Body(U"由紀さおり")));
  EXPECT_EQ(frames[2].bytes, year);
  EXPECT_EQ(frames[3].bytes, track);
  // The ID3v1 block is code page 932 by nature and already right, so the repair leaves it
  // untouched.
  EXPECT_EQ(BlockOf("a.mp3"), block);
  EXPECT_EQ(Model().Label15.Caption(), U"");
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(Id3v2Enter, AShiftJisTagThatSaysSomethingElseNamesTheDifferenceToo) {
  const std::string front = RawTag(3, {RawFrame(3, "TALB", Latin1Body(E(U"旧盤のベスト")))});
  Add("a.mp3", front, Block("", "", E(U"新盤"), "", "", 255));
  Select(0);
  // Both findings apply here, but the label has room for one: Shift-JIS is named in the caption
  // and the differing album only in the tooltip.
  EXPECT_EQ(Model().Label15.Caption(), U"※ ID3v2 in Shift-JIS");
  EXPECT_EQ(Model().Label15.ToolTip(),
            U"ID3v2:  /  / 旧盤のベスト /  /  / \nIn Shift-JIS: album (players that expect "
            U"Latin-1 show it garbled)\nDiffers in: album");
}

TEST_F(Id3v2Enter, AddTagFillsTheFieldsFromTheId3v2TagAsUnsavedEdits) {
  const std::string front =
      MakeId3v2(FieldsOf({U"夜明けのスキャット", U"由紀さおり", U"ベスト", U"1969", U"", U"Pop"}, 3));
  // Added without Add, which would append an ID3v1 block: a file that has none is what brings the
  // question.
  Model().List1.AddItem(AddFile("a.mp3", front + kAudio));
  prompts().ExpectMsgBox({U"Add TAG?", Buttons::YesNo, Icon::Critical, U"?"}, platform::Answer::Yes);
  Select(0);
  // Three letters, 124 spaces and the genre byte make 128 bytes. The fresh block is blank, so the
  // texts in the boxes come from the ID3v2 tag and are not on disk as ID3v1 until Enter.
  EXPECT_EQ(Disk("a.mp3"), front + kAudio + "TAG" + std::string(124, ' ') + "\xFF");  // the fresh block, as before
  EXPECT_EQ(Model().Text2.Text(), U"夜明けのスキャット");
  EXPECT_EQ(Model().Text3.Text(), U"由紀さおり");
  EXPECT_EQ(Model().Text4.Text(), U"ベスト");
  EXPECT_EQ(Model().Text5.Text(), U"1969");
  EXPECT_EQ(Model().Combo1.Text(), U"Pop");
  Enter();
  EXPECT_EQ(BlockOf("a.mp3"), Block(E(U"夜明けのスキャット"), E(U"由紀さおり"), E(U"ベスト"), "1969", "", kPop));
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(Id3v2Enter, AnITunesStyleTagOfPlainFrameSizesIsReadAndWritten) {
  // Frame sizes as plain numbers; the last frame's (256) a valid syncsafe number of another value.
  auto plain = [](std::string_view id, std::string_view body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    std::string size;
    // The size is written high byte first with all 8 bits of each byte in use, whereas a syncsafe
    // size uses only 7.
    for (int shift = 24; shift >= 0; shift -= 8) size.push_back(static_cast<char>((n >> shift) & 0xFF));
    return std::string(id) + size + std::string("\0\0", 2) + std::string(body);
  };
  // The body is 256 bytes: one for the encoding, three for the language, one that ends the empty
  // description, and 251 of text. The size bytes 00 00 01 00 would mean 128 if read as syncsafe,
  // which would cut the comment in half.
  const std::string comment = plain("COMM", CommentBody("eng", "", std::string(251, 'c')));
  const std::string front = RawTag(4, {plain("TIT2", Latin1Body("Song")), comment});
  Add("a.mp3", front, Block("Song", "", "", "", std::string(30, 'c'), 255));
  Model().AlsoWriteId3v2.SetValue(1);
  Select(0);
  // The block's 30 letters are the cut of the 251 in the frame, so this is no difference.
  EXPECT_EQ(Model().Label15.Caption(), U"");
  EXPECT_EQ(Model().Text6.Text(), std::u32string(251, U'c'));  // the whole comment
  Model().Text2.SetText(U"Song 2");
  Enter();
  const std::string tag = TagOf("a.mp3");
  const std::string frames = plain("TIT2", Latin1Body("Song 2")) + comment;
  // Starts after the 10-byte tag header. The frames must go back with plain sizes too, as the
  // comment's size bytes are compared along with its text; what follows the frames is not checked.
  EXPECT_EQ(tag.substr(10, frames.size()), frames);
  EXPECT_TRUE(prompts().Finished());
}

}  // namespace
}  // namespace quillmar
