#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "riff/chunk_walk.h"
#include "riff/riff_header.h"

namespace quillmar::testing {
namespace {

using namespace std::string_literals;

class RiffCliTest : public CliTest {
 protected:
  riff::RiffMp3 Walk(const std::string& name) {
    bytes = Disk(name);
    auto walked = riff::WalkRiffMp3(bytes);
    if (auto* r = std::get_if<riff::WalkRefusal>(&walked)) ADD_FAILURE() << r->why;
    return std::get<riff::RiffMp3>(walked);
  }
  std::string bytes;  // of the file last walked
};

TEST_F(RiffCliTest, SetKeepsTheInfoTextsInStep) {
  for (std::size_t body : {kBody, kBody + 1}) {
    WriteFile(work() / "b.mp3", Mp3(body, Block(Cp932("朝の歌"), "Art", "", "1999", "", 13)));
    ASSERT_EQ(Run({"convert", "b.mp3"}).status, 0);
    const CliRun r = Run({"set", "--title", "夜の歌", "b.mp3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const riff::RiffMp3 f = Walk("b.mp3");
    const auto texts = riff::InfoTextBytes(f);
    EXPECT_EQ(texts[0], Cp932("夜の歌"));
    EXPECT_EQ(texts[1], "Art");
    EXPECT_EQ(texts[4], "Pop");
    EXPECT_EQ(texts[5], "1999");
    EXPECT_EQ(f.Iid3Block(), Block(Cp932("夜の歌"), "Art", "", "1999", "", 13));
    EXPECT_EQ(bytes.substr(bytes.size() - 128), f.Iid3Block());
    EXPECT_EQ(riff::ReadLe32(bytes.substr(4, 4)), bytes.size() - 8);

    // Over its limit: no refusal, the whole text in INAM, the block's cut on a character.
    const CliRun over = Run({"set", "--title", "A朝朝朝朝朝朝朝朝朝朝朝朝朝朝朝", "b.mp3"});
    ASSERT_EQ(over.status, 0) << over.err;
    const riff::RiffMp3 g = Walk("b.mp3");
    EXPECT_EQ(riff::InfoTextBytes(g)[0], Cp932("A朝朝朝朝朝朝朝朝朝朝朝朝朝朝朝"));
    EXPECT_EQ(g.Iid3Block().substr(3, 30), Cp932("A朝朝朝朝朝朝朝朝朝朝朝朝朝朝") + '\0');
  }
}

}  // namespace
}  // namespace quillmar::testing
