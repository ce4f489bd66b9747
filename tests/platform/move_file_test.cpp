// A move across file systems broken, or raced by a second mover, before
// each of its steps: the track is whole under its own name or at the
// destination, never under neither, and a file already at the destination
// goes only when the track has taken its place.
#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "platform/unique_fd.h"
#include "support/files_fixture.h"

namespace quillmar::testing {
namespace {

namespace fs = std::filesystem;
using platform::MoveStep;

constexpr MoveStep kSteps[] = {MoveStep::OpenSource,   MoveStep::MakeCopy, MoveStep::CopyBytes,
                               MoveStep::CopyMetadata, MoveStep::SyncCopy, MoveStep::NameCopy,
                               MoveStep::SetAside,     MoveStep::Place,    MoveStep::RemoveSource};

const char* Name(MoveStep s) {
  static const char* const names[] = {"OpenSource", "MakeCopy", "CopyBytes", "CopyMetadata", "SyncCopy",
                                      "NameCopy",   "SetAside", "Place",     "RemoveSource"};
  return names[static_cast<int>(s)];
}

/// The real move, with something done before one chosen step: a failure
/// of that step, or a whole second move of the same track.
class BrokenMove : public platform::PosixFiles {
 public:
  MoveStep at = MoveStep::OpenSource;
  std::error_code failWith;
  std::function<void()> race;
  std::vector<MoveStep> seen;

