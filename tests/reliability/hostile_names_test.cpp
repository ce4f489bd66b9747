// Names that a shell would take apart survive renaming, moving and
// conversion, whether they come from the disk, a typed box or Move2.txt:
// they reach nothing but the file system calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/utf8.h"
#include "reliability/reliability_support.h"
#include "support/track_scenario.h"
#include "tag/tag_block.h"

namespace quillmar::testing {
namespace {

using platform::Buttons;
using platform::Icon;

/// A shell would run these: a file of this name appearing anywhere means
/// some text went through one.
constexpr const char* kCanary = "pwned";

std::string Kanji(int count, const char* one) {
  std::string s;
  for (int i = 0; i < count; ++i) s += one;
  return s;
}

struct HostileName {
  const char* name;
  std::string file;    // the track's name on disk (UTF-8), before
  std::string title;   // the name it is given, without ".mp3"
  std::string folder;  // the destination folder's name
};
void PrintTo(const HostileName& c, std::ostream* os) { *os << c.name; }

const HostileName kNames[] = {
    {"Spaces", "  two  spaces .mp3", " lead and trail ", "dest with  spaces "},
    {"Quotes", "it's \"quoted\".mp3", "it's 'single'", "\"quoted\" dest"},
    {"Dollar", "$HOME $(touch pwned).mp3", "$(touch pwned) ${IFS}", "$(touch pwned)"},
    {"Backticks", "`touch pwned`.mp3", "`touch pwned`", "`touch pwned`"},
    {"Newline", "line\nbreak.mp3", "new\nline", "dest\nfolder"},
    {"LeadingDash", "-rf --help.mp3", "--version -x", "-rf"},
    // 250 and 250 bytes of UTF-8: close to what a name may hold.
    {"LongJapanese", Kanji(82, "曲") + ".mp3", Kanji(82, "歌"), Kanji(83, "先") + "d"},
};

/// Where the destination folder lives: beside the track, or on another
/// file system, where the move is a copy.
class HostileNames : public TrackScenario, public ::testing::WithParamInterface<std::tuple<HostileName, const char*>> {
 protected:
  void SetUp() override {
    const char* parent = std::get<1>(GetParam());
    if (parent[0] && ::access(parent, W_OK) != 0) GTEST_SKIP() << parent << " is not writable here";
    destParent_ = std::make_unique<TempDir>(parent[0] ? std::filesystem::path(parent) : work());
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(work());
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    destParent_.reset();
  }
  std::filesystem::path cwd_;
  std::unique_ptr<TempDir> destParent_;
};

TEST_P(HostileNames, RenameMoveAndConversionTakeTheNameAsItIs) {
  const HostileName& c = std::get<0>(GetParam());
  const std::filesystem::path dest = destParent_->path() / c.folder;
  std::filesystem::create_directory(dest);
  const std::u32string destText = platform::FromPath(dest);
  // Move2.txt gives the destination when it fits on one line; otherwise it is typed.
  const bool typed = c.folder.find('\n') != std::string::npos;
  if (!typed) {
    WriteFile(programFolder() / "Move2.txt", codec().Encode(destText) + "\r\nD:\\other\r\n");
    Recreate();
    Model().Startup({});
    ASSERT_EQ(Model().Combo2.Text(), destText);
  } else {
    Model().Combo2.SetText(destText);
  }

  const std::string audio = Mp3(4001, "").substr(0, 4001);
  const std::u32string track = AddFile(c.file, audio + Block("Old", "Art", "Alb", "1999", "Cmt"));
  Model().List1.AddItem(track);
  Select(0);
  ASSERT_EQ(Model().Text1.Text(), platform::FromUtf8(c.file));
  // Option 5: the name box makes the name; the title goes into the tag
  // when it fits there.
  Model().Check15.SetValue(1);
  Model().Check14.SetValue(1);
  Model().Text1.SetText(platform::FromUtf8(c.title + ".mp3"));
  std::u32string title = platform::FromUtf8(c.title);
  if (Model().ByteLength(title) > 30) title = U"Long";
  Model().Text2.SetText(title);
  Enter();

  const std::filesystem::path moved = dest / (c.title + ".mp3");
  ASSERT_EQ(Model().List1.List(0), platform::FromPath(moved));
  EXPECT_FALSE(std::filesystem::exists(work() / c.file));
  tag::TagBlock written = tag::TagBlock{};
  written.Title = tag::FixWidth(title, 30);
  written.Artist = tag::FixWidth(U"Art", 30);
  written.Album = tag::FixWidth(U"Alb", 30);
  written.Year = tag::FixWidth(U"1999", 4);
  written.Comment = tag::FixWidth(U"Cmt", 30);
  tag::CutFieldsToWidths(codec(), written);
  EXPECT_EQ(Slurp(moved), audio + tag::RenderBlock(codec(), written, 255, "TAG"));

  // The converted file stays at its hostile path; the temporary files go.
  prompts().ExpectMsgBox(
      {U"RIFF書き込み終了ナリ。\r\nID3TAGもちゃんと読みやすいように入れてね～。\r\n"
       U"以降RIFFに手出しできません。（仕様。次直しとくわ）",
       Buttons::Ok, Icon::None, U"リロードします！！"});
  Model().ConvertToRiff();
  const std::string riff = Slurp(moved);
  ASSERT_GT(riff.size(), 20 + audio.size());
  EXPECT_EQ(riff.substr(0, 4), "RIFF");
  EXPECT_EQ(riff.substr(20, audio.size()), audio);
  EXPECT_EQ(NamesIn(dest), std::set<std::string>{c.title + ".mp3"});
  EXPECT_EQ(NamesIn(programFolder()),
            (std::set<std::string>{"Move2.txt", "config.txt", "genrenum.txt", "genrestr.txt", "quillmar.lock"}));

  for (const auto& folder : {work(), dest, programFolder(), destParent_->path()})
    EXPECT_FALSE(std::filesystem::exists(folder / kCanary)) << folder;
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNames,
                         ::testing::Combine(::testing::ValuesIn(kNames), ::testing::Values("", "/dev/shm")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param)[0] ? "OtherFileSystem" : "SameFileSystem");
                         });

}  // namespace
}  // namespace quillmar::testing

namespace quillmar::testing {
namespace {

class HostileText : public TrackScenario {};

// Characters without a code page 932 form count one byte and are written as
// the one-byte substitute, once the user agreed; the tag characters
// U+E0000..U+E007F, which the system's converter drops without a word, are no
// exception, and are named by their code.
TEST_F(HostileText, CharactersWithoutAFormAreWrittenAsTheSubstitute) {
  AddTrack("a.mp3", Block("Old"));
  Select(0);
  const std::u32string title = U"a\U000E0041b\U0001F3B5c";
  Model().Text2.SetText(title);
  EXPECT_EQ(Model().ByteLength(title), 5);
  EXPECT_EQ(Model().Label7.Caption(), U"ok?");
  prompts().ExpectMsgBox({U"The tag of " + WorkPath("a.mp3") +
                              U":\r\ntitle: U+E0041 \U0001F3B5\r\nThese characters have no code page 932 form.\r\n"
                              U"Write them as \"?\"? (No: nothing is written or renamed.)",
                          Buttons::YesNo, Icon::None, U"No code page 932 form"},
                         platform::Answer::Yes);
  Enter();
  EXPECT_EQ(Disk("a.mp3"), TrackBytes(Block("a?b?c")));
}

}  // namespace
}  // namespace quillmar::testing
