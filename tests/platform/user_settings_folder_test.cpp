/*
 * Checks the choice of settings folder from two environment values: an absolute config home wins,
 * else .config under an absolute home, else the path is empty.
 */
#include "platform/user_settings_folder.h"

#include <gtest/gtest.h>

namespace quillmar::platform {
namespace {

struct FolderCase {
  // Ends the generated test's name, so GoogleTest needs it unique and alphanumeric.
  const char* name;
  const char* xdgConfigHome;
  const char* home;
  std::string folder;
};
class UserFolder : public ::testing::TestWithParam<FolderCase> {};
TEST_P(UserFolder, IsTheConfigHomesQuillmarFolder) {
  // Compares text, not path equivalence, so "/cfg/" must still give "/cfg/quillmar" without a
  // doubled slash.
  EXPECT_EQ(UserSettingsFolder(GetParam().xdgConfigHome, GetParam().home).string(), GetParam().folder);
}
// Relative values count as unset: "cfg" falls back to the home's .config, and "home" yields no
// folder.
INSTANTIATE_TEST_SUITE_P(
    Environment, UserFolder,
    ::testing::Values(FolderCase{"ConfigHomeSet", "/cfg", "/home/u", "/cfg/quillmar"},
                      FolderCase{"ConfigHomeUnset", nullptr, "/home/u", "/home/u/.config/quillmar"},
                      FolderCase{"ConfigHomeEmpty", "", "/home/u", "/home/u/.config/quillmar"},
                      FolderCase{"ConfigHomeRelative", "cfg", "/home/u", "/home/u/.config/quillmar"},
                      FolderCase{"NoHome", nullptr, nullptr, ""}, FolderCase{"RelativeHome", nullptr, "home", ""},
                      FolderCase{"ConfigHomeWithoutHome", "/cfg/", nullptr, "/cfg/quillmar"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmar::platform
