// The value-level contract of putting one file back: what the result says
// about where the file is and what it is now.
#include "id3v2/put_back.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/files_fixture.h"

namespace quillmar::testing {
namespace {

namespace fs = std::filesystem;
using Outcome = id3v2::PutBackResult::Outcome;

const std::string kBefore = Block("Before");
const std::string kAfter = Block("After");

id3v2::PutBackRequest Request(const fs::path& now, const fs::path& back, bool wasRiff = false) {
  return {now, id3v2::IdentityAt(now).value(), kAfter, back, kBefore, wasRiff};
}

class PutBackTest : public ::testing::Test {
 protected:
  TempDir dir_;
  RecordingFiles files_;
};

TEST_F(PutBackTest, IdentityReportedIsTheFilesOwnAfterTheWrite) {
  OtherFileSystemDir other(dir_.path());
  std::vector<fs::path> places = {dir_.path() / "now.mp3", dir_.path() / "sub" / "now.mp3"};
  if (!other.path().empty()) places.push_back(other.path() / "now.mp3");
  for (const fs::path& now : places) {
    SCOPED_TRACE(now.string());
    fs::create_directories(now.parent_path());
    WriteFile(now, Mp3(500, kAfter));
    const fs::path back = dir_.path() / "back.mp3";
    const id3v2::PutBackResult r = id3v2::PutBack(files_, Request(now, back));
    ASSERT_EQ(r.outcome, Outcome::Done);
    EXPECT_TRUE(r.moved);
    EXPECT_EQ(ReadFile(back), Mp3(500, kBefore));
    EXPECT_FALSE(fs::exists(now));
    EXPECT_EQ(r.identity, id3v2::IdentityAt(back).value());
    fs::remove(back);
  }
  // In place: nothing moves, the identity is still the file's after the write.
  const fs::path same = dir_.path() / "same.mp3";
  WriteFile(same, Mp3(500, kAfter));
  const id3v2::PutBackRequest request = Request(same, same);
  // A clock tick later, so that the write's change time differs from the one before.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const id3v2::PutBackResult r = id3v2::PutBack(files_, request);
  ASSERT_EQ(r.outcome, Outcome::Done);
  EXPECT_FALSE(r.moved);
  EXPECT_EQ(ReadFile(same), Mp3(500, kBefore));
  EXPECT_EQ(r.identity, id3v2::IdentityAt(same).value());
  EXPECT_NE(r.identity, request.identity);
}

TEST_F(PutBackTest, ConvertedOnlyWhenTheFileBecameRiffSinceTheEnter) {
  struct Case {
    bool wasRiff;
    bool nowRiff;
    bool converted;
  };
  for (const Case c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false}}) {
    SCOPED_TRACE(std::to_string(c.wasRiff) + std::to_string(c.nowRiff));
    const fs::path now = dir_.path() / "a.mp3";
    WriteFile(now, (c.wasRiff ? "RIFF" : "") + Mp3(500, kAfter));
    const id3v2::PutBackRequest request = Request(now, dir_.path() / "b.mp3", c.wasRiff);
    // Replaced by a file of another make, as a conversion does.
    WriteFile(dir_.path() / "new.mp3", (c.nowRiff ? "RIFF" : "") + Mp3(600, Block("Other")));
    fs::rename(dir_.path() / "new.mp3", now);
    const id3v2::PutBackResult r = id3v2::PutBack(files_, request);
    EXPECT_EQ(r.outcome, Outcome::Changed);
    EXPECT_EQ(r.converted, c.converted);
    EXPECT_FALSE(fs::exists(dir_.path() / "b.mp3"));
  }
}

}  // namespace
}  // namespace quillmar::testing