 protected:
  std::error_code BeforeMoveStep(MoveStep step) override {
    seen.push_back(step);
    if (step != at) return {};
    if (race) race();
    return failWith;
  }
};

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

struct Scene {
  Scene() {
    if (!other.path().empty()) {
      fs::create_directory(other.path() / "dest");
      to = other.path() / "dest" / "a.mp3";
    }
    from = here / "a.mp3";
    WriteFile(from, track);
  }
  TempDir here;
  OtherFileSystemDir other;
  fs::path from, to;
  const std::string track = Mp3(1024 * 1024 + 3, Block("Track"));
};

TEST(MoveAcrossFileSystems, AFailedStepLeavesTheTrackWholeAndTheOlderFileInPlace) {
  for (const bool replace : {false, true}) {
    for (const MoveStep step : kSteps) {
      for (const int error : {EIO, EPERM}) {
        Scene s;
        if (s.to.empty()) GTEST_SKIP() << "no second file system";
        const std::string where = std::string(Name(step)) + (replace ? " replacing" : "") + " " + strerror(error);
        if (replace) WriteFile(s.to, "older");
        BrokenMove files;
        files.at = step;
        files.failWith = {error, std::generic_category()};
        const std::error_code ec = files.MoveFile(s.from, s.to, replace);
        EXPECT_EQ(files.seen.back(), step) << where << ": the move went on after the failure";
        if (step == MoveStep::RemoveSource) {
          // The track is in place: the move is done, a spare copy stays hidden.
          EXPECT_FALSE(ec) << where;
          EXPECT_EQ(ReadFile(s.to), s.track) << where;
          EXPECT_FALSE(fs::exists(s.from)) << where;
          const auto left = Names(s.here.path());
          ASSERT_EQ(left.size(), 1u) << where;
          EXPECT_TRUE(left.begin()->starts_with(".quillmar-move-")) << where;
          EXPECT_EQ(ReadFile(s.here.path() / *left.begin()), s.track) << where;
          continue;
        }
        EXPECT_EQ(ec.value(), error) << where;
        EXPECT_EQ(ReadFile(s.from), s.track) << where;
        EXPECT_EQ(Names(s.here.path()), std::set<std::string>{"a.mp3"}) << where;
        if (replace) {
          EXPECT_EQ(ReadFile(s.to), "older") << where;
          EXPECT_EQ(Names(s.to.parent_path()), std::set<std::string>{"a.mp3"}) << where;
        } else {
          EXPECT_TRUE(Names(s.to.parent_path()).empty()) << where;
        }
      }
    }
  }
}

TEST(MoveAcrossFileSystems, ASecondMoverBeforeAnyStepFindsTheTrackOrStops) {
  for (const MoveStep step : kSteps) {
    Scene s;
    if (s.to.empty()) GTEST_SKIP() << "no second file system";
    WriteFile(s.to, "older");
    BrokenMove first;
    first.at = step;
    std::error_code second;
    first.race = [&] {
      platform::PosixFiles other;
      second = other.MoveFile(s.from, s.to, true);
    };
    const std::error_code ec = first.MoveFile(s.from, s.to, true);
    const std::string where = Name(step);
    // One of the two moved it; the other says why it did not.
    EXPECT_NE(!ec, !second) << where << ": " << ec.message() << " / " << second.message();
    const std::error_code& refused = ec ? ec : second;
    EXPECT_EQ(refused, std::errc::no_such_file_or_directory) << where << ": " << refused.message();
    EXPECT_EQ(ReadFile(s.to), s.track) << where;
    EXPECT_TRUE(Names(s.here.path()).empty()) << where;
    EXPECT_EQ(Names(s.to.parent_path()), std::set<std::string>{"a.mp3"}) << where;
  }
}

TEST(MoveAcrossFileSystems, AFileThatTookTheSourcesNameIsNotRemoved) {
  Scene s;
  if (s.to.empty()) GTEST_SKIP() << "no second file system";
  BrokenMove files;
  files.at = MoveStep::SetAside;
  files.race = [&] {
    fs::rename(s.from, s.here.path() / "elsewhere.mp3");
    WriteFile(s.from, "another file");
  };
  EXPECT_EQ(files.MoveFile(s.from, s.to, false), std::error_code(ESTALE, std::generic_category()));
  EXPECT_EQ(ReadFile(s.from), "another file");
  EXPECT_EQ(ReadFile(s.here.path() / "elsewhere.mp3"), s.track);
  EXPECT_TRUE(Names(s.to.parent_path()).empty());
}

/// Sets or clears the append-only flag of `path`; false where the file system has none.
bool AppendOnly(const fs::path& path, bool on) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY));
  int flags = 0;
  if (!fd.ok() || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
  return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

TEST(MoveAcrossFileSystems, AnAppendOnlySourceFolderKeepsBothFiles) {
  Scene s;
  if (s.to.empty()) GTEST_SKIP() << "no second file system";
  if (!AppendOnly(s.here.path(), true)) GTEST_SKIP() << "no append-only folders here (root on ext4 has them)";
  WriteFile(s.to, "older");
  platform::PosixFiles files;
  const std::error_code ec = files.MoveFile(s.from, s.to, true);
  AppendOnly(s.here.path(), false);
  EXPECT_EQ(ec, std::errc::operation_not_permitted) << ec.message();
  EXPECT_EQ(ReadFile(s.from), s.track);
  EXPECT_EQ(ReadFile(s.to), "older");
  EXPECT_EQ(Names(s.to.parent_path()), std::set<std::string>{"a.mp3"});
}

// What a file has besides its bytes, field by field.
struct Metadata {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  std::int64_t atimeNs = 0, mtimeNs = 0;
  std::map<std::string, std::string> xattrs;  // the ACL's own included
  std::string acl;
};

Metadata Of(const fs::path& path) {
  Metadata m;
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  m.uid = st.st_uid;
  m.gid = st.st_gid;
  m.mode = st.st_mode & 07777;
  m.atimeNs = st.st_atim.tv_sec * 1'000'000'000LL + st.st_atim.tv_nsec;
  m.mtimeNs = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
  char names[4096];
  const ssize_t n = ::llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t i = 0; i < n; i += static_cast<ssize_t>(std::strlen(names + i)) + 1) {
    char value[1024];
    const ssize_t v = ::lgetxattr(path.c_str(), names + i, value, sizeof value);
    m.xattrs[names + i] = v >= 0 ? std::string(value, static_cast<std::size_t>(v)) : "?";
  }
  if (acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS)) {
    if (char* text = ::acl_to_any_text(acl, nullptr, ',', 0)) {
      m.acl = text;
      ::acl_free(text);
    }
    ::acl_free(acl);
  }
  return m;
}

