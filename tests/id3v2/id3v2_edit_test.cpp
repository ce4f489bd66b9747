// What an Enter writes into the ID3v2 tag: the changed texts only, whole, in
// the frames the tag already uses for them; read back the same by TagLib and
// by mutagen.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "id3v2/id3v2_texts.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "support/files_fixture.h"
#include "support/id3v2_fixture.h"
#include "support/id3v2_texts_fixture.h"

namespace quillmar::id3v2 {
namespace {

using testing::CommentBody;
using testing::FrameIds;
using testing::Latin1Body;
using testing::MakeId3v2;
using testing::RawFrame;
using testing::RawFrames;
using testing::RawId3v2Frame;
using testing::RawTag;
using testing::Utf16Body;

const Id3v2Texts kRipped{U"きみと歩いた道、もう一度だけ振り返る",       U"由紀さおり", U"旧盤", U"1969",
                         U"リマスター盤のためのとても長いコメントです", U"J-Pop"};

/// An edit that changes the fields named in `fields` (indexes into Id3v2Texts) to `texts`.
Id3v2Edit EditOf(const Id3v2Texts& texts, std::set<std::size_t> fields) {
  Id3v2Edit edit;
  edit.texts = texts;
  for (std::size_t i : fields) edit.changed[i] = true;
  return edit;
}

std::map<std::string, std::string> FramesById(std::string_view tag) {
  std::map<std::string, std::string> out;
  for (const auto& f : RawFrames(tag)) out[f.id] += f.bytes;
  return out;
}

class EditByVersion : public ::testing::TestWithParam<int> {};

TEST_P(EditByVersion, OnlyTheFrameOfAChangedFieldIsWrittenAndEveryOtherKeepsItsBytes) {
  const int version = GetParam();
  const std::string tag = MakeId3v2(testing::FieldsOf(kRipped, version));
  // What the window would hand over after loading: the title and the
  // comment cut to their ID3v1 widths, the genre of a byte without a name.
  Id3v2Texts now = kRipped;
  now.Title = U"きみと歩いた道、もう一度だけ振";
  now.Comment = U"リマスター盤のためのとても長";
  now.Genre = U"";
  now.Album = U"新盤〜ライブ";  // U+301C, as Linux input methods type it
  std::error_code ec;
  const std::string out = RenderId3v2(tag, EditOf(now, {2}), ec);
  ASSERT_FALSE(ec) << ec.message();
  const Id3v2Texts want{kRipped.Title, kRipped.Artist, U"新盤〜ライブ", kRipped.Year, kRipped.Comment, kRipped.Genre};
  EXPECT_EQ(ParseId3v2(out).texts, want);
  auto before = RawFrames(tag), after = RawFrames(out);
  std::erase_if(before, [](const RawId3v2Frame& f) { return f.id == "TALB"; });
  std::erase_if(after, [](const RawId3v2Frame& f) { return f.id == "TALB"; });
  EXPECT_EQ(after, before);
  EXPECT_EQ(FramesById(out)["TALB"], RawFrame(version, "TALB", Utf16Body(U"新盤〜ライブ")));
  // Nothing changed: the tag as it was.
  EXPECT_EQ(RenderId3v2(tag, EditOf(now, {}), ec), tag);
  EXPECT_FALSE(ec);
}

INSTANTIATE_TEST_SUITE_P(Id3v2, EditByVersion, ::testing::Values(3, 4),
                         [](const auto& info) { return "v2_" + std::to_string(info.param); });

// The year goes into the frame the tag holds it in, and only there.
struct YearCase {
  const char* name;
  int version;
  std::vector<std::string> yearFrames;  // as IDs with their text "1969"
  std::string writtenId;                // where 1970 goes
};
void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }

class YearFrame : public ::testing::TestWithParam<YearCase> {};

TEST_P(YearFrame, TakesTheYearAndAnEmptyYearRemovesIt) {
  const YearCase& c = GetParam();
  std::vector<std::string> frames = {RawFrame(c.version, "TIT2", Latin1Body("Title"))};
  for (const auto& id : c.yearFrames) frames.push_back(RawFrame(c.version, id, Latin1Body("1969")));
  frames.push_back(RawFrame(c.version, "TRCK", Latin1Body("3")));
  const std::string tag = RawTag(c.version, frames);
  Id3v2Texts now;
  now.Year = U"1970";
  std::error_code ec;
  const std::string out = RenderId3v2(tag, EditOf(now, {3}), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(ParseId3v2(out).texts.Year, U"1970");
  std::vector<std::string> ids = {"TIT2", c.writtenId, "TRCK"};
  if (c.yearFrames.empty()) ids = {"TIT2", "TRCK", c.writtenId};
  EXPECT_EQ(FrameIds(out), ids);
  EXPECT_EQ(FramesById(out)[c.writtenId], RawFrame(c.version, c.writtenId, Latin1Body("1970")));

  now.Year.clear();
  const std::string emptied = RenderId3v2(out, EditOf(now, {3}), ec);
  EXPECT_EQ(FrameIds(emptied), (std::vector<std::string>{"TIT2", "TRCK"}));
  EXPECT_EQ(ParseId3v2(emptied).texts.Year, U"");
}

INSTANTIATE_TEST_SUITE_P(Id3v2, YearFrame,
                         ::testing::Values(YearCase{"Tyer23", 3, {"TYER"}, "TYER"},
                                           // What mutagen's save(v2_version=3) leaves without update_to_v23().
                                           YearCase{"Tdrc23", 3, {"TDRC"}, "TDRC"},
                                           YearCase{"Tdrc24", 4, {"TDRC"}, "TDRC"}, YearCase{"New23", 3, {}, "TYER"},
                                           YearCase{"New24", 4, {}, "TDRC"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v2Edit, AnEmptiedFieldRemovesEveryDuplicateAndEveryCommentWithoutDescription) {
  const std::string described = RawFrame(3, "COMM", CommentBody("eng", "iTunNORM", " 0000 0000"));
  const std::string tag = RawTag(
      3, {RawFrame(3, "TIT2", Latin1Body("One")), RawFrame(3, "TIT2", Latin1Body("Two")),
          RawFrame(3, "COMM", CommentBody("jpn", "", "first note")), described,
          RawFrame(3, "COMM", CommentBody("eng", "", "old english note")), RawFrame(3, "TPE1", Latin1Body("Artist"))});
  std::error_code ec;
  const std::string out = RenderId3v2(tag, EditOf({}, {0, 4}), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(FrameIds(out), (std::vector<std::string>{"COMM", "TPE1"}));
  EXPECT_EQ(RawFrames(out)[0].bytes, described);
  EXPECT_EQ(ParseId3v2(out).texts.Comment, U"");
  EXPECT_EQ(out.size(), tag.size());  // the padding takes up what was removed

  // A new comment takes the first one's place and language; the other one without a description goes.
  Id3v2Texts now;
  now.Comment = U"new note";
  const std::string written = RenderId3v2(tag, EditOf(now, {4}), ec);
  ASSERT_FALSE(ec);
  const auto frames = RawFrames(written);
  ASSERT_EQ(FrameIds(written), (std::vector<std::string>{"TIT2", "TIT2", "COMM", "COMM", "TPE1"}));
  EXPECT_EQ(frames[2].bytes, RawFrame(3, "COMM", CommentBody("jpn", "", "new note")));
  EXPECT_EQ(frames[3].bytes, described);
}

// The texts written, as TagLib and mutagen read them back.
std::string SystemPython() {
  std::error_code ec;
  return std::filesystem::exists("/usr/bin/python3", ec) ? "/usr/bin/python3" : "python3";
}

/// Frame key (mutagen's) and text, one a line, of the tag at the front of `path`.
std::map<std::string, std::u32string> MutagenTexts(const std::filesystem::path& path) {
  const std::string script =
      "import sys, mutagen.id3\n"
      "t = mutagen.id3.ID3(sys.argv[1])\n"
      "for k in sorted(t.keys()):\n"
      "    f = t[k]\n"
      "    if hasattr(f, 'text'): sys.stdout.buffer.write((k + '\\t' + ' / '.join(str(x) for x in f.text) + "
      "'\\n').encode('utf-8'))\n";
  const std::filesystem::path file = path.parent_path() / "read.py";
  testing::WriteFile(file, script);
  const std::string command = SystemPython() + " " + file.string() + " " + path.string();
  std::map<std::string, std::u32string> out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::string all;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) all.append(buffer, n);
  EXPECT_EQ(::pclose(p), 0) << "mutagen (python3-mutagen) did not read " << path;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\n', at);
    const std::string line = all.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    out[line.substr(0, tab)] = platform::FromUtf8(line.substr(tab + 1));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  return out;
}

TEST(Id3v2Edit, TagLibAndMutagenReadBackExactlyTheTextsWritten) {
  testing::TempDir dir;
  const Id3v2Texts now{U"きみと歩いた道、もう一度だけ振り返る〜完全版",
                       U"Saori Yuki",
                       U"新盤〜ライブ",
                       U"1970",
                       U"ｶﾀｶﾅ と ①② のコメント",
                       U"J-Pop Live"};
  for (int version : {3, 4}) {
    // A 2.3 tag that holds its year in TDRC, as mutagen leaves it.
    const std::string tag =
        RawTag(version, {RawFrame(version, "TIT2", Latin1Body("Old")), RawFrame(version, "TDRC", Latin1Body("1969")),
                         RawFrame(version, "COMM", CommentBody("eng", "", "note")),
                         RawFrame(version, "TCON", Latin1Body("Pop"))});
    std::error_code ec;
    const std::string out = RenderId3v2(tag, EditOf(now, {0, 1, 2, 3, 4, 5}), ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(ParseId3v2(out).texts, now);
    const std::filesystem::path file = dir.path() / ("v" + std::to_string(version) + ".mp3");
    testing::WriteFile(file, out + std::string(2000, '\x55'));
    const std::map<std::string, std::u32string> want{{"COMM::eng", now.Comment}, {"TALB", now.Album},
                                                     {"TCON", now.Genre},        {"TDRC", now.Year},
                                                     {"TIT2", now.Title},        {"TPE1", now.Artist}};
    EXPECT_EQ(MutagenTexts(file), want) << version;
  }
}

}  // namespace
}  // namespace quillmar::id3v2

namespace quillmar::id3v2 {
namespace {

TEST(Id3v2New, ATagForAFileWithoutOneHoldsTheNonEmptyTextsAsReadersReadThem) {
  const Id3v2Texts texts{U"夜明けのスキャット〜完全版", U"Saori Yuki", U"", U"1969", U"①のコメント", U"J-Pop"};
  const std::string tag = NewId3v2(texts);
  ASSERT_EQ(tag.substr(0, 6), std::string("ID3\x03\0\0", 6));
  EXPECT_EQ(FrameIds(tag), (std::vector<std::string>{"TIT2", "TPE1", "TYER", "COMM", "TCON"}));
  EXPECT_EQ(RawFrames(tag)[1].bytes, RawFrame(3, "TPE1", Latin1Body("Saori Yuki")));
  EXPECT_EQ(RawFrames(tag)[0].bytes, RawFrame(3, "TIT2", Utf16Body(texts.Title)));
  EXPECT_EQ(ParseId3v2(tag), (Id3v2Reading{Id3v2State::Readable, 3, texts}));
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "a.mp3", tag + std::string(2000, '\x55'));
  const std::map<std::string, std::u32string> want{{"COMM::XXX", texts.Comment},
                                                   {"TCON", texts.Genre},
                                                   {"TDRC", texts.Year},
                                                   {"TIT2", texts.Title},
                                                   {"TPE1", texts.Artist}};
  EXPECT_EQ(MutagenTexts(dir.path() / "a.mp3"), want);
  EXPECT_EQ(NewId3v2({}), "");
}

}  // namespace
}  // namespace quillmar::id3v2

namespace quillmar::id3v2 {
namespace {

// Latin-1 frames as old Windows rippers wrote them (Shift-JIS bytes), and as
// European taggers wrote them (Latin-1, or Windows-1252 with its C1 quotes and dashes).
struct Sample {
  const char* name;
  std::string bytes;
  bool shiftJis;
};
void PrintTo(const Sample& s, std::ostream* os) { *os << s.name; }

class Detection : public ::testing::TestWithParam<Sample> {
 protected:
  platform::Cp932Codec codec_;
};

TEST_P(Detection, ReadsShiftJisOnlyWhereLatin1CannotBeMeant) {
  const Sample& s = GetParam();
  EXPECT_EQ(IsShiftJisInLatin1(codec_, s.bytes), s.shiftJis);
  // As a title, read with the codec: decoded as code page 932 or left as Latin-1.
  const std::string tag = testing::RawTag(3, {RawFrame(3, "TIT2", Latin1Body(s.bytes))});
  const Id3v2Reading r = ParseId3v2(tag, &codec_);
  std::u32string latin1(s.bytes.begin(), s.bytes.end());
  for (char32_t& c : latin1) c &= 0xFF;
  EXPECT_EQ(r.texts.Title, s.shiftJis ? codec_.Decode(s.bytes) : latin1);
  EXPECT_EQ(r.encodings[0], s.shiftJis ? Id3v2Encoding::ShiftJisInLatin1 : Id3v2Encoding::Latin1);
  // Without a codec nothing is guessed.
  EXPECT_EQ(ParseId3v2(tag).texts.Title, latin1);
}

INSTANTIATE_TEST_SUITE_P(
    Id3v2, Detection,
    ::testing::Values(
        // 夜明けのスキャット, 由紀さおり, 宇多田ヒカル, ＦＩＲＳＴ　ＬＯＶＥ, ｶﾗｵｹ 版, Disc 1 ～ライブ～
        Sample{"Kanji", "\x96\xe9\x96\xbe\x82\xaf\x82\xcc\x83\x58\x83\x4c\x83\x83\x83\x62\x83\x67", true},
        Sample{"Artist", "\x97\x52\x8b\x49\x82\xb3\x82\xa8\x82\xe8", true},
        Sample{"KanjiAndKatakana", "\x89\x46\x91\xbd\x93\x63\x83\x71\x83\x4a\x83\x8b", true},
        Sample{"FullWidthLetters", "\x82\x65\x82\x68\x82\x71\x82\x72\x82\x73\x81\x40\x82\x6b\x82\x6e\x82\x75\x82\x64",
               true},
        Sample{"HalfWidthKatakanaAndKanji", "\xb6\xd7\xb5\xb9\x20\x94\xc5", true},
        Sample{"AsciiAndWaveDashes", "Disc 1 \x81\x60\x83\x89\x83\x43\x83\x75\x81\x60", true},
        // Café del Mar, Motörhead, Beyoncé, Déjà vu: no C1 codes.
        Sample{"CafeDelMar", "Caf\xe9 del Mar", false}, Sample{"Motorhead", "Mot\xf6rhead", false},
        Sample{"Beyonce", "Beyonc\xe9", false}, Sample{"DejaVu", "D\xe9j\xe0 vu", false},
        // Ça plane pour moi: a half-width katakana byte to code page 932, no double-byte character.
        Sample{"CaPlane",
               "\xc7"
               "a plane pour moi",
               false},
        // Windows-1252: Björk – Homogenic, Sigur Rós – Ágætis byrjun, ‘Hi’ there (C1, but no code page 932).
        Sample{"EnDash", "Bj\xf6rk \x96 Homogenic", false},
        Sample{"EnDashAndLigature", "Sigur R\xf3s \x96 \xc1g\xe6tis byrjun", false},
        Sample{"Quotes", "\x91Hi\x92 there", false},
        // C1 codes and valid pairs, but a control character among them.
        Sample{"ControlCharacter", "\x82\xa0\x01", false}, Sample{"Ascii", "Plain title", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v2Repair, AnEncodingByteOfNoKnownEncodingIsReadAsTagLibReadsIt) {
  platform::Cp932Codec codec;
  const std::string tag = RawTag(4, {RawFrame(4, "TIT2", Latin1Body("Title")), RawFrame(4, "TDRC",
                                                                                        "\xFE"
                                                                                        "1969")});
  const Id3v2Reading r = ParseId3v2(tag, &codec);
  ASSERT_EQ(r.state, Id3v2State::Readable);
  EXPECT_EQ(r.texts.Title, U"Title");
  EXPECT_EQ(r.encodings[0], Id3v2Encoding::Latin1);
  EXPECT_EQ(r.encodings[3], Id3v2Encoding::Utf16);
}

TEST(Id3v2Repair, ShiftJisFramesBecomeUtf16WithTheSameTextAndOthersKeepTheirBytes) {
  platform::Cp932Codec codec;
  const std::string title = RawFrame(3, "TIT2", Latin1Body(codec.Encode(U"夜明けのスキャット")));
  const std::string artist = RawFrame(3, "TPE1", Latin1Body("Caf\xe9 Tacvba"));
  const std::string comment = RawFrame(3, "COMM", CommentBody("jpn", "", codec.Encode(U"リマスター盤")));
  const std::string track = RawFrame(3, "TRCK", Latin1Body("3"));
  const std::string tag = testing::RawTag(3, {title, artist, comment, track});
  const Id3v2Reading r = ParseId3v2(tag, &codec);
  ASSERT_TRUE(r.HasShiftJis());
  EXPECT_EQ(r.encodings[4], Id3v2Encoding::ShiftJisInLatin1);
  Id3v2Edit edit;
  edit.texts = r.texts;
  edit.repair = true;
  edit.codec = &codec;
  std::error_code ec;
  const std::string out = RenderId3v2(tag, edit, ec);
  ASSERT_FALSE(ec) << ec.message();
  const auto frames = RawFrames(out);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].bytes, RawFrame(3, "TIT2", Utf16Body(U"夜明けのスキャット")));
  EXPECT_EQ(frames[1].bytes, artist);
  EXPECT_EQ(frames[2].bytes,
            RawFrame(3, "COMM", std::string("\x01jpn\xff\xfe\0\0", 8) + Utf16Body(U"リマスター盤").substr(1)));
  EXPECT_EQ(frames[3].bytes, track);
  EXPECT_FALSE(ParseId3v2(out, &codec).HasShiftJis());
  EXPECT_EQ(ParseId3v2(out, &codec).texts, r.texts);
  // Without the repair the tag stays as it is.
  edit.repair = false;
  EXPECT_EQ(RenderId3v2(tag, edit, ec), tag);
}

}  // namespace
}  // namespace quillmar::id3v2

namespace quillmar::id3v2 {
namespace {

/// A 2.4 frame whose size is a plain number, as iTunes writes them.
std::string PlainFrame(std::string_view id, std::string_view body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  std::string size;
  for (int shift = 24; shift >= 0; shift -= 8) size.push_back(static_cast<char>((n >> shift) & 0xFF));
  return std::string(id) + size + std::string("\0\0", 2) + std::string(body);
}

TEST(Id3v2PlainSizes, AnITunesStyleTagIsReadAndKeepsItsFormWhenWritten) {
  // The last frame over 127 bytes, its plain size (256) a valid syncsafe number of another value (128).
  const std::string picture = PlainFrame("APIC", std::string("\0image/png\0\x03\0", 13) + std::string(287, '\x81'));
  const std::string comment = PlainFrame("COMM", CommentBody("eng", "", std::string(251, 'c')));
  const std::string tag = RawTag(4,
                                 {PlainFrame("TIT2", "\x03" + std::string("Old title")), picture,
                                  PlainFrame("TPE1",
                                             "\x03"
                                             "Artist"),
                                  comment},
                                 32);
  ASSERT_EQ(comment.substr(4, 4), std::string("\0\0\x01\0", 4));
  const Id3v2Reading r = ParseId3v2(tag);
  ASSERT_EQ(r.state, Id3v2State::Readable);
  EXPECT_EQ(r.texts.Title, U"Old title");
  EXPECT_EQ(r.texts.Artist, U"Artist");
  EXPECT_EQ(r.texts.Comment, std::u32string(251, U'c'));

  Id3v2Texts now = r.texts;
  now.Title = U"夜明けのスキャット";
  std::error_code ec;
  const std::string out = RenderId3v2(tag, EditOf(now, {0}), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(out.size(), tag.size());
  const std::string title = PlainFrame("TIT2", Utf16Body(U"夜明けのスキャット"));
  const std::string frames = title + picture +
                             PlainFrame("TPE1",
                                        "\x03"
                                        "Artist") +
                             comment;
  EXPECT_EQ(out.substr(10, frames.size()), frames);
  EXPECT_EQ(out.substr(10 + frames.size()), std::string(out.size() - 10 - frames.size(), '\0'));
  EXPECT_EQ(ParseId3v2(out).texts, now);
  // mutagen tells the form the same way.
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "a.mp3", out + std::string(2000, '\x55'));
  const auto read = MutagenTexts(dir.path() / "a.mp3");
  EXPECT_EQ(read.at("TIT2"), now.Title);
  EXPECT_EQ(read.at("COMM::eng"), now.Comment);
}

}  // namespace
}  // namespace quillmar::id3v2
