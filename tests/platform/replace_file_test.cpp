/*
 * Tests replacing a file by a newly written one that takes over its name, along with the file
 * identities, range copies and leftover names this rests on. A test takes the identity of a.mp3,
 * hands it to ReplaceFile with a writer, then checks the bytes, the links and the folder listing.
 * The refusal cases change the file between those two moments, or just before the rename, and
 * expect an error with nothing lost. Each test works in its own temporary folder, and the copy
 * test also uses a second file system where there is one.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "support/files_fixture.h"

namespace quillmar::platform {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A directory iterator gives no fixed order, so the names are sorted to compare with a written
// list.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Fails the test when the identity cannot be read, but still returns, since a function with a
// result cannot use the ASSERT macros.
FileIdentity Identity(const std::filesystem::path& path) {
  std::error_code ec;
  auto id = PathIdentity(path, ec);
  EXPECT_FALSE(ec) << path << ": " << ec.message();
  return id;
}

/// A writer that puts "new:" and the source's bytes 2..5 into the new file.
ReplaceWriter PrefixAndCopy() {
  // From "abcdefgh" this makes "new:cdef": four bytes of prefix at offset 0, then the four source
  // bytes from offset 2, placed at offset 4 right behind it.
  return [](int src, int dst) -> std::error_code {
    if (auto ec = WriteAt(dst, 0, "new:")) return ec;
    return CopyRange(src, 2, 4, dst, 4);
  };
}

TEST(FileIdentity, NamesTheInodeNotTheLinkAndSeesEveryChange) {
  TempDir dir;
  WriteFile(dir / "a.mp3", "12345");
  const auto a = Identity(dir / "a.mp3");
  EXPECT_EQ(a.size, 5u);
  UniqueFd fd(::open((dir / "a.mp3").c_str(), O_RDONLY));
  std::error_code ec;
  // The descriptor and the path must give equal identities, or a file opened once could not be
  // compared with its name later.
  EXPECT_EQ(FdIdentity(fd.get(), ec), a);

  std::filesystem::create_symlink(dir / "a.mp3", dir / "link.mp3");
  PathIdentity(dir / "link.mp3", ec);
  // A link is refused rather than followed, though its target is a good regular file.
  EXPECT_EQ(ec, std::errc::too_many_symbolic_link_levels);
  PathIdentity(dir.path(), ec);
  EXPECT_EQ(ec, std::errc::is_a_directory);
  PathIdentity(dir / "gone.mp3", ec);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);

  // A chmod keeps inode and size but not the change time (a tick later:
  // some file systems keep times to the clock tick only).
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::chmod((dir / "a.mp3").c_str(), 0640);
  const auto b = Identity(dir / "a.mp3");
  EXPECT_TRUE(SameFile(a, b));
  EXPECT_NE(a, b);
}

TEST(ReplaceFile, NewContentOwnerAndModeOldLinksKeepTheOldContent) {
  TempDir dir;
  WriteFile(dir / "a.mp3", "abcdefgh");
  // Mode 0604 is not what a usual umask leaves on a new file, so finding it afterwards shows that
  // it was carried over.
  ASSERT_EQ(::chmod((dir / "a.mp3").c_str(), 0604), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    // Giving a file to another owner needs root, so ownership is set and checked in that case
    // alone.
    ASSERT_EQ(::chown((dir / "a.mp3").c_str(), 4321, 4322), 0);
  }
  std::filesystem::create_hard_link(dir / "a.mp3", dir / "other.mp3");
  const auto before = Identity(dir / "a.mp3");

  ASSERT_FALSE(ReplaceFile(dir / "a.mp3", before, PrefixAndCopy()));

  EXPECT_EQ(ReadFile(dir / "a.mp3"), "new:cdef");
  // The second hard link still names the old inode with its old bytes. The new file is an inode of
  // its own, hence the link count of 1 below.
  EXPECT_EQ(ReadFile(dir / "other.mp3"), "abcdefgh");
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "a.mp3").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(st.st_nlink, 1u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.mp3", "other.mp3"}));
}

TEST(ReplaceFile, HiddenNameWhereNoUnnamedFileIsWanted) {
  TempDir dir;
  WriteFile(dir / "a.mp3", "abcdefgh");
  std::vector<std::string> during;
  ReplaceOptions options;
  options.allowUnnamed = false;
  ReplaceWriter write = [&](int src, int dst) {
    // The listing is taken inside the writer, while the new file exists but does not yet have its
    // final name.
    during = Names(dir.path());
    return PrefixAndCopy()(src, dst);
  };
  ASSERT_FALSE(ReplaceFile(dir / "a.mp3", Identity(dir / "a.mp3"), write, options));
  EXPECT_EQ(ReadFile(dir / "a.mp3"), "new:cdef");
  ASSERT_EQ(during.size(), 2u);
  // A dot sorts before letters, so the hidden name comes first and a.mp3 second.
  EXPECT_EQ(during[1], "a.mp3");
  EXPECT_TRUE(IsReplaceLeftoverName(during[0])) << during[0];
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.mp3"});
}

// Whatever stops the replace, the folder keeps exactly what stood in it and
// no new file stays behind.
struct Refusal {
  const char* name;
  std::error_code expected;
  // What is done to the folder to spoil the replace; a plain function pointer, so it can capture
  // nothing and gets the folder passed in.
  void (*change)(const TempDir& dir);
  bool late;  // the change comes just before the rename, else before the replace
  bool writerFails;
  const char* target;  // what a.mp3 holds afterwards: bytes, "->" for the link, nullptr for gone
};

void Nothing(const TempDir&) {}
void SwapForLink(const TempDir& dir) {
  ::unlink((dir / "a.mp3").c_str());
  ::symlink("elsewhere.mp3", (dir / "a.mp3").c_str());
}
// The other file has the same eight bytes as the first, so neither size nor content gives it away;
// the identity has to.
void SwapForOtherFile(const TempDir& dir) {
  WriteFile(dir / "swap.mp3", "abcdefgh");
  ::rename((dir / "swap.mp3").c_str(), (dir / "a.mp3").c_str());
}
// Another length: a write of the same length within one clock tick of the
// load leaves the change time as it was on file systems with coarse times.
void WriteInto(const TempDir& dir) { WriteFile(dir / "a.mp3", "abcdefgXY"); }
void Remove(const TempDir& dir) { ::unlink((dir / "a.mp3").c_str()); }

class ReplaceFileRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ReplaceFileRefuses, LeavesEverythingAsItWas) {
  const Refusal& r = GetParam();
  // Each case runs with both kinds of new file, in a fresh folder each time, because the first run
  // leaves a changed a.mp3 behind.
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed new file" : "hidden new file");
    TempDir dir;
    WriteFile(dir / "elsewhere.mp3", "precious");
    WriteFile(dir / "a.mp3", "abcdefgh");
    // Taken before any change, as by a caller that loaded the file earlier; ReplaceFile must
    // notice that the name no longer fits it.
    const auto loaded = Identity(dir / "a.mp3");
    if (!r.late) r.change(dir);
    ReplaceOptions options;
    options.allowUnnamed = unnamed;
    // The hook runs after the writer has finished, so the change meets a complete new file that
    // must then be dropped.
    if (r.late) options.beforeRename = [&] { r.change(dir); };
    ReplaceWriter write = PrefixAndCopy();
    if (r.writerFails) write = [](int, int) { return std::make_error_code(std::errc::no_space_on_device); };

    const auto ec = ReplaceFile(dir / "a.mp3", loaded, write, options);

    EXPECT_EQ(ec, r.expected) << ec.message();
    EXPECT_EQ(ReadFile(dir / "elsewhere.mp3"), "precious");
    // The exact listing also proves that no hidden new file was left and that a removed a.mp3 was
    // not brought back.
    if (!r.target) {
      EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"elsewhere.mp3"});
    } else {
      EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.mp3", "elsewhere.mp3"}));
      if (std::string(r.target) == "->") EXPECT_EQ(std::filesystem::read_symlink(dir / "a.mp3"), "elsewhere.mp3");
      else EXPECT_EQ(ReadFile(dir / "a.mp3"), r.target);
    }
  }
}

// Removal gives two different errors: gone before the start, the file is simply not found; gone
// just before the rename, it is no longer the expected file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFileRefuses,
    ::testing::Values(Refusal{"writer_fails", std::make_error_code(std::errc::no_space_on_device), Nothing, false, true,
                              "abcdefgh"},
                      Refusal{"link_before", NotExpectedFile(), SwapForLink, false, false, "->"},
                      Refusal{"link_late", NotExpectedFile(), SwapForLink, true, false, "->"},
                      Refusal{"other_file_before", NotExpectedFile(), SwapForOtherFile, false, false, "abcdefgh"},
                      Refusal{"other_file_late", NotExpectedFile(), SwapForOtherFile, true, false, "abcdefgh"},
                      Refusal{"written_before", NotExpectedFile(), WriteInto, false, false, "abcdefgXY"},
                      Refusal{"written_late", NotExpectedFile(), WriteInto, true, false, "abcdefgXY"},
                      Refusal{"removed_before", std::make_error_code(std::errc::no_such_file_or_directory), Remove,
                              false, false, nullptr},
                      Refusal{"removed_late", NotExpectedFile(), Remove, true, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyRange, CopiesTheRangeOnOneAndAcrossFileSystems) {
  TempDir dir;
  testing::OtherFileSystemDir other;
  std::string bytes(3000000, '\0');
  // The pattern repeats after 251 bytes, and 4096 is no multiple of that, so a copy that is off by
  // a page yields other bytes and fails.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 % 251);
  WriteFile(dir / "src", bytes);
  std::vector<std::filesystem::path> targets{dir / "dst"};
  if (!other.path().empty()) targets.push_back(other.path() / "dst");
  // Ends at different places within their pages go through a buffer, over
  // several of its steps when long; ends alike through the kernel's copy.
  struct Range {
    std::uint64_t from, length, to;
  };
  // With pages of 4096 bytes, the third range starts 5 bytes into a page on both sides (8197 and
  // 4101). The others start at different places, such as 7 and 4.
  const Range ranges[] = {{7, 200000, 4}, {20, 2600003, 4}, {8192 + 5, 300001, 4096 + 5}, {0, 5, 4000}};
  for (const auto& target : targets) {
    for (const Range& r : ranges) {
      // The open below uses O_EXCL and would fail on the file of the previous range.
      std::filesystem::remove(target);
      UniqueFd src(::open((dir / "src").c_str(), O_RDONLY));
      UniqueFd dst(::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
      // Fills the target up to where the copy begins, so that the whole file can be compared and a
      // write too far to the left would show.
      const std::string head(r.to, 'h');
      ASSERT_FALSE(WriteAt(dst.get(), 0, head));
      ASSERT_FALSE(CopyRange(src.get(), r.from, r.length, dst.get(), r.to)) << target << " " << r.from;
      EXPECT_EQ(ReadFile(target), head + bytes.substr(r.from, r.length)) << target << " " << r.from;
    }
    // Only 10 bytes remain after 2999990, while 5000 are asked for. The target offsets 0 and 1718
    // (2999990 % 4096) differ from and match the source's place in its page, so both ways of
    // copying meet the short source.
    UniqueFd src(::open((dir / "src").c_str(), O_RDONLY));
    UniqueFd dst(::open(target.c_str(), O_RDWR));
    // A source that ends before the length is an error, not a short file called done.
    for (std::uint64_t to : {std::uint64_t{0}, std::uint64_t{2999990 % 4096}})
      EXPECT_EQ(CopyRange(src.get(), 2999990, 5000, dst.get(), to), std::errc::no_message_available) << target;
    std::string out;
    // Five of the ten bytes exist: the call reports the shortage, yet leaves those five in out.
    EXPECT_EQ(ReadAt(src.get(), 2999995, 10, out), std::errc::no_message_available);
    EXPECT_EQ(out, bytes.substr(2999995));
    ASSERT_FALSE(ReadAt(src.get(), 1, 3, out));
    // The next read replaces what out held rather than adding to it.
    EXPECT_EQ(out, bytes.substr(1, 3));
  }
}

TEST(ReplaceFile, LeftoverNamesAreOnlyItsOwn) {
  // The prefix must be followed by exactly eight digits in lower-case hex. Seven, nine, upper-case
  // letters, a missing dot or a slash among them are refused, so that files of other origin are
  // not taken for leftovers.
  EXPECT_TRUE(IsReplaceLeftoverName(".quillmar-new-0a1b2c3d"));
  for (const char* name : {".quillmar-new-0a1b2c3", ".quillmar-new-0a1b2c3d4", ".quillmar-new-0A1B2C3D",
                           "quillmar-new-0a1b2c3d", ".quillmar-new-0a1b2c/d", "song.mp3", ".quillmar-new-"})
    EXPECT_FALSE(IsReplaceLeftoverName(name)) << name;
}

}  // namespace
}  // namespace quillmar::platform
