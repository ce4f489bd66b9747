// quillmar-cli undo: a run of set, import, rename, move or convert taken back
// as one, in reverse order; a file changed since is left alone with one line.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <ctime>
#include <sstream>
#include <utility>

#include "cli/file_list.h"
#include "cli_fixture.h"
#include "platform/utf8.h"
#include "state/undo_history.h"
#include "support/model_fixture.h"

namespace quillmar::testing {
namespace {

// The tests share one pattern: Tracks takes a snapshot of the bytes, a run changes the files, and
// ExpectAsBefore compares them with the snapshot after the undo. The map keeps its names sorted,
// so Names passes the files to the program in ascending order.
class CliUndo : public CliTest {
 protected:
  /// n tracks 01.mp3 … of distinct old tags; their bytes by name.
  std::map<std::string, std::string> Tracks(int n) {
    std::map<std::string, std::string> all;
    for (int i = 1; i <= n; ++i) {
      // The leading zero makes the map's text order the same as the number order, so 02.mp3 comes
      // before 10.mp3.
      const std::string name = (i < 10 ? "0" : "") + std::to_string(i) + ".mp3";
      Track(name, Block("Old " + std::to_string(i), "Artist", "Album", "1999"));
      // Read back from the disk, so the snapshot holds what was really written and not what was
      // meant to be.
      all[name] = Disk(name);
    }
    return all;
  }
  void ExpectAsBefore(const std::map<std::string, std::string>& before) {
    // Looks at the names in the snapshot and no others; a test that cares about a leftover file
    // under a new name has to check that with Exists.
    for (const auto& [name, bytes] : before) EXPECT_EQ(Disk(name), bytes) << name;
  }
  std::vector<std::string> Names(const std::map<std::string, std::string>& tracks) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : tracks) names.push_back(name);
    return names;
  }
  // Takes args by value and appends to that copy, so options come first and file names last.
  std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::vector<std::string> Runs() {
    // One JSON object per line, the latest run first, so ids[0] is the run a plain undo takes.
    // With no runs left the output is empty and so is the result. The exit status is not checked
    // here; a line without a run key makes at throw.
    const CliRun r = Run({"undo", "--list", "--json"});
    std::vector<std::string> ids;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) ids.push_back(nlohmann::json::parse(line).at("run"));
    return ids;
  }
};

/// The built program, run with `args` in `folder`: its exit status.
int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  // The child must leave through execv or _exit: returning would let a second copy of the test
  // program go on with the remaining tests. Status 126 means the folder could not be entered, 127
  // that the program could not be started.
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    // Silences standard output alone; error lines still reach the test log.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    // argv holds bare pointers into program and copy, so both must stay alive and unchanged until
    // execv. The copy is needed because execv wants writable char pointers, and the list has to
    // end with a null pointer.
    std::vector<char*> argv;
    std::string program = QUILLMAR_CLI_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program ended by a signal has no exit status; -1 keeps it apart from the 0 to 255 a normal
  // exit can give.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CliUndo, TheBuiltProgramsSetOverTenFilesIsUndoneByteForByte) {
  const auto before = Tracks(10);
  // Set and undo run here as two separate processes, so the undo has to work from what the first
  // one left on disk.
  ASSERT_EQ(RunProgram(With({"set", "--artist", "スピッツ", "--title", "新しい"}, Names(before)), work()), 0);
  // Without this check a set that wrote nothing would let the comparison after the undo pass.
  for (const auto& [name, bytes] : before) ASSERT_NE(Disk(name), bytes) << name;
  EXPECT_EQ(RunProgram({"undo"}, work()), 0);
  ExpectAsBefore(before);
  // Nothing is left to undo.
  EXPECT_EQ(RunProgram({"undo"}, work()), 1);
  ExpectAsBefore(before);
}

