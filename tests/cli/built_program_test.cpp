// The built quillmar-cli run as a user runs it: two at once on one track,
// and command lines that try to talk it into the wrong files.
#include <acl/libacl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "support/id3v2_fixture.h"

// Runs the built program in child processes and checks its exit status, its output and the bytes
// it leaves on disk. Start() launches a child without waiting and Wait() collects it, so a test
// can keep several running at once; RunProgram() and RunWithOutput() join the two for a single
// run. Tests that need a pipe, a glob or another copy of the program go through std::system
// instead. Output is captured in files under scratch_, apart from the working folder whose
// contents the tests check. The children inherit this environment.
extern char** environ;

namespace quillmar::testing {
namespace {

namespace fs = std::filesystem;

/// A started quillmar-cli, its standard input from `input`, its error
/// output into `errFile` and its output into `outFile`.
pid_t Start(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& input, const fs::path& errFile,
            const fs::path& outFile = "/dev/null") {
  std::vector<std::string> all{QUILLMAR_CLI_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must not change or go away before the
  // spawn. posix_spawn finds the end of the list by the null pointer.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so a relative input or output path is resolved
  // from cwd. The program is started after them, so a relative program path would be looked up
  // from there too.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // posix_spawn returns an error number and need not set errno. Callers see a failed start only as
  // -1.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Blocks until the child ends. A child killed by a signal gives 128 plus its number, as in a
// shell: signal 9 gives 137, which cannot be mistaken for the 0, 1 or 64 the tests expect. A
// failed wait gives -1.
int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class BuiltProgramTest : public CliTest {
 protected:
  /// One run to its end: exit status and error output.
  std::pair<int, std::string> RunProgram(const std::vector<std::string>& args, const fs::path& input = "/dev/null") {
    // Every call uses this same file, truncated by Start(), so these runs must follow one another.
    // Tests with several children at once call Start() with a file for each.
    const fs::path err = scratch_.path() / "err";
    const pid_t pid = Start(args, work(), input, err);
    if (pid < 0) return {-1, "cannot start"};
    const int status = Wait(pid);
    // Read only after Wait(), when the child has written all it is going to write.
    return {status, ReadFile(err)};
  }
  /// The same, with what it printed.
  CliRun RunWithOutput(const std::vector<std::string>& args) {
    const fs::path out = scratch_.path() / "out", err = scratch_.path() / "err";
    const pid_t pid = Start(args, work(), "/dev/null", err, out);
    if (pid < 0) return {-1, "", "cannot start"};
    const int status = Wait(pid);
    return {status, ReadFile(out), ReadFile(err)};
  }
  TempDir scratch_;
};

/// The whole file in one read (ReadFile goes a byte at a time).
std::string Whole(const fs::path& path) {
  std::error_code ec;
  // The error_code form does not throw, so a missing file comes back as text that differs from the
  // expected bytes and the test fails with its own message.
  const auto size = fs::file_size(path, ec);
  if (ec) return "(missing)";
  std::string bytes(size, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t done = 0;
  // read() may deliver less than was asked for, so the loop goes on from `done` until the size is
  // reached, the file ends early or an error occurs.
  while (fd >= 0 && done < size) {
    const ssize_t n = ::read(fd, bytes.data() + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (fd >= 0) ::close(fd);
  // Cuts off the zero bytes that were never filled, so a short read shows as a shorter string. A
  // file that cannot be opened gives an empty one.
  bytes.resize(done);
  return bytes;
}

// Takes in every entry, so a temporary file left behind by a run shows up in the comparison.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST_F(BuiltProgramTest, TwoMoversThatReplaceAcrossFileSystemsNeverLoseTheTrack) {
  // A move between file systems cannot be a plain rename: the bytes have to be copied and the
  // source removed, which leaves time for two movers to get in each other's way.
  OtherFileSystemDir other(work());
  if (other.path().empty()) GTEST_SKIP() << "no second file system";
  const fs::path dest = other.path() / "dest";
  fs::create_directory(dest);
  // Large enough that the two copies overlap.
  const std::string track = Mp3(96u << 20, Block("Track"));
  const fs::path master = scratch_.path() / "master.mp3";
  WriteFile(master, track);
  const std::string kStays = "the file stays where it is.\n";
  // A mover that starts after the other has finished finds no file to move.
  const std::string kGone = "quillmar-cli: a.mp3: cannot read it (No such file or directory); the file was not changed.\n";
  // Which mover gets ahead depends on timing, so the race is run again from a fresh copy of the
  // master each round.
  for (int round = 0; round < 20; ++round) {
    const std::string where = "round " + std::to_string(round);
    fs::copy_file(master, work() / "a.mp3");
    // An older file already at the destination makes both movers take the replacing path.
    WriteFile(dest / "a.mp3", "older");
    const fs::path err1 = scratch_.path() / "err1", err2 = scratch_.path() / "err2";
    const std::vector<std::string> args{"move", "--replace", "--to", dest.string(), "--", "a.mp3"};
    const pid_t one = Start(args, work(), "/dev/null", err1);
    const pid_t two = Start(args, work(), "/dev/null", err2);
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    const int s1 = Wait(one), s2 = Wait(two);
    const std::string e1 = ReadFile(err1), e2 = ReadFile(err2);
    // One moved it; the other moved it or says it could not.
    EXPECT_TRUE((s1 == 0 && e1.empty()) || (s2 == 0 && e2.empty())) << where << ": " << e1 << e2;
    // The loser may exit with 1, but only with one of the two known messages. Any other status,
    // such as 128 plus a signal, fails.
    for (const auto& [status, text] : {std::pair{s1, e1}, std::pair{s2, e2}}) {
      EXPECT_TRUE(status == 0 || status == 1) << where << ": exit " << status;
      if (status == 1) {
        EXPECT_TRUE(text.ends_with(kStays) || text == kGone) << where << ": " << text;
      }
    }
    // Compared inside ASSERT_TRUE because ASSERT_EQ would print both 96 MiB strings on failure.
    ASSERT_TRUE(Whole(dest / "a.mp3") == track) << where << ": the destination is not the track";
    EXPECT_FALSE(fs::exists(work() / "a.mp3")) << where;
    // Exactly one name may remain, so neither mover has left a partial copy beside the track.
    EXPECT_EQ(Names(dest), std::set<std::string>{"a.mp3"}) << where;
    EXPECT_TRUE(Names(work()).empty()) << where;
  }
}

// Each case starts from a.mp3 ("A"), b.mp3 ("B") and a track named like an
// option, --title=evil.mp3 ("E"); `list` (when not empty) is written to
// list.txt, `shell` runs the program through sh with $Q naming it.
struct LineCase {
  const char* what;
  std::vector<std::string> args;
  std::string list;
  // When this is not empty, args is not used for the run. The string must end with the command
  // that runs $Q, since the redirections are appended to it.
  std::string shell;
  // 64 stands for command lines and lists refused for their form, 1 for lists over a limit, and 0
  // for the accepted spellings.
  int status;
  std::string err;
  std::map<std::string, std::string> titles;  // file -> its title after the run
};

TEST_F(BuiltProgramTest, CommandLinesThatTryToReachOtherFilesAreRefused) {
  // The length is given because a string built from "\0" alone would end at the NUL and be empty.
  const std::string kNul("\0", 1);
  const std::string unchanged = "; no file was changed.\n";
  const std::map<std::string, std::string> untouched{{"a.mp3", "A"}, {"b.mp3", "B"}, {"--title=evil.mp3", "E"}};
  // LC_ALL=C sorts '-' before letters, so the glob puts --title=evil.mp3 first. The endless lists
  // are shaped to hit one limit each. The plain `yes` sends 2 bytes a line, so 1,048,576 paths are
  // only 2 MiB and the count limit comes first. Lines of 4000 characters stay under 4096 bytes and
  // pass 64 MiB after about 16,773 lines, far below the count limit.
  const std::vector<LineCase> cases{
      {"a NUL-separated list read as lines",
       {"set", "--title", "X", "--from-file", "list.txt"},
       "a.mp3" + kNul + "b.mp3" + kNul,
       "",
       64,
       "quillmar-cli set: line 1 of the list list.txt holds a NUL byte (-0 reads a list of NUL-ended paths)" +
           unchanged,
       untouched},
      {"a NUL inside the second line",
       {"set", "--title", "X", "--from-file", "-"},
       "",
       "printf 'b.mp3\\na.mp3\\000/nonexistent/x.mp3\\n' | $Q set --title X --from-file -",
       64,
       "quillmar-cli set: line 2 of the list on standard input holds a NUL byte (-0 reads a list of NUL-ended "
       "paths)" +
           unchanged,
       untouched},
      {"the same list with -0",
       {"set", "--title", "X", "-0", "--from-file", "list.txt"},
       "a.mp3" + kNul + "b.mp3" + kNul,
       "",
       0,
       "",
       {{"a.mp3", "X"}, {"b.mp3", "X"}, {"--title=evil.mp3", "E"}}},
      {"a file named like an option after a file",
       {"set", "--artist", "Z", "a.mp3", "--title=evil.mp3", "b.mp3"},
       "",
       "",
       64,
       "quillmar-cli set: the option --title comes after a file: options go first, then -- and the files.\n"
       "Run with --help for more information.\n",
       untouched},
      {"a file named like an option, first of a glob",
       {},
       "",
       "LC_ALL=C; $Q set --artist Z *.mp3",
       64,
       "quillmar-cli set: the option --title=evil.mp3 is also the name of a file: put -- before the files.\n"
       "Run with --help for more information.\n",
       untouched},
      {"the same glob after --",
       {},
       "",
       "LC_ALL=C; $Q set --title T -- *.mp3",
       0,
       "",
       {{"a.mp3", "T"}, {"b.mp3", "T"}, {"--title=evil.mp3", "T"}}},
      {"the same after --",
       {"set", "--title", "T", "--", "a.mp3", "--title=evil.mp3"},
       "",
       "",
       0,
       "",
       {{"a.mp3", "T"}, {"b.mp3", "B"}, {"--title=evil.mp3", "T"}}},
      {"a flag after the files",
       {"set", "--title", "T", "a.mp3", "--cut"},
       "",
       "",
       64,
       "quillmar-cli set: the option --cut comes after a file: options go first, then -- and the files.\n"
       "Run with --help for more information.\n",
       untouched},
      {"a line over 4096 bytes",
       {"show", "--from-file", "list.txt"},
       "a.mp3\n" + std::string(4097, 'x') + "\n",
       "",
       1,
       "quillmar-cli show: line 2 of the list list.txt is over 4096 bytes" + unchanged,
       untouched},
      {"/dev/zero as lines",
       {"set", "--title", "X", "--from-file", "/dev/zero"},
       "",
       "",
       64,
       "quillmar-cli set: line 1 of the list /dev/zero holds a NUL byte (-0 reads a list of NUL-ended paths)" +
           unchanged,
       untouched},
      {"/dev/zero with -0",
       {"set", "--title", "X", "-0", "--from-file", "/dev/zero"},
       "",
       "",
       1,
       "quillmar-cli set: the list /dev/zero is over 64 MiB" + unchanged,
       untouched},
      {"yes |",
       {},
       "",
       "yes | $Q set --title X --from-file -",
       1,
       "quillmar-cli set: the list on standard input holds over 1,048,576 paths" + unchanged,
       untouched},
      {"long lines without end",
       {},
       "",
       "yes \"$(head -c 4000 /dev/zero | tr '\\0' x)\" | $Q set --title X --from-file -",
       1,
       "quillmar-cli set: the list on standard input is over 64 MiB" + unchanged,
       untouched},
  };
  for (const LineCase& c : cases) {
    // Written anew for each case, since an accepted command line changes the titles.
    Track("a.mp3", Block("A"));
    Track("b.mp3", Block("B"));
    Track("--title=evil.mp3", Block("E"));
    // A list.txt left over from an earlier case does no harm: each case that reads it writes its
    // own, and *.mp3 does not match it.
    if (!c.list.empty()) WriteFile(work() / "list.txt", c.list);
    int status = -1;
    std::string err;
    if (c.shell.empty()) {
      std::tie(status, err) = RunProgram(c.args);
    } else {
      const fs::path errFile = scratch_.path() / "err";
      // In a pipeline the redirections and the exit status belong to the last command, which is
      // $Q, so the printf or yes before it does not affect the result. $Q is expanded without
      // quotes, so the program's path must hold no spaces.
      const std::string command = "cd '" + work().string() + "' && Q='" + QUILLMAR_CLI_PROGRAM + "' && " + c.shell +
                                  " >/dev/null 2>'" + errFile.string() + "'";
      const int raw = std::system(command.c_str());
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      err = ReadFile(errFile);
    }
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
    // The whole file is compared, so a change to the body or to another field of the tag fails as
    // well as a wrong title.
    for (const auto& [file, title] : c.titles)
      EXPECT_EQ(Disk(file), Mp3(kBody, Block(title))) << c.what << ": " << file;
  }
}

TEST_F(BuiltProgramTest, ImportPairsTitlesWithFilesByPlaceWhenOneFails) {
  // The first line is the artist, the second the album, and titles start on the third.
  WriteFile(work() / "titles.txt", "Artist\nAlbum\none\ntwo\nthree\nfour\n");
  for (const char* name : {"01.mp3", "03.mp3", "04.mp3"}) Track(name, Block("old"));
  // A directory in the place of the second track makes that one file fail. It still uses up "two",
  // so 03.mp3 gets "three"; closing the gap would give it the wrong title.
  fs::create_directory(work() / "02.mp3");
  const auto [status, err] = RunProgram({"import", "titles.txt", "--", "01.mp3", "02.mp3", "03.mp3", "04.mp3"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "quillmar-cli: 02.mp3: cannot read it (it is not a regular file); the file was not changed.\n");
  EXPECT_EQ(Disk("01.mp3"), Mp3(kBody, Block("one", "Artist", "Album")));
  EXPECT_EQ(Disk("03.mp3"), Mp3(kBody, Block("three", "Artist", "Album")));
  EXPECT_EQ(Disk("04.mp3"), Mp3(kBody, Block("four", "Artist", "Album")));
}

TEST_F(BuiltProgramTest, ConvertKeepsAttributesAclOwnerAndMode) {
  Track("a.mp3", Block("Title"));
  const fs::path a = work() / "a.mp3";
  // Only root may give a file away. With an owner other than the running user, a new file that
  // merely took the runner's ids would be noticed.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(a.c_str(), 1000, 1000), 0);
  }
  ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
  // The sizes count the characters without the ending zero, 1 and 20, and the same numbers are
  // expected back from getxattr.
  ASSERT_EQ(::setxattr(a.c_str(), "user.rating", "5", 1, 0), 0) << strerror(errno);
  ASSERT_EQ(::setxattr(a.c_str(), "user.xdg.origin.url", "http://example.com/a", 20, 0), 0);
  // Set after chmod, because a chmod on a file with such a list changes its mask. The mask m::rw-
  // then appears as the group bits, so st_mode reads 0660 from here on, not 0640.
  acl_t acl = ::acl_from_text("u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---");
  ASSERT_EQ(::acl_set_file(a.c_str(), ACL_TYPE_ACCESS, acl), 0);
  ::acl_free(acl);
  struct stat before {};
  ASSERT_EQ(::stat(a.c_str(), &before), 0);

  const auto [status, err] = RunProgram({"convert", "--", "a.mp3"});
  ASSERT_EQ(status, 0) << err;
  ASSERT_EQ(Disk("a.mp3").substr(0, 4), "RIFF");
  struct stat after {};
  ASSERT_EQ(::stat(a.c_str(), &after), 0);
  // A different inode shows that a new file took the old one's place, so none of the properties
  // checked below could have stayed by themselves.
  EXPECT_NE(after.st_ino, before.st_ino) << "a replace by a new file";
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // Zeroed because getxattr adds no terminator. The 1-byte value read first is then a proper C
  // string.
  char value[64] = {};
  EXPECT_EQ(::getxattr(a.c_str(), "user.rating", value, sizeof value), 1);
  EXPECT_STREQ(value, "5");
  EXPECT_EQ(::getxattr(a.c_str(), "user.xdg.origin.url", value, sizeof value), 20);
  acl = ::acl_get_file(a.c_str(), ACL_TYPE_ACCESS);
  ASSERT_NE(acl, nullptr);
  char* text = ::acl_to_any_text(acl, nullptr, ',', 0);
  EXPECT_STREQ(text, "user::rw-,user:nobody:rw-,group::r--,mask::rw-,other::---");
  ::acl_free(text);
  ::acl_free(acl);
}

TEST_F(BuiltProgramTest, FourSetsStartedAtOnceShareOneHistoryAndEachIsUndoneByteForByte) {
  // Keeps the original bytes by name, both for the final comparison and to count how many files
  // are back after each undo.
  std::map<std::string, std::string> before;
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "file" + std::to_string(i) + ".mp3";
    Track(name, Block("Old " + std::to_string(i), "Artist"));
    before[name] = Disk(name);
  }
  // All four started before any is waited for: their records go to one file at once.
  std::vector<std::pair<pid_t, fs::path>> runs;
  for (const auto& [name, bytes] : before) {
    const fs::path err = scratch_.path() / ("err-" + name);
    runs.emplace_back(Start({"set", "--title", "X", "--", name}, work(), "/dev/null", err), err);
    ASSERT_GT(runs.back().first, 0) << name;
  }
  for (const auto& [pid, err] : runs) {
    EXPECT_EQ(Wait(pid), 0) << err;
    EXPECT_EQ(ReadFile(err), "") << err;
  }
  // The ID3v1 title field is 30 bytes long and follows the 3-byte TAG marker, hence the offset
  // kBody + 3. One X and 29 spaces fill it.
  const std::string title = "X" + std::string(29, ' ');
  for (const auto& [name, bytes] : before) ASSERT_EQ(Disk(name).substr(kBody + 3, 30), title) << name;

  const CliRun list = RunWithOutput({"undo", "--list", "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  std::set<std::string> ids, files;
  std::istringstream lines(list.out);
  // The JSON listing holds one object per line, so each line is parsed alone.
  for (std::string line; std::getline(lines, line);) {
    const auto run = nlohmann::json::parse(line);
    EXPECT_EQ(run.at("command"), "set") << line;
    ASSERT_EQ(run.at("files").size(), 1u) << line;
    // A set drops duplicates, so two runs recorded under one id would leave fewer than 4.
    ids.insert(run.at("run").get<std::string>());
    files.insert(run.at("files")[0].get<std::string>());
  }
  EXPECT_EQ(ids.size(), 4u) << list.out;
  std::set<std::string> paths;
  for (const auto& [name, bytes] : before) paths.insert(Path(name));
  EXPECT_EQ(files, paths);
  const CliRun text = RunWithOutput({"undo", "--list"});
  std::size_t shown = 0;
  std::istringstream textLines(text.out);
  // Only the end of the line is matched, which leaves out whatever the listing prints before the
  // command.
  for (std::string line; std::getline(textLines, line);) shown += line.ends_with("  set  1 file") ? 1 : 0;
  EXPECT_EQ(shown, 4u) << text.out;

  // Each undo takes back one run whole: one more file as it was each time.
  for (std::size_t undone = 1; undone <= 4; ++undone) {
    const auto [status, err] = RunProgram({"undo"});
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    // The order in which the four runs entered the history is not known, so the loop counts the
    // restored files instead of naming the next one.
    std::size_t back = 0;
    for (const auto& [name, bytes] : before) back += Disk(name) == bytes ? 1 : 0;
    EXPECT_EQ(back, undone);
  }
  for (const auto& [name, bytes] : before) EXPECT_EQ(Disk(name), bytes) << name;
  // The fifth undo finds the history empty: it exits with 1 and a message, and the listing after
  // it prints nothing.
  const auto [status, err] = RunProgram({"undo"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "quillmar-cli undo: no run of the command line is left to undo; nothing was changed.\n");
  EXPECT_EQ(RunWithOutput({"undo", "--list"}).out, "");
}

// The built program reaches TagLib through the module it loads when a run
// first meets an ID3v2 tag: it reads and writes the same bytes as the code
// the tests link, Shift-JIS frames and a new tag included.
TEST_F(BuiltProgramTest, Id3v2TagsGoThroughItsModuleByteForByteAsInProcess) {
  // Shift-JIS bytes sit in a frame body marked as Latin-1, which the JSON below must report as
  // shift-jis-in-latin1.
  const std::string sjis =
      RawTag(3, {RawFrame(3, "TIT2", Latin1Body(codec_.Encode(U"夜明け"))), RawFrame(3, "TCON", Latin1Body("(13)"))});
  // Both names get the same bytes. The built program works on the built files and the in-process
  // Run() on the here files, so a difference comes from the way they were run.
  for (const char* name : {"built.mp3", "here.mp3"}) WriteFile(work() / name, sjis + Mp3(kBody, Block("old")));
  for (const char* name : {"built-new.mp3", "here-new.mp3"}) Track(name, Block("old"));

  const CliRun shownBuilt = RunWithOutput({"show", "--json", "built.mp3"});
  const CliRun shownHere = Run({"show", "--json", "here.mp3"});
  EXPECT_EQ(shownBuilt.status, 0) << shownBuilt.err;
  EXPECT_EQ(shownBuilt.err, "");
  EXPECT_NE(shownBuilt.out.find(R"("title":{"text":"夜明け","encoding":"shift-jis-in-latin1"})"), std::string::npos)
      << shownBuilt.out;
  std::string expected = shownHere.out;
  // The output names the file, so that name is swapped before comparing. The loop ends because
  // "built.mp3" does not contain "here.mp3"; 8 is the length of the latter.
  for (std::size_t at; (at = expected.find("here.mp3")) != std::string::npos;) expected.replace(at, 8, "built.mp3");
  EXPECT_EQ(shownBuilt.out, expected);

  // Ends with -- so that with() only has to append the file name.
  const std::vector<std::string> set = {"set", "--title", "朝", "--artist", "由紀", "--id3v2", "--"};
  auto with = [&](const char* name) {
    std::vector<std::string> args = set;
    args.emplace_back(name);
    return args;
  };
  EXPECT_EQ(RunProgram(with("built.mp3")), std::make_pair(0, std::string()));
  EXPECT_EQ(RunProgram(with("built-new.mp3")), std::make_pair(0, std::string()));
  EXPECT_EQ(Run(with("here.mp3")).status, 0);
  EXPECT_EQ(Run(with("here-new.mp3")).status, 0);
  EXPECT_EQ(Disk("built.mp3"), Disk("here.mp3"));
  EXPECT_EQ(Disk("built-new.mp3"), Disk("here-new.mp3"));
  // A newly made tag holds just the two frames that were asked for, title and artist.
  EXPECT_EQ(FrameIds(Disk("built-new.mp3")), (std::vector<std::string>{"TIT2", "TPE1"}));
}

// A program whose module is missing says so and changes no ID3v2 tag; a run
// that meets no ID3v2 tag never needs it.
TEST_F(BuiltProgramTest, WithoutItsModuleItSaysSoAndLeavesTheId3v2TagAsItWas) {
  const fs::path alone = scratch_.path() / "alone";
  fs::create_directory(alone);
  const fs::path built = fs::path(QUILLMAR_CLI_PROGRAM).parent_path();
  // The genre files are copied along with the program, so the module is the only one of its
  // companions left out.
  for (const char* name : {"quillmar-cli", "genrestr.txt", "genrenum.txt"}) fs::copy(built / name, alone / name);
  const std::string front =
      RawTag(3, {RawFrame(3, "TIT2", Latin1Body("Dawn")), RawFrame(3, "TCON", Latin1Body("(13)"))});
  WriteFile(work() / "tagged.mp3", front + Mp3(kBody, Block("old")));
  Track("plain.mp3", Block("old"));
  // Start() can only run QUILLMAR_CLI_PROGRAM, so the copy is started through the shell.
  auto run = [&](const std::string& args) {
    const fs::path out = scratch_.path() / "out", err = scratch_.path() / "err";
    const std::string command = "cd '" + work().string() + "' && '" + (alone / "quillmar-cli").string() + "' " + args +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return CliRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  };
  // The words after the path come from the dynamic loader, and the tests below expect them passed
  // on unchanged.
  const std::string why = "the ID3v2 module cannot be loaded: " + (alone / "quillmar-id3v2.so").string() +
                          ": cannot open shared object file: No such file or directory";

  const CliRun setV2 = run("set --title New --id3v2 -- tagged.mp3");
  EXPECT_EQ(setV2.status, 1);
  EXPECT_EQ(setV2.err, "quillmar-cli: tagged.mp3: its ID3v1 tag was written, its ID3v2 tag was not (" + why + ").\n");
  // The two tags are written separately: the ID3v1 title is new, while the ID3v2 bytes at the
  // front are exactly as before. The run still exits with 1 because half of the request failed.
  EXPECT_EQ(Disk("tagged.mp3"), front + Mp3(kBody, Block("New")));

  const CliRun shown = run("show -- tagged.mp3");
  // For show, an unreadable ID3v2 tag is only a warning: the rest is printed and the exit status
  // stays 0.
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "quillmar-cli show: " + why + "; ID3v2 tags cannot be read.\n");
  EXPECT_NE(shown.out.find("  id3v2:   unreadable\n"), std::string::npos) << shown.out;

  // Neither the file nor the options involve ID3v2 here, so the run succeeds without the module.
  const CliRun plain = run("set --title Plain -- plain.mp3");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(Disk("plain.mp3"), Mp3(kBody, Block("Plain")));
}

TEST_F(BuiltProgramTest, ItReadsTheGenreFilesBesideItselfHoweverItIsStarted) {
  // The program's own folder holds one name for genre 13; the folder of a
  // link to it holds another, which must never be read.
  const fs::path home = scratch_.path() / "home", links = scratch_.path() / "links";
  fs::create_directories(home / "sub");
  fs::create_directory(links);
  fs::copy(fs::path(QUILLMAR_CLI_PROGRAM), home / "quillmar-cli");
  WriteFile(home / "genrestr.txt", "Mine\r\n");
  WriteFile(home / "genrenum.txt", "13\r\n");
  WriteFile(links / "genrestr.txt", "Decoy\r\n");
  WriteFile(links / "genrenum.txt", "13\r\n");
  fs::create_symlink(home / "quillmar-cli", links / "direct");
  // The target is relative and is resolved from the links folder, so chained leads to direct and
  // from there to the program in home.
  fs::create_symlink("direct", links / "chained");
  WriteFile(work() / "a.mp3", Mp3(kBody, Block("A", "", "", "", "", 13)));
  // A full path, because the working folder changes from case to case.
  const std::string track = (work() / "a.mp3").string();
  const struct {
    const char* how;
    fs::path cwd;
    // Used as written in the shell command, so relative names are resolved from the cwd of the
    // same case.
    std::string program;
  } cases[] = {
      {"by its path", work(), (home / "quillmar-cli").string()},
      {"by a relative name", home, "./quillmar-cli"},
      {"through a folder and back", home / "sub", "../sub/../quillmar-cli"},
      {"through a link", work(), (links / "direct").string()},
      {"through a link to a link, by a relative name", links, "./chained"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const fs::path out = scratch_.path() / "out", err = scratch_.path() / "err";
    const std::string command = "cd '" + c.cwd.string() + "' && '" + c.program + "' show -- '" + track + "' >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(err), "");
    // "Mine" shows that the folder of the real program was used. Taking the folder from the name
    // it was started by would print "Decoy" in the two link cases.
    EXPECT_NE(ReadFile(out).find("  genre:   13 Mine\n"), std::string::npos) << ReadFile(out);
  }
}

}  // namespace
}  // namespace quillmar::testing
