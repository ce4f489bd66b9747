/*
 * Converts MP3 files into RIFF files and back, and checks that the audio and the tag survive and
 * that the INFO texts agree with the ID3v1 block. The tests run the command, then take the result
 * apart with the chunk walker through Walk or compare whole files byte by byte. Bodies of even and
 * odd length both go through, because RIFF pads a chunk of odd size with one byte that is not
 * counted in its size. The show command is tested on files whose two sets of texts, or whose
 * sizes, were made to disagree.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "riff/chunk_walk.h"
#include "riff/riff_header.h"

namespace quillmar::testing {
namespace {

using namespace std::string_literals;

class RiffCliTest : public CliTest {
 protected:
  // Reads the file into the shared member and walks that, so the buffer outlives the call. The
  // next Walk overwrites it, which is why the tests finish with one layout before they fetch
  // another.
  riff::RiffMp3 Walk(const std::string& name) {
    bytes = Disk(name);
    auto walked = riff::WalkRiffMp3(bytes);
    // ADD_FAILURE records the reason without returning; std::get then throws on a refusal, so no
    // test goes on with a layout that was never made.
    if (auto* r = std::get_if<riff::WalkRefusal>(&walked)) ADD_FAILURE() << r->why;
    return std::get<riff::RiffMp3>(walked);
  }
  std::string bytes;  // of the file last walked
};

TEST_F(RiffCliTest, SetKeepsTheInfoTextsInStep) {
  // One of the two lengths is odd whatever kBody is, so the padded case is always among them.
  for (std::size_t body : {kBody, kBody + 1}) {
    WriteFile(work() / "b.mp3", Mp3(body, Block(Cp932("朝の歌"), "Art", "", "1999", "", 13)));
    ASSERT_EQ(Run({"convert", "b.mp3"}).status, 0);
    const CliRun r = Run({"set", "--title", "夜の歌", "b.mp3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const riff::RiffMp3 f = Walk("b.mp3");
    const auto texts = riff::InfoTextBytes(f);
    // Index 0 is the title, 1 the artist, 4 the genre as a name and 5 the year. Genre byte 13
    // therefore appears here as "Pop".
    EXPECT_EQ(texts[0], Cp932("夜の歌"));
    EXPECT_EQ(texts[1], "Art");
    EXPECT_EQ(texts[4], "Pop");
    EXPECT_EQ(texts[5], "1999");
    EXPECT_EQ(f.Iid3Block(), Block(Cp932("夜の歌"), "Art", "", "1999", "", 13));
    // The ID3v1 block has to be the file's last 128 bytes, where readers that know nothing of RIFF
    // look for it.
    EXPECT_EQ(bytes.substr(bytes.size() - 128), f.Iid3Block());
    // A RIFF size leaves out the eight bytes of the "RIFF" mark and of the size itself.
    EXPECT_EQ(riff::ReadLe32(bytes.substr(4, 4)), bytes.size() - 8);

    // Over its limit: no refusal, the whole text in INAM, the block's cut on a character.
    const CliRun over = Run({"set", "--title", "A朝朝朝朝朝朝朝朝朝朝朝朝朝朝朝", "b.mp3"});
    ASSERT_EQ(over.status, 0) << over.err;
    const riff::RiffMp3 g = Walk("b.mp3");
    EXPECT_EQ(riff::InfoTextBytes(g)[0], Cp932("A朝朝朝朝朝朝朝朝朝朝朝朝朝朝朝"));
    // The title field starts behind "TAG", at byte 3. A and fourteen characters of two bytes make
    // 29; one more would need 31, so a zero byte fills the last place.
    EXPECT_EQ(g.Iid3Block().substr(3, 30), Cp932("A朝朝朝朝朝朝朝朝朝朝朝朝朝朝") + '\0');
    // Another field set: the whole title stays in INAM.
    ASSERT_EQ(Run({"set", "--artist", "Other", "b.mp3"}).status, 0);
    const riff::RiffMp3 h = Walk("b.mp3");
    EXPECT_EQ(riff::InfoTextBytes(h)[0], Cp932("A朝朝朝朝朝朝朝朝朝朝朝朝朝朝朝"));
    EXPECT_EQ(riff::InfoTextBytes(h)[1], "Other");
  }
}

TEST_F(RiffCliTest, ConvertToId3GivesBackTheOriginalByteForByte) {
  for (std::size_t body : {kBody, kBody + 1}) {
    const std::string original = Mp3(body, Block(Cp932("朝の歌"), "Art", "", "1999", "", 13));
    WriteFile(work() / "b.mp3", original);
    ASSERT_EQ(Run({"convert", "--to-riff", "b.mp3"}).status, 0);
    ASSERT_EQ(Disk("b.mp3").substr(0, 4), "RIFF");
    const CliRun r = Run({"convert", "--to-id3", "b.mp3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(Disk("b.mp3"), original);
  }
  // A plain MP3 and a file that is no RIFF MP3: named, and left alone.
  const std::string plain = Mp3(kBody, Block("T"));
  WriteFile(work() / "p.mp3", plain);
  // A RIFF header whose size 4 covers just "WAVE", with no chunks behind it. The s suffix keeps
  // the zero bytes, at which a plain C string would end.
  const std::string wave = "RIFF\x04\0\0\0WAVE"s;
  WriteFile(work() / "w.wav", wave);
  const CliRun r = Run({"convert", "--to-id3", "p.mp3", "w.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli: p.mp3: it is a plain MP3 already; the file was not changed.\n"
            "quillmar-cli: Cannot convert " +
                Path("w.wav") + ": it is not a RIFF MP3. The file was not changed.\n");
  EXPECT_EQ(Disk("p.mp3"), plain);
  EXPECT_EQ(Disk("w.wav"), wave);
  EXPECT_EQ(Run({"convert", "--to-id3", "--to-riff", "p.mp3"}).status, 64);
}

TEST_F(RiffCliTest, RealMp3FilesComeBackByteForByte) {
  // Encoded by LAME, an ID3v1 block of code page 932 texts at the end.
  for (const char* name : {"plain_even.mp3", "plain_odd.mp3", "id3v2_even.mp3", "id3v2_odd.mp3"}) {
    const std::string original = ReadFile(std::filesystem::path(QUILLMAR_CLI_FIXTURES) / name);
    // A copy is converted, so the fixture itself stays as it is.
    WriteFile(work() / name, original);
    ASSERT_EQ(Run({"convert", name}).status, 0) << name;
    const riff::RiffMp3 r = Walk(name);
    // Everything ahead of the closing block counts as audio here, whatever stands at the front of
    // the file.
    const std::size_t audio = original.size() - 128;
    EXPECT_EQ(r.chunks[r.data].size, audio) << name;
    // The data chunk comes first: 12 bytes of RIFF header and 8 of chunk header put its content at
    // byte 20.
    EXPECT_EQ(bytes.substr(20, audio), original.substr(0, audio)) << name;
    EXPECT_EQ(riff::InfoTextBytes(r)[0], Cp932("朝の歌")) << name;
    EXPECT_EQ(riff::InfoTextBytes(r)[1], Cp932("スピッツ")) << name;
    EXPECT_EQ(r.Iid3Block(), original.substr(audio)) << name;
    const CliRun back = Run({"convert", "--to-id3", name});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Disk(name), original) << name;
  }
}

TEST_F(RiffCliTest, ShowPrintsTheInfoTextsAndWhereTheyDiffer) {
  WriteFile(work() / "b.mp3", Mp3(kBody, Block("Old", "Art", "", "1999", "", 13)));
  ASSERT_EQ(Run({"convert", "b.mp3"}).status, 0);
  // Another program changed the block only: INFO still holds the old title.
  std::string bytes = Disk("b.mp3");
  // The block starts 128 bytes from the end and its title three bytes later, hence 125. Old and
  // new title are equally long, so the sizes in the file stay right.
  bytes.replace(bytes.size() - 125, 3, "New");
  WriteFile(work() / "b.mp3", bytes);
  const CliRun r = Run({"show", "b.mp3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "b.mp3\n  kind:    RIFF\n  title:   New (3/30)\n  artist:  Art (3/30)\n  album:    (0/30)\n"
            "  year:    1999 (4/4)\n  comment:  (0/30)\n  genre:   13 Pop\n  INFO:\n    title:   Old\n"
            "    artist:  Art\n    album:   \n    year:    1999\n    comment: \n    genre:   Pop\n"
            "  INFO differs from ID3v1 in: title\n");
  const CliRun j = Run({"show", "--json", "b.mp3"});
  const auto json = nlohmann::json::parse(j.out);
  EXPECT_EQ(json["info"]["title"], "Old");
  EXPECT_EQ(json["info"]["genre"], "Pop");
  EXPECT_EQ(json["infoDiffers"], nlohmann::json::array({"title"}));

  // A RIFF MP3 whose chunks do not add up: the block is shown, INFO is not.
  bytes[4] = static_cast<char>(bytes[4] + 2);
  WriteFile(work() / "b.mp3", bytes);
  const auto bad = nlohmann::json::parse(Run({"show", "--json", "b.mp3"}).out);
  EXPECT_TRUE(bad["info"].is_null());
  EXPECT_EQ(bad["infoError"], "it is cut short: its RIFF size counts " + std::to_string(bytes.size() + 2) +
                                  " bytes, the file has " + std::to_string(bytes.size()));
}

}  // namespace
}  // namespace quillmar::testing
