/*
 * Builds tags in memory, damages or extends some of them, and checks what ParseId3v2 reads, what
 * RenderId3v2 writes and what ReadId3v2 reports for files on disk. A typical test makes a tag from
 * the six texts in kRipped, renders it with a few texts changed, parses the result again and
 * compares raw frames. RenderId3v2 is given complete texts here and no list of changed fields, so
 * a text equal to the tag's own has to leave its frame alone. The tests share constants only, and
 * each builds its own tag.
 */
#include "id3v2/id3v2_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "support/fake_prompts.h"
#include "support/files_fixture.h"
#include "support/id3v2_fixture.h"
#include "support/id3v2_texts_fixture.h"

namespace quillmar::id3v2 {
namespace {

using testing::FrameIds;
using testing::Id3v2Fields;
using testing::MakeId3v2;
using testing::RawFrame;
using testing::RawFrames;
using testing::RawId3v2Frame;
using testing::WithFrame;

// The genre is "Pop" so that a tag holding "(13)" reads back as the same text, which the genre
// number test relies on.
const Id3v2Texts kRipped{U"夜明けのスキャット", U"由紀さおり", U"旧盤", U"1969", U"リマスター盤", U"Pop"};

// The tag made from these fields also holds TRCK, APIC and an iTunNORM comment. They are not among
// the six texts and serve as the frames that must survive a write.
Id3v2Fields Ripped(int version) { return testing::FieldsOf(kRipped, version); }

/// The frames of `tag` whose ID is not one of `ids`.
std::vector<RawId3v2Frame> Others(std::string_view tag, const std::set<std::string>& ids) {
  // Frames stay in tag order, so comparing two of these lists checks the order of the untouched
  // frames as well as their bytes.
  std::vector<RawId3v2Frame> out;
  for (auto& f : RawFrames(tag))
    if (!ids.count(f.id)) out.push_back(f);
  return out;
}

/// Each frame's bytes, the COMM frames told apart by their position.
const std::set<std::string> kWrittenIds3{"TIT2", "TPE1", "TALB", "TYER", "TCON"};
// COMM is in neither set: the ID alone can't tell the plain comment, which is rewritten, from the
// described one, which must stay. The two sets differ only in the year, TYER for 2.3 and TDRC for
// 2.4.
const std::set<std::string> kWrittenIds4{"TIT2", "TPE1", "TALB", "TDRC", "TCON"};

class ByVersion : public ::testing::TestWithParam<int> {};

TEST_P(ByVersion, ReadsTheSixTextsOfATagTagLibMade) {
  const std::string tag = MakeId3v2(Ripped(GetParam()));
  // Byte 3, right after "ID3", is the major version. If the fixture made another version, the
  // tests would pass or fail for the wrong layout.
  ASSERT_EQ(tag[3], GetParam());
  const Id3v2Reading r = ParseId3v2(tag);
  EXPECT_EQ(r.state, Id3v2State::Readable);
  EXPECT_EQ(r.version, GetParam());
  EXPECT_EQ(r.texts, kRipped);
}

TEST_P(ByVersion, WritesTheTextsKeepingTheVersionAndEveryOtherFrameByteForByte) {
  const int version = GetParam();
  const std::string tag = MakeId3v2(Ripped(version));
  // All six texts differ from kRipped, so every frame that carries one must change. They are also
  // short enough to fit the padding, which the size check at the end needs.
  const Id3v2Texts now{U"夜明けのスキャット（新）", U"Saori Yuki", U"新盤", U"1970", U"新しいコメント", U"JPop"};
  std::error_code ec;
  const std::string out = RenderId3v2(tag, now, ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(out.substr(0, 6), tag.substr(0, 6));  // "ID3", version, revision, flags
  EXPECT_EQ(ParseId3v2(out), (Id3v2Reading{Id3v2State::Readable, version, now}));
  // Which frames, in the places of the old ones: the year as the version has it.
  const auto& written = version == 3 ? kWrittenIds3 : kWrittenIds4;
  const auto ids = FrameIds(out);
  // Equal ID lists mean that each new frame took the place of the old one instead of moving to the
  // end.
  EXPECT_EQ(ids, FrameIds(tag));
  // The expected count is 0 or 1. For 2.3, TYER must occur once and TDRC not at all, and for 2.4
  // the reverse, so a year written to both frames fails here.
  for (const char* id : {"TDRC", "TYER"})
    EXPECT_EQ(static_cast<std::size_t>(std::count(ids.begin(), ids.end(), std::string(id))), written.count(id)) << id;
  // Everything else, the described comment among them, is the old bytes.
  const auto before = RawFrames(tag), after = RawFrames(out);
  ASSERT_EQ(before.size(), after.size());
  int kept = 0, plainComments = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // The description is looked for as UTF-16 little-endian, 8 letters in 16 bytes. The length
    // must be given because the literal is full of zero bytes.
    const bool described = before[i].id == "COMM" &&
                           before[i].bytes.find(std::string("i\0T\0u\0n\0N\0O\0R\0M\0", 16)) != std::string::npos;
    if (written.count(before[i].id) || (before[i].id == "COMM" && !described)) {
      EXPECT_NE(after[i].bytes, before[i].bytes) << before[i].id;
      // Adds 1 for a COMM frame and 0 for others; a described comment doesn't reach this branch.
      plainComments += before[i].id == "COMM";
    } else {
      EXPECT_EQ(after[i].bytes, before[i].bytes) << before[i].id;
      ++kept;
    }
  }
  EXPECT_EQ(kept, 3);  // TRCK, APIC and the iTunNORM comment
  EXPECT_EQ(plainComments, 1);
  // The new frames fit the old padding: the tag keeps its length.
  EXPECT_EQ(out.size(), tag.size());
}

TEST_P(ByVersion, JapaneseTextGoesInUtf16AndPlainAsciiInLatin1) {
  const int version = GetParam();
  const std::string tag = MakeId3v2(Ripped(version));
  Id3v2Texts now = kRipped;
  now.Title = U"Blue";
  now.Artist = U"いしだあゆみ";
  std::error_code ec;
  const std::string out = RenderId3v2(tag, now, ec);
  ASSERT_FALSE(ec);
  std::map<std::string, std::string> frames;
  // emplace keeps the first frame of a repeated ID such as COMM. The two IDs looked up below occur
  // once each.
  for (auto& f : RawFrames(out)) frames.emplace(f.id, f.bytes);
  // Encoding byte 0 for Latin-1, then four letters and no terminator, which makes 5 bytes.
  EXPECT_EQ(frames["TIT2"], RawFrame(version, "TIT2", std::string("\0Blue", 5)));
  // Encoding byte 1, the byte order mark FF FE and six characters of two bytes, low byte first: 1
  // + 2 + 12 = 15, again without a terminator.
  EXPECT_EQ(frames["TPE1"],
            RawFrame(version, "TPE1", std::string("\x01\xFF\xFE\x44\x30\x57\x30\x60\x30\x42\x30\x86\x30\x7F\x30", 15)));
}

TEST_P(ByVersion, NothingDifferentLeavesTheTagAsItIs) {
  const std::string tag = MakeId3v2(Ripped(GetParam()));
  std::error_code ec;
  EXPECT_EQ(RenderId3v2(tag, kRipped, ec), tag);
  EXPECT_FALSE(ec);
}

TEST_P(ByVersion, OnlyTheFrameOfAChangedTextChanges) {
  const std::string tag = MakeId3v2(Ripped(GetParam()));
  Id3v2Texts now = kRipped;
  now.Album = U"新盤";
  std::error_code ec;
  const std::string out = RenderId3v2(tag, now, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(Others(out, {"TALB"}), Others(tag, {"TALB"}));
  EXPECT_EQ(ParseId3v2(out).texts, now);
}

TEST_P(ByVersion, AnEmptyTextRemovesItsFrameAndANewTextAddsOneAtTheEnd) {
  const int version = GetParam();
  Id3v2Fields fields = Ripped(version);
  // With these two cleared the tag has no plain COMM and no TCON, while the texts to write still
  // hold both, so the writer must add them.
  fields.comment.clear();
  fields.genre.clear();
  const std::string tag = MakeId3v2(fields);
  Id3v2Texts now = kRipped;
  now.Artist.clear();
  std::error_code ec;
  const std::string out = RenderId3v2(tag, now, ec);
  ASSERT_FALSE(ec);
  std::vector<std::string> want;
  for (const auto& id : FrameIds(tag))
    if (id != "TPE1") want.push_back(id);
  // New frames follow the order of the fields, the comment before the genre, behind all the frames
  // that were kept.
  want.push_back("COMM");
  want.push_back("TCON");
  EXPECT_EQ(FrameIds(out), want);
  EXPECT_EQ(ParseId3v2(out).texts, now);
  // The described comment stays as it was; the new one is the one players show.
  EXPECT_EQ(Others(out, {"TPE1", "TCON", "COMM"}), Others(tag, {"TPE1", "TCON", "COMM"}));
  // COMM had to be left out of the comparison above because the output has one more of them. The
  // described frame is therefore looked up by its bytes, and must occur exactly once, neither
  // changed nor doubled.
  const auto before = RawFrames(tag);
  const auto described =
      std::find_if(before.begin(), before.end(), [](const RawId3v2Frame& f) { return f.id == "COMM"; });
  ASSERT_NE(described, before.end());
  const auto after = RawFrames(out);
  EXPECT_EQ(std::count(after.begin(), after.end(), *described), 1);
}

TEST_P(ByVersion, ATagThatGrowsPastItsPaddingIsExactlyAsLongAsItsFrames) {
  const std::string tag = MakeId3v2(Ripped(GetParam()));
  Id3v2Texts now = kRipped;
  // The character lies outside Latin-1, so the text takes 1400 bytes in UTF-16 plus 3 for the
  // encoding byte and the byte order mark.
  now.Title = std::u32string(700, U'長');
  std::error_code ec;
  const std::string out = RenderId3v2(tag, now, ec);
  ASSERT_FALSE(ec);
  ASSERT_GT(out.size(), tag.size());
  // Starts with the 10 bytes of the tag header. Each frame's bytes include its own header, so the
  // sum equals the output's size only if no padding is left.
  std::size_t frames = 10;
  for (const auto& f : RawFrames(out)) frames += f.bytes.size();
  EXPECT_EQ(out.size(), frames);
  EXPECT_EQ(testing::TagSize(out), out.size());
  EXPECT_EQ(ParseId3v2(out).texts, now);
}

// Test names may hold only letters, digits and underscores, hence v2_3 and not v2.3.
INSTANTIATE_TEST_SUITE_P(Id3v2, ByVersion, ::testing::Values(3, 4),
                         [](const auto& info) { return "v2_" + std::to_string(info.param); });

TEST(Id3v2Write, AFullDateInTdrcStaysWhileTheYearIsTheSame) {
  Id3v2Fields fields = Ripped(4);
  fields.year = U"1969-05-01";
  const std::string tag = MakeId3v2(fields);
  // The year is cut to four digits on reading and so equals kRipped.Year. The comparison must be
  // made with this cut text: against the whole date, a change of title alone would shorten the
  // frame to 1969.
  EXPECT_EQ(ParseId3v2(tag).texts.Year, U"1969");
  Id3v2Texts now = kRipped;
  now.Title = U"Scat";
  std::error_code ec;
  const std::string out = RenderId3v2(tag, now, ec);
  EXPECT_EQ(Others(out, {"TIT2"}), Others(tag, {"TIT2"}));
  now.Year = U"1970";
  const std::string later = RenderId3v2(tag, now, ec);
  EXPECT_EQ(ParseId3v2(later).texts.Year, U"1970");
}

TEST(Id3v2Write, FramesThatTagLibWouldDropFromA23TagAreKept) {
  // TagLib reads TDAT, TIME and RVAD of a 2.3 tag as obsolete and leaves them
  // out when it renders the whole tag; written here, they stay.
  std::string tag = MakeId3v2(Ripped(3));
  // The literal is split because an octal escape takes up to three digits: "\00105" would be the
  // byte 1 and "05". As written it is a zero encoding byte and four digits, 5 bytes.
  tag = WithFrame(tag, RawFrame(3, "TDAT",
                                std::string("\0"
                                            "0105",
                                            5)));
  tag = WithFrame(tag, RawFrame(3, "RVAD", std::string("\x03\x10\x12\x34\x12\x34\0\0\0\0", 10)));
  // Makes sure the two added frames left the tag well formed, since an unreadable tag would be
  // refused before anything could be kept.
  ASSERT_EQ(ParseId3v2(tag).state, Id3v2State::Readable);
  Id3v2Texts now = kRipped;
  now.Genre = U"アニメ";
  std::error_code ec;
  const std::string out = RenderId3v2(tag, now, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(Others(out, {"TCON"}), Others(tag, {"TCON"}));
  EXPECT_EQ(ParseId3v2(out).texts.Genre, U"アニメ");
}

TEST(Id3v2Write, AGenreNumberThatNamesTheSameGenreIsKept) {
  std::string tag = MakeId3v2(Ripped(3));
  Id3v2Fields fields = Ripped(3);
  fields.genre = U"(13)";  // ID3v1 genre 13, "Pop"
  tag = MakeId3v2(fields);
  // The number resolves to the name in kRipped, so the genre doesn't count as changed. Below, only
  // TIT2 is left out of the comparison, and a TCON rewritten with the name would show.
  ASSERT_EQ(ParseId3v2(tag).texts.Genre, U"Pop");
  Id3v2Texts now = kRipped;
  now.Title = U"x";
  std::error_code ec;
  EXPECT_EQ(Others(RenderId3v2(tag, now, ec), {"TIT2"}), Others(tag, {"TIT2"}));
}

// Tags that cannot be read; none of them is rewritten.
struct BadTag {
  const char* name;
  int version;
  // Takes a well-formed tag by value and returns the damaged one; a case may also ignore its input
  // and build a tag from nothing.
  std::function<std::string(std::string)> spoil;
  Id3v2State state;
  // Kept apart from the state because a tag can be Readable and still be refused for writing, with
  // OldVersion or Layout.
  std::error_code render;
};
void PrintTo(const BadTag& c, std::ostream* os) { *os << c.name; }

class BadTags : public ::testing::TestWithParam<BadTag> {};

TEST_P(BadTags, AreToldApartAndLeftAsTheyAre) {
  const BadTag& c = GetParam();
  const std::string tag = c.spoil(MakeId3v2(Ripped(c.version)));
  EXPECT_EQ(ParseId3v2(tag).state, c.state);
  Id3v2Texts now = kRipped;
  // A changed title gives the writer something to do, so the refusal comes from the tag and not
  // from a lack of changes.
  now.Title = U"new";
  std::error_code ec;
  // A refused tag gives an empty string, not the old tag, so a caller must look at the error
  // before using the result.
  EXPECT_EQ(RenderId3v2(tag, now, ec), "");
  EXPECT_EQ(ec, c.render);
}

std::string FirstFrameSize(std::string tag, std::uint32_t size) {
  // The first frame's size sits at bytes 14 to 17, after the 10-byte tag header and the 4-byte ID.
  // It is written as a plain big-endian number, the 2.3 form: 0x00FFFFFF becomes 00 FF FF FF.
  for (int i = 0; i < 4; ++i) tag[14 + i] = static_cast<char>(size >> (24 - 8 * i));
  return tag;
}

INSTANTIATE_TEST_SUITE_P(
    Id3v2, BadTags,
    ::testing::Values(BadTag{"SizeNotSyncSafe", 3,
                             [](std::string t) {
                               // Bytes 6 to 9 hold the tag's size with 7 bits in each, so a set
                               // top bit makes the number invalid.
                               t[7] = '\x80';
                               return t;
                             },
                             Id3v2State::Unreadable, Id3v2RenderError::Unreadable},
                      BadTag{"FrameRunsPastTheTag", 3, [](std::string t) { return FirstFrameSize(t, 0x00FFFFFF); },
                             Id3v2State::Unreadable, Id3v2RenderError::Unreadable},
                      BadTag{"EmptyFrame", 3, [](std::string t) { return FirstFrameSize(t, 0); },
                             Id3v2State::Unreadable, Id3v2RenderError::Unreadable},
                      BadTag{"FrameIdNotLetters", 4,
                             [](std::string t) {
                               // Byte 11 is the second character of the first frame's ID, where
                               // only capitals and digits are allowed.
                               t[11] = 'i';
                               return t;
                             },
                             Id3v2State::Unreadable, Id3v2RenderError::Unreadable},
                      BadTag{"DataLengthPastTheFrame", 4,
                             [](std::string t) {
                               // A 2.4 frame whose data length says more than it holds: TagLib would read what follows.
                               return WithFrame(
                                   t, RawFrame(4, "TPE2", std::string("\0\0\0\x7F\0abc", 8)).replace(9, 1, "\x01"));
                             },
                             Id3v2State::Unreadable, Id3v2RenderError::Unreadable},
                      BadTag{"VersionFive", 4,
                             [](std::string t) {
                               t[3] = 5;
                               return t;
                             },
                             Id3v2State::Unreadable, Id3v2RenderError::Unreadable},
                      BadTag{"CutShort", 3, [](std::string t) { return t.substr(0, 40); }, Id3v2State::Unreadable,
                             Id3v2RenderError::Unreadable},
                      BadTag{"Version22", 3,
                             [](std::string) {
                               // The stated size 0x20 is 32: a 3-byte ID, a 3-byte size, a 4-byte
                               // body and 22 bytes of padding.
                               return std::string("ID3\x02\0\0\0\0\0\x20", 10) + "TT2" +
                                      std::string("\0\0\x04\0abc", 7) + std::string(22, '\0');
                             },
                             Id3v2State::Readable, Id3v2RenderError::OldVersion},
                      // Extended headers after the header, the tag's length kept.
                      BadTag{"ExtendedHeader23", 3,
                             [](std::string t) {
                               // Sets the extended header flag and puts 10 bytes in front of the
                               // frames: the stated 6 doesn't count its own four bytes in 2.3.
                               // Cutting 20 from the copied length drops 10 bytes at the end, so
                               // the size in the header still holds.
                               return t.substr(0, 5) + "\x40" + t.substr(6, 4) +
                                      std::string("\0\0\0\x06\0\0\0\0\0\0", 10) + t.substr(10, t.size() - 20);
                             },
                             Id3v2State::Unreadable, Id3v2RenderError::Unreadable},
                      BadTag{"ExtendedHeader24", 4,
                             [](std::string t) {
                               // In 2.4 the stated 6 counts the whole extended header, so 6 bytes
                               // go in and 6 are dropped from the end.
                               return t.substr(0, 5) + "\x40" + t.substr(6, 4) + std::string("\0\0\0\x06\x01\0", 6) +
                                      t.substr(10, t.size() - 16);
                             },
                             Id3v2State::Readable, Id3v2RenderError::Layout},
                      BadTag{"Unsynchronised", 3,
                             [](std::string t) {
                               // Only the flag is set and the frames stay as they were, so the
                               // texts can be read while writing is refused.
                               t[5] = '\x80';
                               return t;
                             },
                             Id3v2State::Readable, Id3v2RenderError::Layout},
                      BadTag{"Footer", 4,
                             [](std::string t) {
                               // The footer repeats the header with "3DI", after the tag's size.
                               std::string out = t.substr(0, 5) + "\x10" + t.substr(6);
                               // Copied from out and not from t, so that the footer carries the
                               // changed flags too. The tag's stated size stays as it was, as it
                               // doesn't count these 10 bytes.
                               return out + "3DI" + out.substr(3, 7);
                             },
                             Id3v2State::Readable, Id3v2RenderError::Layout}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v2Read, AFileWithoutATagHasNoneAndNothingIsWrittenByReading) {
  testing::TempDir dir;
  const std::string plain = testing::Mp3(400, testing::Block("t"));
  const std::string tagged = MakeId3v2(Ripped(4)) + plain;
  struct Case {
    std::string bytes;
    Id3v2State state;
  } cases[] = {
      {plain, Id3v2State::None},
      {"ID", Id3v2State::None},
      {tagged, Id3v2State::Readable},
      // A header that claims more than the file holds before its ID3v1 block.
      {tagged.substr(0, 6) + std::string("\0\0\x7F\x7F", 4) + tagged.substr(10), Id3v2State::Unreadable},
  };
  // Each round overwrites the same file. The last case states 127 * 128 + 127 = 16383 bytes, a
  // valid number that only the file's length can disprove.
  for (const auto& c : cases) {
    testing::WriteFile(dir / "a.mp3", c.bytes);
    std::error_code ec;
    EXPECT_EQ(ReadId3v2(dir / "a.mp3", ec).state, c.state) << c.bytes.size();
    // A missing or unreadable tag is told by the state alone; the error is kept for the file
    // itself, as with the missing one below.
    EXPECT_FALSE(ec);
    EXPECT_EQ(testing::ReadFile(dir / "a.mp3"), c.bytes);
  }
  std::error_code ec;
  ReadId3v2(dir / "gone.mp3", ec);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace quillmar::id3v2