TEST_F(CliUndo, ASetOverAListReadInSeveralChunksIsOneRunUndoneByteForByte) {
  const auto before = Tracks(10);
  std::string list;
  for (const std::string& name : Names(before)) list += name + "\n";
  WriteFile(work() / "list.txt", list);
  // The chunk size outlives this test, so the old value is kept and put back right after Run. That
  // happens before the first ASSERT, which would leave the function early and let later tests run
  // with 3.
  const std::size_t chunk = cli::ListChunkPaths();
  // With 3 paths to a chunk, the 10 files are read as 3 + 3 + 3 + 1, four chunks.
  cli::SetListChunkPaths(3);
  const CliRun set = Run({"set", "--title", "Chunked", "--from-file", "list.txt"});
  cli::SetListChunkPaths(chunk);
  ASSERT_EQ(set.status, 0) << set.err;
  for (const auto& [name, bytes] : before) ASSERT_NE(Disk(name), bytes) << name;
  const CliRun listed = Run({"undo", "--list"});
  EXPECT_NE(listed.out.find("  set  10 files\n"), std::string::npos) << listed.out;
  // Four chunks must still give one run; a run per chunk would make a single undo put back just
  // part of the list.
  EXPECT_EQ(Runs().size(), 1u);
  const CliRun undo = Run({"undo"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_NE(undo.out.find("put back 10 of 10 files of run "), std::string::npos) << undo.out;
  ExpectAsBefore(before);
  EXPECT_EQ(Runs(), std::vector<std::string>{});
}

TEST_F(CliUndo, AFileChangedSinceIsLeftWithOneLineAndTheOthersStillGoBack) {
  const auto before = Tracks(3);
  ASSERT_EQ(Run(With({"set", "--album", "New"}, Names(before))).status, 0);
  std::string changed = Disk("02.mp3");
  // Overwriting one byte keeps the length, so the undo cannot notice this change by comparing
  // sizes.
  changed[5] = 'x';
  WriteFile(work() / "02.mp3", changed);
  const CliRun r = Run({"undo"});
  // One file left alone is enough for status 1, even though the other two went back.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillmar-cli: " + Path("02.mp3") + ": it was changed after the run; it is left as it is.\n");
  EXPECT_EQ(Disk("01.mp3"), before.at("01.mp3"));
  EXPECT_EQ(Disk("02.mp3"), changed);
  EXPECT_EQ(Disk("03.mp3"), before.at("03.mp3"));
  EXPECT_NE(r.out.find("put back 2 of 3 files of run "), std::string::npos) << r.out;
  // The run is gone although 02.mp3 was not restored: a step refused because the file's content
  // changed is dropped, and a second undo would not try it again.
  EXPECT_EQ(Runs(), std::vector<std::string>{});
}

TEST_F(CliUndo, TheLatestRunFirstThenTheOneBeforeAndNoWindowStep) {
  const auto before = Tracks(2);
  ASSERT_EQ(Run({"set", "--title", "First", "01.mp3", "02.mp3"}).status, 0);
  const std::string first = Disk("01.mp3");
  ASSERT_EQ(Run({"set", "--title", "Second", "01.mp3"}).status, 0);
  // The same file twice in one run: its steps chain.
  ASSERT_EQ(Run({"rename", "--option", "1", "01.mp3", "02.mp3"}).status, 0);
  ASSERT_TRUE(Exists("Second.mp3"));
  ASSERT_TRUE(Exists("First.mp3"));
  // Three runs are stacked now: a title for both files, a second title for 01.mp3, and the rename.
  // The undos below must take them off from the top, as each step expects the file as its own run
  // left it.
  EXPECT_EQ(Runs().size(), 3u);

  EXPECT_EQ(Run({"undo"}).status, 0);
  EXPECT_FALSE(Exists("Second.mp3"));
  EXPECT_TRUE(Exists("01.mp3"));
  EXPECT_TRUE(Exists("02.mp3"));
  EXPECT_EQ(Run({"undo"}).status, 0);
  EXPECT_EQ(Disk("01.mp3"), first);
  EXPECT_EQ(Run({"undo"}).status, 0);
  ExpectAsBefore(before);
  const CliRun none = Run({"undo"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "quillmar-cli undo: no run of the command line is left to undo; nothing was changed.\n");
}

TEST_F(CliUndo, RunsThatSpellOneFilesPathTwoWaysAreUndoneOneAfterTheOther) {
  std::filesystem::create_directory(work() / "sub");
  Track("sub/01.mp3", Block("Old"));
  const std::string before = Disk("sub/01.mp3");
  // The doubled slash names the same file as the plain path used by the second run, so the two
  // runs have to be matched by the file and not by the spelling.
  ASSERT_EQ(Run({"set", "--title", "First", "sub//01.mp3"}).status, 0);
  const std::string first = Disk("sub/01.mp3");
  ASSERT_EQ(Run({"set", "--title", "Second", "sub/01.mp3"}).status, 0);
  EXPECT_EQ(Run({"undo"}).status, 0);
  EXPECT_EQ(Disk("sub/01.mp3"), first);
  // The first run's step learnt the identity the undo left.
  const CliRun r = Run({"undo"});
  EXPECT_EQ(r.status, 0);
  // An empty error stream means the first undo's own write was not mistaken for a change from
  // outside.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Disk("sub/01.mp3"), before);
}

TEST_F(CliUndo, MoveAndImportAreTakenBackAndTheFileSetTwiceInOneRunToo) {
  const auto before = Tracks(2);
  WriteFile(work() / "titles.txt", "Artist\r\nAlbum\r\nOne\r\nTwo\r\n");
  ASSERT_EQ(Run({"import", "titles.txt", "01.mp3", "02.mp3"}).status, 0);
  // One run with two steps for the same file: both have to be taken back by a single undo, the
  // later one first.
  ASSERT_EQ(Run({"set", "--year", "2001", "01.mp3", "01.mp3"}).status, 0);
  ASSERT_EQ(Run({"move", "--to", "Done", "--create", "01.mp3", "02.mp3"}).status, 0);
  ASSERT_TRUE(Exists("Done/01.mp3"));
  // Three runs need three undos: the move first, so that the files are back under the paths which
  // the set and the import recorded.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Run({"undo"}).status, 0) << i;
  ExpectAsBefore(before);
  EXPECT_FALSE(Exists("Done/01.mp3"));
}

TEST_F(CliUndo, ListDryRunAndAnOlderRunByItsId) {
  const auto before = Tracks(2);
  ASSERT_EQ(Run({"set", "--title", "A", "01.mp3"}).status, 0);
  ASSERT_EQ(Run({"set", "--title", "B", "02.mp3"}).status, 0);
  const auto ids = Runs();
  ASSERT_EQ(ids.size(), 2u);

  const CliRun list = Run({"undo", "--list"});
  EXPECT_EQ(list.status, 0);
  std::istringstream lines(list.out);
  std::string line;
  std::getline(lines, line);
  // A run's id is the first 16 characters of its line. The latest run comes first, so ids[0] is
  // the set on 02.mp3 and ids[1] the one on 01.mp3.
  EXPECT_EQ(line.substr(0, 16), ids[0]);
  // 13 is the length of the expected ending, 2 + 3 + 2 + 1 + 1 + 4; a count of one takes the
  // singular word.
  EXPECT_EQ(line.substr(line.size() - 13), "  set  1 file");
  std::getline(lines, line);
  EXPECT_EQ(line, "  " + Path("02.mp3"));
  const std::string jsonLines = Run({"undo", "--list", "--json"}).out;
  const auto json = nlohmann::json::parse(jsonLines.substr(0, jsonLines.find('\n')));
  EXPECT_EQ(json.at("command"), "set");
  EXPECT_EQ(json.at("files"), nlohmann::json::array({Path("02.mp3")}));
  // The time itself changes from run to run, so just its length is compared: date, T, time and
  // zone offset make 24 characters.
  EXPECT_EQ(json.at("time").get<std::string>().size(), std::string("2026-12-24T21:05:03+0900").size());

  const std::string a = Disk("01.mp3"), b = Disk("02.mp3");
  const CliRun dry = Run({"undo", "--dry-run", "--run", ids[1]});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out.substr(0, dry.out.find('\n')), "would put back " + Path("01.mp3"));
  EXPECT_EQ(Disk("01.mp3"), a);

  // The older run can go back ahead of the newer one; they touch different files, and 02.mp3 must
  // keep its new title.
  EXPECT_EQ(Run({"undo", "--run", ids[1]}).status, 0);
  EXPECT_EQ(Disk("01.mp3"), before.at("01.mp3"));
  EXPECT_EQ(Disk("02.mp3"), b);
  const CliRun gone = Run({"undo", "--run", ids[1]});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "quillmar-cli undo: no run " + ids[1] +
                          " is left to undo (undo --list shows the runs); nothing was changed.\n");
  // The run on 02.mp3 is still there to undo, so this status comes from the arguments: --json is
  // refused without --list.
  EXPECT_EQ(Run({"undo", "--json"}).status, 64);
}

TEST_F(CliUndo, AnOldNameTakenMeanwhileIsNeverReplaced) {
  Tracks(1);
  ASSERT_EQ(Run({"rename", "--option", "5", "--name", "new.mp3", "01.mp3"}).status, 0);
  // Puts a different file where the undo would have to move new.mp3 back to; a plain rename would
  // replace it.
  WriteFile(work() / "01.mp3", "someone else");
  const std::string moved = Disk("new.mp3");
  // The dry run must foresee the refusal, with the same status 1 and would be in place of is in
  // the message.
  const CliRun dry = Run({"undo", "--dry-run"});
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(dry.err, "quillmar-cli: " + Path("new.mp3") + ": its old name " + Path("01.mp3") +
                         " is taken by another file now; it would be left as it is.\n");
  const CliRun r = Run({"undo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillmar-cli: " + Path("new.mp3") + ": its old name " + Path("01.mp3") +
                       " is taken by another file now; it is left as it is.\n");
  EXPECT_EQ(Disk("01.mp3"), "someone else");
  EXPECT_EQ(Disk("new.mp3"), moved);
  // The step stays: once the name is free it goes back.
  std::filesystem::remove(work() / "01.mp3");
  // Unlike a file with changed content, a taken name is a hindrance that can pass, so the refused
  // step was kept and this second undo finds it.
  EXPECT_EQ(Run({"undo"}).status, 0);
  EXPECT_TRUE(Exists("01.mp3"));
  EXPECT_FALSE(Exists("new.mp3"));
}

TEST_F(CliUndo, WindowStepsAreNotTheCommandLines) {
  ModelFixture f;
  // The window's history in the same state folder.
  ::setenv("XDG_STATE_HOME", stateHome().c_str(), 1);
  // Startup comes after the state folder is set, so that the window works with the same history
  // that the command line lists.
  f.Model().Startup({});
  f.Model().List1.AddItem(f.AddFile("w.mp3", Mp3(kBody, Block("Old"))));
  f.Model().List1.SetListIndex(0);
  f.Model().Text2.SetText(U"New");
  // Enter in the text box writes the new title to w.mp3 and records a window step.
  f.Model().KeyDown("Text2", app::keys::Enter, 0);
  EXPECT_EQ(Runs(), std::vector<std::string>{});
  EXPECT_EQ(Run({"undo"}).status, 1);
  // Still not the old bytes: the command line's undo left the window's change in place.
  EXPECT_NE(ReadFile(f.work() / "w.mp3"), Mp3(kBody, Block("Old")));
}

/// " (Dec 24)" for today: the day an earlier session's step shows.
std::u32string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // A fixed English table, where strftime would follow the locale. tm_mon counts from 0 and so
  // serves as the index; the day gets no leading zero, as in " (Dec 4)".
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return platform::FromUtf8(std::string(" (") + months[local.tm_mon] + " " + std::to_string(local.tm_mday) + ")");
}

TEST_F(CliUndo, TheRestartedWindowSkipsACommandLineRunAndLeavesItsFile) {
  const auto before = Tracks(1);
  ModelFixture f;
  ::setenv("XDG_STATE_HOME", stateHome().c_str(), 1);
  f.Model().Startup({});
  const std::string windowOld = Mp3(kBody, Block("Old"));
  f.Model().List1.AddItem(f.AddFile("w.mp3", windowOld));
  f.Model().List1.SetListIndex(0);
  f.Model().Text2.SetText(U"New");
  f.Model().KeyDown("Text2", app::keys::Enter, 0);
  ASSERT_NE(ReadFile(f.work() / "w.mp3"), windowOld);
  // The command line's run is the latest step of the shared history.
  ASSERT_EQ(RunProgram({"set", "--title", "Line", "--", "01.mp3"}, work()), 0);
  const std::string set = Disk("01.mp3");
  ASSERT_NE(set, before.at("01.mp3"));

  // Stands for closing and reopening the window: the new model knows the earlier steps only from
  // the history on disk, where the command line's step now lies on top of its own.
  f.Recreate();
  f.Model().Startup({});
  // Taken after Recreate so that it belongs to the new model; as a reference it also shows the
  // caption and state as they change with UndoEnter below.
  const app::MenuItem& item = f.Model().UndoEnterItem;
  EXPECT_EQ(item.Caption(), U"Undo Enter: w.mp3" + Today());
  EXPECT_TRUE(item.Enabled());
  f.Model().UndoEnter();
  EXPECT_EQ(ReadFile(f.work() / "w.mp3"), windowOld);
  EXPECT_EQ(Disk("01.mp3"), set);
  EXPECT_EQ(item.Caption(), U"Undo Enter");
  EXPECT_FALSE(item.Enabled());
  // Nothing of the window's is left: the command line's step stays untouched.
  f.Model().UndoEnter();
  EXPECT_EQ(Disk("01.mp3"), set);
  EXPECT_EQ(item.Caption(), U"Undo Enter");
  EXPECT_FALSE(item.Enabled());
  EXPECT_TRUE(f.prompts().Finished());

  // The window's two UndoEnter calls did not use up the command line's run, which its own undo
  // then takes back.
  EXPECT_EQ(Runs().size(), 1u);
  EXPECT_EQ(RunProgram({"undo"}, work()), 0);
  ExpectAsBefore(before);
}

// --- conversions and RIFF rewrites: the file rebuilt, put back whole ---

TEST_F(CliUndo, ConversionsEitherWayAndASetThatRebuildsARiffMp3AreTakenBackByteForByte) {
  // Three runs follow, with a snapshot between them: before, riffs and set. The undos check them
  // in the opposite order.
  const auto before = Tracks(3);
  ASSERT_EQ(Run(With({"convert", "--to-riff"}, Names(before))).status, 0);
  std::map<std::string, std::string> riffs, set;
  for (const auto& [name, bytes] : before) {
    riffs[name] = Disk(name);
    ASSERT_EQ(riffs[name].substr(0, 4), "RIFF") << name;
  }
  // A new title goes into the INFO chunks: each file is rebuilt.
  const CliRun titled = Run(With({"set", "--title", "夜の歌"}, Names(before)));
  ASSERT_EQ(titled.status, 0) << titled.err;
  for (const auto& [name, bytes] : before) {
    set[name] = Disk(name);
    ASSERT_NE(set[name].find(Cp932("夜の歌")), std::string::npos) << name;
    // A different size proves that the file was rebuilt and not just patched in place, which is
    // the case this test is for.
    ASSERT_NE(set[name].size(), riffs[name].size()) << name;
  }
  ASSERT_EQ(Run(With({"convert", "--to-id3"}, Names(before))).status, 0);
  for (const auto& [name, bytes] : before) ASSERT_NE(Disk(name).substr(0, 4), "RIFF") << name;
  ASSERT_EQ(Runs().size(), 3u);

  const CliRun dry = Run({"undo", "--dry-run"});
  EXPECT_EQ(dry.status, 0);
  // The last file of the run is named first, since steps are taken back in reverse order.
  EXPECT_EQ(dry.out.substr(0, dry.out.find('\n')), "would put back " + Path("03.mp3"));
  const CliRun toId3 = Run({"undo"});
  EXPECT_EQ(toId3.status, 0) << toId3.err;
  EXPECT_EQ(toId3.err, "");
  EXPECT_EQ(toId3.out.substr(0, toId3.out.find(" of run ")), "put back 3 of 3 files");
  ExpectAsBefore(set);
  EXPECT_EQ(Run({"undo"}).status, 0);
  ExpectAsBefore(riffs);
  EXPECT_EQ(Run({"undo"}).status, 0);
  ExpectAsBefore(before);
  EXPECT_EQ(Runs(), std::vector<std::string>{});
}

TEST_F(CliUndo, AConvertedFileChangedSinceIsLeftWithOneLineAndTheOthersStillGoBack) {
  const auto before = Tracks(3);
  ASSERT_EQ(Run(With({"convert"}, Names(before))).status, 0);
  std::string changed = Disk("02.mp3");
  // Counted from the end, so the place holds whatever length the conversion gave the file.
  changed[changed.size() - 5] = 'x';  // another program wrote into its tag
  WriteFile(work() / "02.mp3", changed);
  const CliRun r = Run({"undo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillmar-cli: " + Path("02.mp3") + ": it was changed after the run; it is left as it is.\n");
  EXPECT_EQ(Disk("01.mp3"), before.at("01.mp3"));
  EXPECT_EQ(Disk("02.mp3"), changed);
  EXPECT_EQ(Disk("03.mp3"), before.at("03.mp3"));
  EXPECT_NE(r.out.find("put back 2 of 3 files of run "), std::string::npos) << r.out;
  EXPECT_EQ(Runs(), std::vector<std::string>{});
}

/// `history` without its done records: what a kill right after each change leaves.
std::string WithoutDoneRecords(const std::string& history) {
  const std::string header = "quillmar undo 1\n";
  std::string out = history.substr(0, header.size());
  // Starts behind the 16 bytes of the header. A rest shorter than 12 bytes cannot be a record and
  // is dropped.
  for (std::size_t at = header.size(); at + 12 <= history.size();) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
      length |= static_cast<std::uint32_t>(static_cast<unsigned char>(history[at + 4 + i])) << (8 * i);
    const std::size_t whole = 12 + length;
    // Kept records are copied unchanged and in their old order, so the result differs from the
    // input just by what was taken out.
    if (history[at + 2] != 3) out += history.substr(at, whole);
    at += whole;
  }
  return out;
}

TEST_F(CliUndo, ConversionsKilledBeforeTheirDoneRecordsAreFoundByTheirBytes) {
  const auto before = Tracks(2);
  ASSERT_EQ(Run(With({"convert"}, Names(before))).status, 0);
  std::map<std::string, std::string> riffs;
  for (const auto& [name, bytes] : before) riffs[name] = Disk(name);
  ASSERT_EQ(Run(With({"convert", "--to-id3"}, Names(before))).status, 0);
  const auto history = stateHome() / "quillmar" / "undo-history";
  const std::string whole = ReadFile(history);
  WriteFile(history, WithoutDoneRecords(whole));
  // Makes sure that some done records were really removed; otherwise this would repeat the
  // ordinary undo.
  ASSERT_LT(ReadFile(history).size(), whole.size());
  // The first undo takes back the return to ID3 and must give the RIFF files, the second gives the
  // tracks as they began. as_const is there because the braced list needs both pointers to have
  // one type, and before is const.
  for (const auto* expected : {&std::as_const(riffs), &before}) {
    const CliRun r = Run({"undo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find(" of run ")), "put back 2 of 2 files");
    ExpectAsBefore(*expected);
  }
  EXPECT_EQ(Runs(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quillmar::testing
