/*
 * Tests the look that comes before a rename together with the rename itself, on real files in a
 * temporary folder. Each table case calls PlanRename, makes sure that the file is untouched, and
 * then calls RenameInFolder with the same path and name, so forecast and outcome are checked side
 * by side. A name that is already in use must end as a collision and never replace the other file.
 */
#include "naming/rename_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/utf8.h"
#include "support/files_fixture.h"

namespace quillmar {
namespace {

using naming::RenameOutcome;
using naming::RenamePlan;

struct PlanCase {
  const char* name;
  std::u32string newName;
  std::function<void(const std::filesystem::path&)> prepare;  // besides dir/a.mp3
  RenamePlan::Kind kind;
  // False only for texts refused as names, where plan and outcome must both leave the target
  // empty.
  bool hasTarget;
  std::error_code error;
  RenameOutcome::Kind renamed;  // what the rename then makes of it
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class PlanRenameTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanRenameTable, SaysWhetherTheNameIsTakenAndTheRenameAgrees) {
  const PlanCase& c = GetParam();
  testing::TempDir dir;
  testing::WriteFile(dir / "a.mp3", "audio");
  // Calling an empty std::function throws, and the cases that need no second entry pass nullptr.
  if (c.prepare) c.prepare(dir.path());
  const std::u32string current = platform::FromPath(dir / "a.mp3");
  // Joined by hand, so that the expected path does not depend on the code under test.
  const std::u32string target = c.hasTarget ? platform::FromPath(dir.path()) + U"/" + c.newName : U"";

  // The plan has to come first, because a rename that succeeds takes a.mp3 away.
  const RenamePlan plan = naming::PlanRename(current, c.newName);
  EXPECT_EQ(plan.kind, c.kind);
  EXPECT_EQ(platform::ToUtf8(plan.target), platform::ToUtf8(target));
  EXPECT_EQ(plan.error, c.error);
  EXPECT_EQ(testing::ReadFile(dir / "a.mp3"), "audio");  // looking changes nothing

  testing::RecordingFiles files;
  const RenameOutcome outcome = naming::RenameInFolder(files, current, c.newName);
  EXPECT_EQ(outcome.kind, c.renamed);
  EXPECT_EQ(platform::ToUtf8(outcome.target), platform::ToUtf8(target));
}

// The content differs from "audio", so a test that reads b.mp3 can tell whether it was
// overwritten.
void Other(const std::filesystem::path& d) { testing::WriteFile(d / "b.mp3", "other"); }

// SameName is Unchanged for the plan and Renamed for the rename, so a file does not collide with
// itself. The dangling link must count as taken although a look that follows links finds nothing
// there. In TooLong the 300 characters exceed the usual limit of 255 bytes for a name, so the look
// itself fails; the target is still given, and the rename fails too.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRenameTable,
    ::testing::Values(
        PlanCase{"Free", U"b.mp3", nullptr, RenamePlan::Kind::Free, true, {}, RenameOutcome::Kind::Renamed},
        PlanCase{"SameName", U"a.mp3", nullptr, RenamePlan::Kind::Unchanged, true, {}, RenameOutcome::Kind::Renamed},
        PlanCase{"TakenByAFile", U"b.mp3", Other, RenamePlan::Kind::Taken, true, {}, RenameOutcome::Kind::Collision},
        PlanCase{"TakenByAFolder",
                 U"b.mp3",
                 [](const auto& d) { std::filesystem::create_directory(d / "b.mp3"); },
                 RenamePlan::Kind::Taken,
                 true,
                 {},
                 RenameOutcome::Kind::Collision},
        PlanCase{"TakenByADanglingLink",
                 U"b.mp3",
                 [](const auto& d) { std::filesystem::create_symlink(d / "gone.mp3", d / "b.mp3"); },
                 RenamePlan::Kind::Taken,
                 true,
                 {},
                 RenameOutcome::Kind::Collision},
        PlanCase{"Empty", U"", nullptr, RenamePlan::Kind::NotAName, false, {}, RenameOutcome::Kind::NotAName},
        PlanCase{
            "Separator", U"sub/b.mp3", nullptr, RenamePlan::Kind::NotAName, false, {}, RenameOutcome::Kind::NotAName},
        PlanCase{"TooLong", std::u32string(300, U'x'), nullptr, RenamePlan::Kind::LookFailed, true,
                 std::make_error_code(std::errc::filename_too_long), RenameOutcome::Kind::Failed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenameInFolder, ATakenNameLeavesBothFiles) {
  testing::TempDir dir;
  testing::WriteFile(dir / "a.mp3", "audio");
  Other(dir.path());
  testing::RecordingFiles files;
  const RenameOutcome outcome = naming::RenameInFolder(files, platform::FromPath(dir / "a.mp3"), U"b.mp3");
  // The outcome alone would not prove that nothing was lost, so the contents of both files are
  // read as well.
  EXPECT_EQ(outcome.kind, RenameOutcome::Kind::Collision);
  EXPECT_EQ(testing::ReadFile(dir / "a.mp3"), "audio");
  EXPECT_EQ(testing::ReadFile(dir / "b.mp3"), "other");
}

}  // namespace
}  // namespace quillmar
