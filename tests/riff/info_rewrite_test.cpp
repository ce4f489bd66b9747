// The block a RIFF MP3 gives its plain MP3: the IID3 sub-chunk's 128 bytes
// only when they are an ID3v1 block, else the block after the RIFF chunk,
// else one made of the INFO texts.
#include "riff/info_rewrite.h"

#include <gtest/gtest.h>

#include "platform/file_identity.h"
#include "platform/posix/cp932_codec.h"
#include "support/files_fixture.h"

namespace quillmar::riff {
namespace {

using namespace std::string_literals;
using testing::Block;

std::string Le(std::uint32_t v) {
  std::string s;
  AppendLe32(s, v);
  return s;
}

std::string C(std::string_view id, std::string_view data) {
  std::string c = std::string(id) + Le(static_cast<std::uint32_t>(data.size())) + std::string(data);
  if (data.size() % 2) c.push_back('\0');
  return c;
}

std::string Riff(std::string_view body) {
  return "RIFF" + Le(static_cast<std::uint32_t>(body.size() + 4)) + "RMP3" + std::string(body);
}

const std::string kAudio = "\xFF\xFB\x90\x00 audio"s;

struct Iid3Case {
  const char* name;
  std::string iid3;      // the IID3 sub-chunk's 128 bytes
  std::string trailing;  // a block after the RIFF chunk, or none
  std::string plain;     // the block the plain MP3 ends in
};

TEST(PlainMp3Block, AnIid3ThatIsNoId3v1BlockIsNeverCopiedIntoThePlainMp3) {
  const std::string info = Block("Song", "Band", "", "2001", "Note", 12);  // of the INFO texts below
  std::string zeros(128, '\0');
  std::string tagLate = zeros;
  tagLate.replace(1, 3, "TAG");
  const Iid3Case cases[] = {
      {"an ID3v1 block", Block("Own", "", "", "", "", 7), "", Block("Own", "", "", "", "", 7)},
      {"zero bytes", zeros, "", info},
      {"TAG not at its start", tagLate, "", info},
      {"lower-case tag", "tag" + Block("Own").substr(3), "", info},
      {"zero bytes, a block after the RIFF chunk", zeros, Block("After", "", "", "", "", 3),
       Block("After", "", "", "", "", 3)},
  };
  platform::Cp932Codec codec;
  testing::RecordingFiles files;
  for (const Iid3Case& c : cases) {
    testing::TempDir dir;
    const std::filesystem::path track = dir.path() / "a.mp3";
    const std::string list = "INFO"s + C("INAM", "Song\0"s) + C("IART", "Band\0"s) + C("ICMT", "Note\0"s) +
                             C("IGNR", "Pop\0"s) + C("ICRD", "2001\0"s) + "IID3" + Le(128) + c.iid3;
    const std::string file = Riff(C("data", kAudio) + C("LIST", list)) + c.trailing;
    testing::WriteFile(track, file);
    std::error_code ec;
    const platform::FileIdentity identity = platform::PathIdentity(track, ec);
    ASSERT_FALSE(ec) << c.name;

    auto walked = WalkRiffMp3(file);
    ASSERT_TRUE(std::holds_alternative<RiffMp3>(walked)) << c.name << ": " << std::get<WalkRefusal>(walked).why;
    // The walk takes the sub-chunk as it stands, whatever its bytes.
    EXPECT_EQ(std::get<RiffMp3>(walked).Iid3Block(), c.iid3) << c.name;

    std::array<std::optional<std::string>, 6> seen;
    ReplaceContext ctx{files, nullptr, {}};
    const PlainConversion r = ConvertToPlainMp3(ctx, track, U"a.mp3", identity, [&](const auto& texts) {
      seen = texts;
      return BlockFromInfo(codec, texts, 12);
    });
    ASSERT_TRUE(r.converted) << c.name;
    EXPECT_EQ(r.message, U"") << c.name;
    EXPECT_EQ(testing::ReadFile(track), kAudio + c.plain) << c.name;
    if (c.plain == info) {
      EXPECT_EQ(seen[0], "Song") << c.name;
      EXPECT_EQ(seen[2], std::nullopt) << c.name;  // no IPRD
    }
  }
}

}  // namespace
}  // namespace quillmar::riff