/// A track of uid 1000 (as root), mode 0640, two user attributes, a trusted
/// one (as root), an ACL entry for nobody and times from 2001.
void Decorate(const fs::path& path) {
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 1000, 1000), 0);
  }
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(::setxattr(path.c_str(), "user.rating", "5", 1, 0), 0) << strerror(errno);
  ASSERT_EQ(::setxattr(path.c_str(), "user.xdg.origin.url", "http://example.com/a", 20, 0), 0);
  if (root) {
    ASSERT_EQ(::setxattr(path.c_str(), "trusted.note", "t", 1, 0), 0);
  }
  acl_t acl = ::acl_from_text("u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---");
  ASSERT_NE(acl, nullptr);
  ASSERT_EQ(::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl), 0) << strerror(errno);
  ::acl_free(acl);
  const struct timespec times[2] = {{978'400'000, 123'456'789}, {978'300'000, 987'654'321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ExpectSame(const Metadata& want, const Metadata& got, const std::string& where) {
  EXPECT_EQ(got.uid, want.uid) << where;
  EXPECT_EQ(got.gid, want.gid) << where;
  EXPECT_EQ(got.mode, want.mode) << where;
  EXPECT_EQ(got.atimeNs, want.atimeNs) << where;
  EXPECT_EQ(got.mtimeNs, want.mtimeNs) << where;
  EXPECT_EQ(got.xattrs, want.xattrs) << where;
  EXPECT_EQ(got.acl, want.acl) << where;
}

TEST(MoveAcrossFileSystems, KeepsWhatMvKeeps) {
  Scene s;
  if (s.to.empty()) GTEST_SKIP() << "no second file system";
  const fs::path twin = s.here.path() / "b.mp3";
  WriteFile(twin, s.track);
  Decorate(s.from);
  Decorate(twin);
  const Metadata before = Of(s.from);
  ASSERT_EQ(before.xattrs.count("user.rating"), 1u);
  ASSERT_EQ(before.acl, "user::rw-,user:nobody:rw-,group::r--,mask::rw-,other::---");

  ASSERT_EQ(Shell("mv '" + twin.string() + "' '" + s.to.parent_path().string() + "/'"), 0);
  platform::PosixFiles files;
  ASSERT_FALSE(files.MoveFile(s.from, s.to, false));
  const Metadata byMv = Of(s.to.parent_path() / "b.mp3");
  const Metadata moved = Of(s.to);
  ExpectSame(byMv, moved, "against mv");
  // And mv itself kept it all, so that the comparison says something.
  ExpectSame(before, moved, "against the source");
  EXPECT_EQ(ReadFile(s.to), s.track);
}

TEST(ReplaceFile, KeepsWhatCpAKeepsButTheModificationTime) {
  TempDir dir;
  const fs::path target = dir / "a.mp3";
  const fs::path twin = dir / "b.mp3", byCp = dir / "c.mp3";
  for (const fs::path& p : {target, twin}) {
    WriteFile(p, "old content");
    Decorate(p);
  }
  // cp -a reads its source, which may set that one's access time: a twin goes through it.
  ASSERT_EQ(Shell("cp -a '" + twin.string() + "' '" + byCp.string() + "'"), 0);
  const Metadata want = Of(byCp);
  std::error_code ec;
  const platform::FileIdentity identity = platform::PathIdentity(target, ec);
  ASSERT_FALSE(ec);
  ASSERT_FALSE(
      platform::ReplaceFile(target, identity, [](int, int fd) { return platform::WriteAt(fd, 0, "new content"); }));
  Metadata got = Of(target);  // before the read below sets the access time
  EXPECT_EQ(ReadFile(target), "new content");
  // A new content is a new modification: the time is the write's.
  EXPECT_GT(got.mtimeNs, want.mtimeNs + 1'000'000'000LL * 3600 * 24 * 365);
  got.mtimeNs = want.mtimeNs;
  ExpectSame(want, got, "against cp -a");
  EXPECT_EQ(got.xattrs.count("user.xdg.origin.url"), 1u);
}

}  // namespace
}  // namespace quillmar::testing
