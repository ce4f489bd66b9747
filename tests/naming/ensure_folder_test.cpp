/*
 * Tests looking at a folder path, creating the folder, and the text for a creation that failed.
 * The look reports a state and an error and must leave the disk alone, while the creation adds one
 * level or returns the reason it could not. The cases of both tables live in a new temporary
 * folder, so their full paths are known only while a test runs and pass through U to become UTF-32
 * before each call.
 */
#include "naming/ensure_folder.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/utf8.h"
#include "support/files_fixture.h"

namespace quillmar {
namespace {

using naming::FolderCheck;
using State = naming::FolderCheck::State;

struct CheckCase {
  const char* name;
  // Runs inside the test because the temporary folder does not exist yet when the table is built.
  // The returned path need not match what was made on disk: it may carry an extra slash or name
  // nothing at all.
  std::function<std::u32string(const std::filesystem::path&)> prepare;  // makes the case in `dir`, gives the folder
  State state;
  std::error_code error;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of CheckCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckFolderTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckFolderTable, SaysWhatStandsThereAndChangesNothing) {
  testing::TempDir dir;
  const CheckCase& c = GetParam();
  const std::u32string folder = c.prepare(dir.path());
  // Counted after `prepare`, so what the case itself made is in both counts. For MissingParent
  // both are 0, and a check that created "no" on its way would give 1.
  const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
  const FolderCheck check = naming::CheckFolder(folder);
  EXPECT_EQ(check.state, c.state);
  // Two error_code values are equal only if category and number both match. The refused paths must
  // therefore give a generic-category code, and the other cases a default one.
  EXPECT_EQ(check.error, c.error);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
}

std::u32string U(const std::filesystem::path& p) { return platform::FromPath(p); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckFolderTable,
    ::testing::Values(CheckCase{"Folder",
                                [](const auto& d) {
                                  std::filesystem::create_directory(d / "Music");
                                  return U(d / "Music");
                                },
                                State::Present,
                                {}},
                      CheckCase{"FolderWithSlash",
                                [](const auto& d) {
                                  std::filesystem::create_directory(d / "Music");
                                  // A slash at the end must not change the answer for a folder
                                  // that exists.
                                  return U(d / "Music") + U"/";
                                },
                                State::Present,
                                {}},
                      // The move, not the check, says that a file is no folder.
                      CheckCase{"PlainFile",
                                [](const auto& d) {
                                  testing::WriteFile(d / "plain", "x");
                                  return U(d / "plain");
                                },
                                State::Present,
                                {}},
                      CheckCase{"Missing", [](const auto& d) { return U(d / "New"); }, State::Missing, {}},
                      CheckCase{
                          "MissingParent", [](const auto& d) { return U(d / "no" / "such"); }, State::Missing, {}},
                      CheckCase{"Empty", [](const auto&) { return std::u32string(); }, State::Unusable,
                                std::make_error_code(std::errc::invalid_argument)},
                      CheckCase{"Nul", [](const auto& d) { return U(d) + std::u32string(1, U'\0') + U"x"; },
                                State::Unusable, std::make_error_code(std::errc::invalid_argument)}),
    [](const auto& info) { return std::string(info.param.name); });

struct CreateCase {
  const char* name;
  const char* folder;  // under the temporary folder
  bool existsBefore;
  std::error_code error;
  // Kept apart from `error` because an error does not mean that the folder is absent: AlreadyThere
  // expects file_exists and still finds the folder afterwards.
  bool existsAfter;
};
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class CreateFolderTable : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateFolderTable, MakesOneLevelOnly) {
  testing::TempDir dir;
  const CreateCase& c = GetParam();
  if (c.existsBefore) std::filesystem::create_directory(dir / c.folder);
  EXPECT_EQ(naming::CreateFolder(U(dir / c.folder)), c.error);
  // is_directory gives false, and does not throw, for a path whose parent is missing, so "no/such"
  // can share this line with the other cases.
  EXPECT_EQ(std::filesystem::is_directory(dir / c.folder), c.existsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateFolderTable,
    ::testing::Values(CreateCase{"OneLevel", "New", false, {}, true},
                      CreateCase{"MissingParent", "no/such", false,
                                 std::make_error_code(std::errc::no_such_file_or_directory), false},
                      CreateCase{"AlreadyThere", "Music", true, std::make_error_code(std::errc::file_exists), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreateFolder, RefusesANameThatCannotBeOne) {
  EXPECT_EQ(naming::CreateFolder(U""), std::make_error_code(std::errc::invalid_argument));
  // The zero is added as a string of one character, since a literal with a zero inside would end
  // there when converted. The text has 6 characters, and read as a C string it would be just
  // "/tmp".
  EXPECT_EQ(naming::CreateFolder(U"/tmp" + std::u32string(1, U'\0') + U"x"),
            std::make_error_code(std::errc::invalid_argument));
}

TEST(CannotCreateFolderText, NamesTheFolderAndTheReason) {
  // The whole text is compared, so the quotes, the reason in brackets and the CR LF before the
  // last sentence are all fixed.
  EXPECT_EQ(
      naming::CannotCreateFolderText(U"/music/no/such", std::make_error_code(std::errc::no_such_file_or_directory)),
      U"Cannot create the folder \"/music/no/such\" (No such file or directory).\r\nNo file was moved.");
  EXPECT_EQ(naming::CannotCreateFolderText(U"", std::make_error_code(std::errc::invalid_argument)),
            U"Cannot create the folder \"\" (Invalid argument).\r\nNo file was moved.");
}

}  // namespace
}  // namespace quillmar
