/*
 * Tests turning relative paths into absolute ones against the working folder of the moment, which
 * InFolder switches for the length of a scope.
 */
#include "platform/absolute_path.h"

#include <gtest/gtest.h>

#include "platform/utf8.h"
#include "support/files_fixture.h"

namespace quillmar::platform {
namespace {

/// Runs in `folder` as the working folder, then goes back.
class InFolder {
 public:
  // The old folder is saved before the switch. The working folder belongs to the whole process, so
  // it must be restored for later tests.
  explicit InFolder(const std::filesystem::path& folder) : back_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(back_); }

 private:
  std::filesystem::path back_;
};

TEST(MakeAbsoluteNow, RelativePathsGetTheWorkingFolderTheRestStay) {
  testing::TempDir dir;
  // The system reports the working folder with links resolved, so the expected prefix has to be
  // resolved as well.
  const std::u32string here = FromPath(std::filesystem::canonical(dir.path()));
  std::vector<std::u32string> paths{U"a.mp3", U"/x/b.mp3", U"", U"sub/c.mp3", U"../d.mp3", U"曲\U0001F600.mp3"};
  {
    InFolder in(dir.path());
    MakeAbsoluteNow(paths);
  }
  // Folder and path are only joined: ".." stays in the text, and an empty path stays empty.
  EXPECT_EQ(paths, (std::vector<std::u32string>{here + U"/a.mp3", U"/x/b.mp3", U"", here + U"/sub/c.mp3",
                                                here + U"/../d.mp3", here + U"/曲\U0001F600.mp3"}));
  // The same as one path at a time.
  InFolder in(dir.path());
  EXPECT_EQ(AbsoluteNow(U"sub/c.mp3"), here + U"/sub/c.mp3");
}

TEST(MakeAbsoluteNow, AtTheRootNoSecondSeparator) {
  std::vector<std::u32string> paths{U"a.mp3"};
  InFolder in("/");
  MakeAbsoluteNow(paths);
  EXPECT_EQ(paths, std::vector<std::u32string>{U"/a.mp3"});
}

}  // namespace
}  // namespace quillmar::platform
