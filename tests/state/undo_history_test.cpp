// The undo history on disk: what a step records comes back after the file
// is read anew, damage costs only the steps it touches and is reported once,
// the bounds drop the oldest, and a step that never happened is told apart.
#include "state/undo_history.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "id3v2/put_back.h"
#include "support/files_fixture.h"

namespace quillmar::testing {
namespace {

using state::UndoHistory;
using state::UndoStep;

// A block is 128 bytes, "TAG" and 125 fillers, the size of an ID3v1 tag. Two blocks with different
// fillers share just the first three bytes.
std::string Block(char c) { return "TAG" + std::string(125, c); }

// Gives a step ready for Begin. Its id and time stay unset, because the history fills them in, so
// a test may use s.id only after Begin. No file has to exist at the path: the history only records
// the path and this made-up identity. The block after is the block before with 125 bytes changed.
UndoStep Step(const std::filesystem::path& file, char c) {
  UndoStep s;
  s.origin = state::StepOrigin::Cli;
  s.run = 7;
  s.command = "set";
  s.before = file;
  s.blockBefore = Block('a');
  s.blockAfter = Block(c);
  s.identityBefore = {1, 2, 3, 4};
  return s;
}

// Makes the step what Done expects: the file kept its place, and its identity differs from the
// begun one in the last number alone. A 5 read back there therefore came from a done record, and a
// 4 from the beginning.
void Finish(UndoStep& s) {
  s.after = s.before;
  s.identity = {1, 2, 3, 5};
  s.done = true;
}

TEST(UndoHistoryFile, StepsComeBackWholeAfterTheFileIsReadAnewAndGoneOnesStayGone) {
  TempDir state;
  UndoStep kept = Step("/music/01 夜明け.mp3", 'b');
  // A ten-byte ID3v2 header whose size field says 5, followed by those five bytes. The length is
  // spelled out because the literal would otherwise end at its first zero.
  kept.id3v2Before = std::string("ID3\x03\0\0\0\0\0\x05", 10) + "abcde";
  kept.targets = {"/music/renamed.mp3"};
  kept.listIndex = 4;
  kept.number = "05";
  UndoStep undone = Step("/music/02.mp3", 'c');
  {
    UndoHistory h(state.path());
    ASSERT_FALSE(h.Begin(kept));
    // A target learned after Begin goes to the history by id, not through the step, so the test
    // adds it to its own copy as well. The comparison of targets further down expects both, in the
    // order they were given.
    ASSERT_FALSE(h.Target(kept.id, "/music/moved/renamed.mp3"));
    kept.targets.push_back("/music/moved/renamed.mp3");
    Finish(kept);
    kept.after = "/music/renamed.mp3";
    kept.id3v2After = "ID3 new";
    h.Done(kept);
    ASSERT_FALSE(h.Begin(undone));
    h.Gone(undone.id);
    EXPECT_TRUE(h.Unsynced());
    ASSERT_FALSE(h.Sync());
    EXPECT_FALSE(h.Unsynced());
  }
  UndoHistory again(state.path());
  const auto c = again.Load();
  EXPECT_EQ(c.damage, "");
  ASSERT_EQ(c.steps.size(), 1u);
  const UndoStep& s = c.steps[0];
  EXPECT_EQ(s.id, kept.id);
  EXPECT_NE(s.id, 0u);
  // Step leaves the time unset, so a value this large shows that the history stamped the step
  // itself.
  EXPECT_GT(s.time, 1700000000);
  EXPECT_EQ(s.run, 7u);
  EXPECT_EQ(s.origin, state::StepOrigin::Cli);
  EXPECT_EQ(s.command, "set");
  EXPECT_EQ(s.before, "/music/01 夜明け.mp3");
  EXPECT_EQ(s.after, "/music/renamed.mp3");
  EXPECT_EQ(s.targets, kept.targets);
  EXPECT_EQ(s.identityBefore, (platform::FileIdentity{1, 2, 3, 4}));
  EXPECT_EQ(s.identity, (platform::FileIdentity{1, 2, 3, 5}));
  EXPECT_EQ(s.blockBefore, Block('a'));
  EXPECT_EQ(s.blockAfter, Block('b'));
  EXPECT_EQ(s.id3v2Before, kept.id3v2Before);
  EXPECT_EQ(s.id3v2After, "ID3 new");
  EXPECT_EQ(s.listIndex, 4);
  EXPECT_EQ(s.number, "05");
  EXPECT_TRUE(s.done);
  EXPECT_FALSE(again.StillThere(undone.id));
  EXPECT_TRUE(again.StillThere(kept.id));
  // The header is exactly 16 bytes, newline included. The tests below rely on that when they look
  // for the first record at offset 16.
  EXPECT_EQ(ReadFile(state.path() / "undo-history").substr(0, 16), "quillmar undo 1\n");
}

TEST(UndoHistoryFile, ADetachedSyncLeavesTheRecordsInTheFileAndItsOwnProcessSyncsThem) {
  TempDir state;
  UndoStep s = Step("/music/01.mp3", 'b');
  UndoHistory h(state.path());
  ASSERT_FALSE(h.Begin(s));
  Finish(s);
  h.Done(s);
  ASSERT_TRUE(h.Unsynced());
  // The second argument lists open descriptors to hand over for closing. Here there are none, so
  // the unsynced records alone are the reason to start a process.
  std::vector<int> none;
  ASSERT_FALSE(h.SyncDetached("not synced\n", none));
  EXPECT_FALSE(h.Unsynced());
  // The done record held back was written before the process was started.
  UndoHistory reader(state.path());
  const auto c = reader.Load();
  ASSERT_EQ(c.steps.size(), 1u);
  EXPECT_TRUE(c.steps[0].done);
  EXPECT_EQ(c.steps[0].identity, (platform::FileIdentity{1, 2, 3, 5}));
  // Here it is this process's child: it synced and ended well.
  int status = 0;
  // The processes are waited for with -1, meaning any child, so each one has to be collected
  // before the next check. One left over would be taken for the child of a later call.
  ASSERT_GT(::waitpid(-1, &status, 0), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Nothing left to sync: no second process.
  EXPECT_FALSE(h.SyncDetached("not synced\n", none));
  // With WNOHANG, -1 means there is no child at all. A child still running would give 0, so this
  // also tells "none started" from "not ended yet".
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);

  // A replaced file (its name gone) goes to that process to be closed, with
  // or without records to sync; this one holds it no more.
  for (const bool records : {true, false}) {
    const auto replaced = state.path() / "replaced.mp3";
    WriteFile(replaced, std::string(4096, 'a'));
    const int fd = ::open(replaced.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::unlink(replaced.c_str());
    // Without a new step the history has nothing unsynced, and the descriptor alone must be enough
    // to start the process.
    if (records) {
      UndoStep more = Step("/music/02.mp3", 'c');
      ASSERT_FALSE(h.Begin(more));
    }
    std::vector<int> files = {fd};
    ASSERT_FALSE(h.SyncDetached("not synced\n", files));
    EXPECT_TRUE(files.empty());
    // The descriptor must be closed in this process too, or the unlinked file would keep its disk
    // space for as long as this process runs. The check follows the call directly, since a later
    // open could be given the same number.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_FALSE(h.Unsynced());
    ASSERT_GT(::waitpid(-1, &status, 0), 0) << records;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // A history past its bounds is rewritten by that process too, after the
  // sync, with or without records to sync.
  for (const bool records : {true, false}) {
    TempDir small;
    // Two steps at most, with the usual byte bound. Four are begun below, so a rewrite has to drop
    // ids[0] and ids[1] and keep ids[2] and ids[3].
    UndoHistory bounded(small.path(), {2, UndoHistory::kMaxBytes});
    std::vector<std::uint64_t> ids;
    for (const char c : {'b', 'c', 'd', 'e'}) {
      UndoStep more = Step("/music/" + std::string(1, c) + ".mp3", c);
      ASSERT_FALSE(bounded.Begin(more));
      ids.push_back(more.id);
    }
    // Syncing first leaves no record to sync, so the rewrite is the only work that can start a
    // process.
    if (!records) {
      ASSERT_FALSE(bounded.Sync());
    }
    const auto before = std::filesystem::file_size(small.path() / "undo-history");
    std::vector<int> none2;
    // The last argument is the file size from which a rewrite is worth doing. One byte is always
    // passed here, while the 1 << 30 used further down is never reached and so must start nothing.
    ASSERT_FALSE(bounded.SyncDetached("not synced\n", none2, 1));
    ASSERT_GT(::waitpid(-1, &status, 0), 0) << records;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(std::filesystem::file_size(small.path() / "undo-history"), before);
    // Read with the default bounds, which two or four steps do not reach. That only two come back
    // therefore shows what the process wrote, not what this load dropped. The wait above has to
    // come first, since the rewrite is made in the other process.
    UndoHistory reader2(small.path());
    const auto trimmed = reader2.Load();
    ASSERT_EQ(trimmed.steps.size(), 2u) << records;
    EXPECT_EQ(trimmed.steps[0].id, ids[2]);
    EXPECT_EQ(trimmed.steps[1].id, ids[3]);
    // Below the size given, no process at all.
    ASSERT_FALSE(bounded.SyncDetached("not synced\n", none2, 1u << 30));
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  }
}

TEST(UndoHistoryFile, DetachedSyncsStartedWhileTheOnesBeforeStillRunEachEndWellWithTheirFileWhole) {
  // One after the other without waiting, each on a new history (its folder
  // synced too) and with a replaced file to close: a process started while
  // the one before is still running must not share that one's room.
  std::vector<TempDir> states(40);
  std::vector<std::uint64_t> ids;
  for (auto& state : states) {
    UndoHistory h(state.path());
    UndoStep s = Step("/music/01.mp3", 'b');
    ASSERT_FALSE(h.Begin(s));
    ids.push_back(s.id);
    Finish(s);
    h.Done(s);
    const auto replaced = state.path() / "replaced.mp3";
    WriteFile(replaced, std::string(4096, 'a'));
    std::vector<int> files = {::open(replaced.c_str(), O_RDONLY | O_CLOEXEC)};
    ASSERT_GE(files[0], 0);
    ::unlink(replaced.c_str());
    ASSERT_FALSE(h.SyncDetached("not synced\n", files));
    EXPECT_TRUE(files.empty());
  }
  // The children may end in any order, so the index only counts them: forty waits, one for each
  // SyncDetached call. The wait after the loop then finds no child, so no call started two.
  for (std::size_t i = 0; i < states.size(); ++i) {
    int status = 0;
    ASSERT_GT(::waitpid(-1, &status, 0), 0) << i;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  for (std::size_t i = 0; i < states.size(); ++i) {
    UndoHistory reader(states[i].path());
    const auto c = reader.Load();
    ASSERT_EQ(c.steps.size(), 1u) << i;
    EXPECT_EQ(c.steps[0].id, ids[i]);
    EXPECT_TRUE(c.steps[0].done);
    EXPECT_TRUE(c.damage.empty()) << i;
  }
}

TEST(UndoHistoryFile, AppendsAfterTheFileLostItsNameGoIntoTheOneThatHasItWithWhatWasHeldBack) {
  // Another process found damage and rewrote the file; the user removed it.
  for (const bool rewritten : {true, false}) {
    SCOPED_TRACE(rewritten ? "rewritten" : "removed");
    TempDir state;
    UndoHistory window(state.path());
    UndoStep first = Step("/m/a.mp3", 'b');
    ASSERT_FALSE(window.Begin(first));
    Finish(first);
    window.Done(first);  // held back for the next write
    if (rewritten) {
      // Bytes that are no record make the next load report damage and rewrite the file. The window
      // still has the old one open, which no longer has a name, so what it appends there would be
      // lost to later readers.
      std::ofstream(state.path() / "undo-history", std::ios::app | std::ios::binary) << "not a record";
      UndoHistory cli(state.path());
      ASSERT_NE(cli.Load().damage, "");
    } else {
      std::filesystem::remove(state.path() / "undo-history");
    }
    UndoStep second = Step("/m/b.mp3", 'c');
    // This write has to notice that the name now leads to another file, or to none, and go there.
    // It also carries the first step's held-back done record. After a rewrite that record finds
    // its beginning and marks the step done; after a removal it has no beginning to belong to.
    ASSERT_FALSE(window.Begin(second));
    ASSERT_FALSE(window.Sync());
    UndoHistory reader(state.path());
    const auto c = reader.Load();
    EXPECT_EQ(c.damage, "");
    // A removed file took the first step with it; its done record alone is no step.
    ASSERT_EQ(c.steps.size(), rewritten ? 2u : 1u);
    if (rewritten) {
      EXPECT_EQ(c.steps[0].id, first.id);
      EXPECT_TRUE(c.steps[0].done);
    }
    EXPECT_EQ(c.steps.back().id, second.id);
    EXPECT_FALSE(c.steps.back().done);
  }
}

// Gives the bytes as they are, zeros and line ends included. A file that cannot be opened gives an
// empty string, so a caller comparing contents sees a difference and not an error.
std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UndoHistoryFile, AppendsTakeNoLockAndLoseNoRecordToRewritesMadeMeanwhile) {
  // Four processes record steps while a fifth rewrites the file again and
  // again (damage it adds makes each read rewrite it). Each writer is cut off
  // after a few steps, as a kill would: its records must be in the file
  // already, with nothing left for a later write to mend.
  TempDir state, ids;
  // Each writer makes 60 * 4 = 240 steps. In each life the first three are done and the fourth
  // only begun, since its done record is still held back when the life ends. Over four writers
  // that makes 720 done steps and 240 begun ones, besides the first step made above.
  constexpr int kWriters = 4, kLives = 60, kSteps = 4;
  const auto stop = ids.path() / "stop";
  // The file is there before any damage is added to it.
  UndoStep first = Step("/m/first.mp3", 'b');
  ASSERT_FALSE(UndoHistory(state.path()).Begin(first));
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit on each path. Returning would run the parent's remaining test
    // code a second time and delete the shared folders while the others still use them.
    if (pid == 0) {
      std::string made, last;
      for (int life = 0; life < kLives; ++life) {
        // Never destroyed: nothing it holds back or would check later is written.
        auto* h = new UndoHistory(state.path());
        for (int i = 0; i < kSteps; ++i) {
          UndoStep s = Step("/m/" + std::to_string(w) + "-" + std::to_string(life * kSteps + i) + ".mp3", 'b');
          if (h->Begin(s)) ::_exit(2);
          Finish(s);
          h->Done(s);
          (i + 1 < kSteps ? made : last) += std::to_string(s.id) + "\n";
          // Spread over the rewrites, not all in the moment after one lets the lock go.
          ::usleep(static_cast<useconds_t>((s.id % 8) * 200));
        }
      }
      // The ids go into files because the parent shares no memory with the child. Each stream is a
      // temporary, closed and flushed when its statement ends; _exit would not flush it.
      std::ofstream(ids.path() / ("done" + std::to_string(w))) << made;
      std::ofstream(ids.path() / ("begun" + std::to_string(w))) << last;
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  const pid_t rewriter = ::fork();
  ASSERT_GE(rewriter, 0);
  // Each pass adds damage and then loads, so the loop ends with a load and leaves no damage of its
  // own behind. Exit code 3 means no load ever reported damage, in which case the writers met no
  // rewrite and the test would have shown nothing.
  if (rewriter == 0) {
    int rewrites = 0;
    while (!std::filesystem::exists(stop)) {
      std::ofstream(state.path() / "undo-history", std::ios::app | std::ios::binary) << "not a record";
      UndoHistory h(state.path());
      if (!h.Load().damage.empty()) ++rewrites;
    }
    ::_exit(rewrites > 0 ? 0 : 3);
  }
  // The writers are waited for first and the stop file is made afterwards, so the rewriter keeps
  // working for as long as any writer does. Waiting by pid keeps the two kinds of children apart.
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::ofstream(stop) << "";
  int status = 0;
  ASSERT_EQ(::waitpid(rewriter, &status, 0), rewriter);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  UndoHistory reader(state.path());
  const auto c = reader.Load();
  // A record written twice would be damage too.
  EXPECT_EQ(c.damage, "");
  std::map<std::uint64_t, bool> seen;  // id -> done
  for (const UndoStep& s : c.steps) seen[s.id] = s.done;
  int missing = 0, wrong = 0;
  // Taking a step removes it from the map. An id expected twice is therefore missing the second
  // time, and what remains at the end was read from the file although no writer noted it.
  const auto take = [&](std::uint64_t id, bool done) {
    const auto at = seen.find(id);
    if (at == seen.end()) return void(++missing);
    wrong += at->second != done;
    seen.erase(at);
  };
  take(first.id, false);
  for (int w = 0; w < kWriters; ++w)
    for (const bool done : {true, false}) {
      // The "done" files name steps that must come back done, and the "begun" files steps that
      // must not. Reading a number fails at the end of the file, which ends the inner loop.
      std::ifstream in(ids.path() / ((done ? "done" : "begun") + std::to_string(w)));
      for (std::uint64_t id = 0; in >> id;) take(id, done);
    }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(seen.empty()) << seen.size() << " steps nobody recorded";
}

TEST(UndoHistoryFile, AppendsToAFileReplacedByAProgramThatDoesNotCountItsRewritesAreWrittenAgainOnce) {
  // As an earlier version rewrites: it reads the file, and renames a new one
  // over it later; an append in between went into the old one.
  TempDir state;
  UndoHistory window(state.path());
  UndoStep a = Step("/m/a.mp3", 'b'), b = Step("/m/b.mp3", 'c'), c = Step("/m/c.mp3", 'd');
  ASSERT_FALSE(window.Begin(a));
  Finish(a);
  window.Done(a);
  ASSERT_FALSE(window.Begin(b));
  Finish(b);
  window.Done(b);
  const auto file = state.path() / "undo-history";
  // At this point the file holds a's beginning, a's done record and b's beginning. The done record
  // of b is still held back, because Done waits for the next write.
  const std::string read = FileBytes(file);
  ASSERT_FALSE(window.Begin(c));
  // Begin(c) wrote b's done record and then c's beginning. These are the bytes the old copy,
  // renamed into place next, does not have.
  const std::string appended = FileBytes(file).substr(read.size());
  WriteFile(state.path() / "undo-history.new", read);
  std::filesystem::rename(state.path() / "undo-history.new", file);
  // Sync has to find out that the name leads to another file and write the lost records there.
  // Adding a's records or b's beginning again would be wrong as well, since a record written twice
  // counts as damage.
  ASSERT_FALSE(window.Sync());

  UndoHistory reader(state.path());
  const auto loaded = reader.Load();
  EXPECT_EQ(loaded.damage, "");
  ASSERT_EQ(loaded.steps.size(), 3u);
  EXPECT_EQ(loaded.steps[0].id, a.id);
  EXPECT_EQ(loaded.steps[1].id, b.id);
  EXPECT_TRUE(loaded.steps[1].done);
  EXPECT_EQ(loaded.steps[2].id, c.id);
  // Only what the new file lacked was written: b's done record and c's beginning.
  EXPECT_EQ(FileBytes(file), read + appended);
}

TEST(UndoHistoryFile, ARecordStillBeingWrittenWhenTheFileIsReadIsReadWholeAndIsNoDamage) {
  TempDir elsewhere, state;
  UndoStep s = Step("/m/a.mp3", 'b');
  {
    UndoHistory h(elsewhere.path());
    ASSERT_FALSE(h.Begin(s));
  }
  const std::string whole = FileBytes(elsewhere.path() / "undo-history");
  // The record holds the 128-byte block before besides its other fields, so leaving off the last
  // 100 bytes cuts inside its payload. The header and the record's own head are whole, so a reader
  // can tell how much is still to come.
  const std::size_t half = whole.size() - 100;
  WriteFile(state.path() / "undo-history", whole.substr(0, half));
  // The rest arrives a few milliseconds later, so the load normally meets the short file and has
  // to wait for it. Should the thread be quicker, the load finds a whole file and the same checks
  // hold.
  std::thread rest([&] {
    ::usleep(5000);
    std::ofstream(state.path() / "undo-history", std::ios::app | std::ios::binary) << whole.substr(half);
  });
  UndoHistory reader(state.path());
  const auto c = reader.Load();
  // Joined before the first ASSERT, because an ASSERT that fails returns from the test, and
  // destroying a thread that is still joinable ends the whole program.
  rest.join();
  EXPECT_EQ(c.damage, "");
  ASSERT_EQ(c.steps.size(), 1u);
  EXPECT_EQ(c.steps[0].id, s.id);
  EXPECT_EQ(FileBytes(state.path() / "undo-history"), whole);
  EXPECT_FALSE(std::filesystem::exists(state.path() / "undo-history.damaged"));
}

TEST(UndoHistoryFile, AGoneRecordFromAnotherWriterIsSeenByTheNextCheck) {
  TempDir state;
  // Two histories over one file stand for two programs. Neither sees the other's memory, so
  // anything they learn from each other has to pass through the file.
  UndoHistory window(state.path()), cli(state.path());
  UndoStep s = Step("/m/a.mp3", 'b');
  ASSERT_FALSE(window.Begin(s));
  EXPECT_TRUE(window.StillThere(s.id));
  {
    // Written when the lock it was recorded under is let go.
    const UndoHistory::Lock undoing(cli);
    cli.Gone(s.id);
  }
  const UndoHistory::Lock lock(window);
  EXPECT_TRUE(lock.held());
  // The window answered true for this id earlier, so it may not rest on what it read then. Asking
  // while it holds the lock makes the answer last, as the other side records an undo under the
  // same lock.
  EXPECT_FALSE(window.StillThere(s.id));
}

/// Where each record of the file begins, after the header.
std::vector<std::size_t> RecordStarts(const std::string& bytes) {
  std::vector<std::size_t> starts;
  // A record has a 12-byte head: "QU", the kind, a zero, four bytes of length and four of
  // checksum, then the payload. A payload of 20 bytes at offset 16 puts the next record at 16 + 12
  // + 20 = 48. The marks and checksums are not looked at, so the bytes passed in must be
  // undamaged.
  for (std::size_t at = 16; at + 12 <= bytes.size();) {
    starts.push_back(at);
    // The length is little-endian, and three of its four bytes are read, enough for payloads below
    // 16 MiB.
    const std::uint32_t n = static_cast<unsigned char>(bytes[at + 4]) | static_cast<unsigned char>(bytes[at + 5]) << 8 |
                            static_cast<unsigned char>(bytes[at + 6]) << 16;
    at += 12 + n;
  }
  return starts;
}

// One way of harming the file and what must survive it. The function is a plain pointer, so the
// lambdas given for it cannot capture anything and get the record offsets as an argument.
struct Damage {
  const char* name;
  // What is done to the bytes of a file of three begun steps.
  std::string (*harm)(std::string bytes, const std::vector<std::size_t>& starts);
  std::vector<int> left;  // which of the three steps stay usable
};

TEST(UndoHistoryFile, DamageCostsOnlyTheStepsItTouchesAndIsReportedOnce) {
  const Damage cases[] = {
      {"a flipped byte in the second step",
       [](std::string b, const std::vector<std::size_t>& s) {
         // The byte lies 28 bytes into the payload, behind the 12-byte head. The length stays
         // right and leads on to the third record; only the checksum fails.
         b[s[1] + 40] ^= 0x55;
         return b;
       },
       {0, 2}},
      {"the last step cut short (a power cut during its write)",
       [](std::string b, const std::vector<std::size_t>& s) { return b.substr(0, s[2] + 30); },
       {0, 1}},
      {"zeros over the first step",
       [](std::string b, const std::vector<std::size_t>& s) {
         // The first record's head goes as well, so there is no length to step over it with. The
         // reader has to find the second record by itself.
         std::fill(b.begin() + static_cast<long>(s[0]), b.begin() + static_cast<long>(s[1]), '\0');
         return b;
       },
       {1, 2}},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    TempDir state;
    std::vector<UndoStep> steps = {Step("/m/0.mp3", 'x'), Step("/m/1.mp3", 'y'), Step("/m/2.mp3", 'z')};
    {
      UndoHistory h(state.path());
      for (auto& s : steps) ASSERT_FALSE(h.Begin(s));
    }
    const auto file = state.path() / "undo-history";
    const std::string whole = ReadFile(file);
    // The offsets are taken from the whole file before it is harmed, because RecordStarts cannot
    // walk through damaged bytes.
    WriteFile(file, d.harm(whole, RecordStarts(whole)));
    {
      UndoHistory h(state.path());
      const auto c = h.Load();
      EXPECT_NE(c.damage.find("was damaged"), std::string::npos) << c.damage;
      EXPECT_NE(c.damage.find("undo-history.damaged"), std::string::npos) << c.damage;
      ASSERT_EQ(c.steps.size(), d.left.size());
      // The numbers in left point into the steps as they were begun. With {0, 2} the second step
      // loaded must be steps[2], so the order is checked as well as the choice.
      for (std::size_t i = 0; i < d.left.size(); ++i) EXPECT_EQ(c.steps[i].before, steps[d.left[i]].before);
      // Appending goes on after the damage.
      UndoStep more = Step("/m/3.mp3", 'w');
      ASSERT_FALSE(h.Begin(more));
    }
    EXPECT_TRUE(std::filesystem::exists(state.path() / "undo-history.damaged"));
    UndoHistory h(state.path());
    const auto c = h.Load();
    EXPECT_EQ(c.damage, "");
    // One more than survived, for the step begun after the damage. The first load already put the
    // harmed file aside and rewrote the good records, so this one has no damage to report.
    EXPECT_EQ(c.steps.size(), d.left.size() + 1);
  }
}

/// CRC-32 as zlib computes it, one bit at a time: the format's own checksum.
std::uint32_t Crc32(std::string_view bytes) {
  // The register starts with all bits set and is inverted at the end, so callers get the finished
  // checksum. It is worked out here on its own, so records built below do not depend on the
  // history's code being right.
  std::uint32_t c = 0xffffffffu;
  for (const char b : bytes) {
    c ^= static_cast<unsigned char>(b);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// Writes the low n bytes of v, lowest first: Le(300, 4) gives 2C 01 00 00. Higher bytes are
// dropped without notice, and n may be 8 at most, as a shift by 64 is undefined.
std::string Le(std::uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}

/// A record of `kind` around `payload`, as the format describes it.
std::string Record(int kind, const std::string& payload) {
  // The checksum covers these six bytes and the payload, but not the "QU" in front or itself. A
  // wrong kind or length is thus found in the same way as a wrong payload.
  std::string head = std::string(1, static_cast<char>(kind)) + '\0' + Le(payload.size(), 4);
  return "QU" + head + Le(Crc32(head + payload), 4) + payload;
}

// A text is its length in four bytes and then its bytes, with no end mark. "set" takes 4 + 3 = 7
// bytes and an empty text takes 4, which is how the offsets and payload sizes in the tests below
// are added up.
std::string Text(const std::string& t) { return Le(t.size(), 4) + t; }

TEST(UndoHistoryFile, AFileWrittenByTheFormatsDescriptionIsReadAndLaterAdditionsAreSkipped) {
  ASSERT_EQ(Crc32("123456789"), 0xCBF43926u);
  TempDir state;
  std::string begin = Le(42, 8) + Le(7, 8) + Le(1766700000, 8) + Le(2, 1) + Text("set") + Text("/m/a.mp3") + Le(1, 8) +
                      Le(2, 8) + Le(3, 8) + Le(4, 8) + Text(Block('a')) + Text(Block('b')) + Text("") + Le(0, 1) +
                      Le(0, 4) + Text("");
  // The done record repeats the id, which ties it to its beginning, and then gives the path, the
  // new identity and two texts: the block after and the ID3v2 tag after, both empty here.
  std::string done = Le(42, 8) + Text("/m/a.mp3") + Le(1, 8) + Le(2, 8) + Le(3, 8) + Le(5, 8) + Text("") + Text("");
  // What a later version may add: a field past the known ones, a kind of its own.
  WriteFile(state.path() / "undo-history",
            "quillmar undo 1\n" + Record(1, begin + "later field") + Record(9, "a later kind") + Record(3, done));
  // The extra field and the unknown kind both sit in records whose checksums are right. The reader
  // must pass over what it does not know without calling it damage, or a load would drop records
  // that are whole.
  UndoHistory h(state.path());
  const auto c = h.Load();
  EXPECT_EQ(c.damage, "");
  ASSERT_EQ(c.steps.size(), 1u);
  EXPECT_EQ(c.steps[0].id, 42u);
  EXPECT_EQ(c.steps[0].run, 7u);
  EXPECT_EQ(c.steps[0].command, "set");
  EXPECT_EQ(c.steps[0].blockBefore, Block('a'));
  EXPECT_EQ(c.steps[0].blockAfter, Block('b'));  // an empty done block keeps the one the step began with
  EXPECT_TRUE(c.steps[0].done);
  EXPECT_EQ(c.steps[0].identity, (platform::FileIdentity{1, 2, 3, 5}));
}

/// `block` with `with` over its bytes from `at` on.
std::string Over(std::string block, std::size_t at, const std::string& with) {
  // Keeps the block's length as long as the text fits: Over(a, 3, 30 letters) changes bytes 3 to
  // 32. Text running past the end would make the block longer.
  return block.replace(at, with.size(), with);
}

TEST(UndoHistoryFile, ABlockAfterThatKeepsMostOfTheBlockBeforeIsWrittenAsThePlacesItChanges) {
  struct Case {
    const char* name;
    std::string before, after;
    int kind;             // the record's kind byte
    std::size_t written;  // the length of its block-after text
  };
  const std::string a = Block('a');
  // Kind 6 stores each changed place as an offset byte, a count byte and the new bytes. Changes at
  // 10 and 12 cost 2 + 3 = 5 as one place and 6 as two; changes at 10 and 14 cost 2 + 5 = 7 as one
  // and 6 as two. With all 128 bytes changed a place would need 130, more than the block itself,
  // so kind 1 stores the block whole. An empty block before has no bytes to change, so that case
  // is stored whole too.
  const Case cases[] = {
      {"a title", a, Over(a, 3, std::string(30, 'T')), 6, 2 + 30},
      {"the first and the last byte", a, Over(Over(a, 0, "X"), 127, "Y"), 6, 3 + 3},
      {"two places one byte apart go as one", a, Over(Over(a, 10, "X"), 12, "Y"), 6, 2 + 3},
      {"two places three bytes apart go as two", a, Over(Over(a, 10, "X"), 14, "Y"), 6, 3 + 3},
      {"a block kept as it was", a, a, 6, 0},
      {"every byte changed", a, Block('b').replace(0, 3, "tag"), 1, 128},
      {"a file that had no tag", "", Block('b'), 1, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir state;
    UndoStep s = Step("/m/a.mp3", 'x');
    s.blockBefore = c.before;
    s.blockAfter = c.after;
    {
      UndoHistory h(state.path());
      ASSERT_FALSE(h.Begin(s));
      ASSERT_FALSE(h.Sync());
    }
    const std::string bytes = ReadFile(state.path() / "undo-history");
    ASSERT_GT(bytes.size(), 16u + 12u);
    EXPECT_EQ(bytes[16 + 2], static_cast<char>(c.kind));
    // Past id, run, time, origin, the command, the path, the identity and the block before.
    const std::size_t at = 16 + 12 + 8 + 8 + 8 + 1 + (4 + 3) + (4 + 8) + 32 + 4 + c.before.size();
    // With a full block before, the offset is 236; with an empty one it is 108. The four bytes
    // there are the length of the block-after text, which the next check compares with the
    // expected cost.
    ASSERT_GT(bytes.size(), at + 4);
    EXPECT_EQ(bytes.substr(at, 4), Le(c.written, 4));
    // The record ends with the step's number: no empty rebuild after it.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), Le(0, 4));
    UndoHistory h(state.path());
    const auto loaded = h.Load();
    EXPECT_EQ(loaded.damage, "");
    ASSERT_EQ(loaded.steps.size(), 1u);
    EXPECT_EQ(loaded.steps[0].blockBefore, c.before);
    EXPECT_EQ(loaded.steps[0].blockAfter, c.after);
    EXPECT_TRUE(loaded.steps[0].envelope.Empty());
  }
}

TEST(UndoHistoryFile, AnyBlockAfterComesBackAsItWasWhateverPlacesChanged) {
  // Random blocks and random changes to them: a few bytes, runs, bytes a
  // few apart, the whole block.
  std::mt19937 random(20261226);
  std::vector<std::pair<std::string, std::string>> blocks;
  for (int i = 0; i < 2000; ++i) {
    std::string before(128, '\0');
    for (char& c : before) c = static_cast<char>(random() % 4 == 0 ? random() % 256 : ' ');
    std::string after = before;
    const int changes = static_cast<int>(random() % 12);
    // Up to eleven changes, which may overlap. Two in three are one to four bytes long and the
    // others up to 128, cut off at the block's end. A new byte may equal the old one, so a run can
    // also contain unchanged gaps.
    for (int k = 0; k < changes; ++k) {
      const std::size_t at = random() % 128, count = 1 + random() % (random() % 3 == 0 ? 128 : 4);
      for (std::size_t j = at; j < std::min<std::size_t>(128, at + count); ++j)
        after[j] = static_cast<char>(random() % 256);
    }
    blocks.emplace_back(std::move(before), std::move(after));
  }
  TempDir state;
  {
    UndoHistory h(state.path());
    // All 2000 steps go into one history, so its default bounds have to hold them. If they were
    // made smaller, the count after the load would fail before any block is compared.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      UndoStep s = Step("/m/" + std::to_string(i) + ".mp3", 'x');
      s.blockBefore = blocks[i].first;
      s.blockAfter = blocks[i].second;
      ASSERT_FALSE(h.Begin(s));
    }
    ASSERT_FALSE(h.Sync());
  }
  UndoHistory h(state.path());
  const auto loaded = h.Load();
  EXPECT_EQ(loaded.damage, "");
  ASSERT_EQ(loaded.steps.size(), blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loaded.steps[i].blockBefore, blocks[i].first);
    EXPECT_EQ(loaded.steps[i].blockAfter, blocks[i].second);
  }
}

TEST(UndoHistoryFile, ADoneRecordLeavesOutWhatItsBeginningAlreadySaid) {
  struct Case {
    const char* name;
    std::string after, id3v2After;
    bool blockAsBefore;
    int kind;
    std::size_t payload;
  };
  // Kind 7 holds the id, the identity and a path text that is empty when the file stayed in place:
  // 8 + 32 + 4 = 44 bytes, or 52 with the eight letters of a new path. Kind 3 spells everything
  // out and ends with one byte and an envelope, which when empty is four empty texts and an
  // eight-byte number, 24 bytes. That gives 92 bytes with the tag and 213 with the whole block.
  const Case cases[] = {
      {"written in place", "/m/a.mp3", "", false, 7, 8 + 32 + 4},
      {"renamed", "/m/b.mp3", "", false, 7, 8 + 32 + 4 + 8},
      {"with an ID3v2 tag written", "/m/a.mp3", "ID3 new", false, 3, 8 + (4 + 8) + 32 + 4 + (4 + 7) + 1 + 24},
      {"a block as it was", "/m/a.mp3", "", true, 3, 8 + (4 + 8) + 32 + (4 + 128) + 4 + 1 + 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir state;
    UndoStep s = Step("/m/a.mp3", 'b');
    if (c.blockAsBefore) s.blockAfter = s.blockBefore;
    {
      UndoHistory h(state.path());
      ASSERT_FALSE(h.Begin(s));
      Finish(s);
      s.after = c.after;
      s.id3v2After = c.id3v2After;
      h.Done(s);
      ASSERT_FALSE(h.Sync());
    }
    const std::string bytes = ReadFile(state.path() / "undo-history");
    const std::vector<std::size_t> starts = RecordStarts(bytes);
    // The beginning and the done record, in that order. The done record is the last one, so its
    // size is simply what is left of the file from starts[1] on.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(bytes[starts[1] + 2], static_cast<char>(c.kind));
    EXPECT_EQ(bytes.size() - starts[1], 12 + c.payload);
    UndoHistory h(state.path());
    const auto loaded = h.Load();
    EXPECT_EQ(loaded.damage, "");
    ASSERT_EQ(loaded.steps.size(), 1u);
    const UndoStep& got = loaded.steps[0];
    EXPECT_TRUE(got.done);
    EXPECT_EQ(got.after, c.after);
    EXPECT_EQ(got.identity, (platform::FileIdentity{1, 2, 3, 5}));
    EXPECT_EQ(got.blockAfter, s.blockAfter);
    EXPECT_EQ(got.id3v2After, c.id3v2After);
  }
}

TEST(UndoHistoryFile, ShorterRecordsWrittenByTheFormatsDescriptionAreReadAndAChangePastTheBlockIsDamage) {
  TempDir state;
  const auto begin = [](std::uint64_t id, const std::string& path, const std::string& changes) {
    return Le(id, 8) + Le(7, 8) + Le(1766700000, 8) + Le(2, 1) + Text("set") + Text(path) + Le(1, 8) + Le(2, 8) +
           Le(3, 8) + Le(4, 8) + Text(Block('a')) + Text(changes) + Text("") + Le(0, 1) + Le(0, 4) + Text("");
  };
  // The first place changes bytes 3 and 4, the second bytes 126 and 127, which just reaches the
  // block's end. In the next text 126 + 3 = 129 passes it, and the one after names a place of no
  // bytes. Neither of these is a valid change, even though their records carry right checksums.
  const std::string twoPlaces = std::string("\x03\x02", 2) + "XY" + std::string("\x7e\x02", 2) + "ZW";
  const std::string pastTheEnd = std::string("\x7e\x03", 2) + "ZWV";
  const std::string emptyPlace = std::string("\x05\x00", 2);
  // The short done record: id, identity and path, followed by a field the reader does not know and
  // must pass over.
  const auto done = [](std::uint64_t id, const std::string& path) {
    return Le(id, 8) + Le(1, 8) + Le(2, 8) + Le(3, 8) + Le(5, 8) + Text(path) + "later field";
  };
  const std::string file = "quillmar undo 1\n" + Record(6, begin(42, "/m/a.mp3", twoPlaces)) +
                           Record(6, begin(43, "/m/b.mp3", pastTheEnd)) + Record(6, begin(44, "/m/c.mp3", emptyPlace)) +
                           Record(1, begin(45, "/m/d.mp3", Block('b'))) + Record(7, done(42, "")) +
                           Record(7, done(45, "/m/e.mp3"));
  // A load of the other origin's steps judges the records as a whole load does.
  WriteFile(state.path() / "undo-history", file);
  {
    UndoHistory judge(state.path());
    // The records are all from the command line, so the window's load returns no step. It must
    // report the damage all the same, because this load also rewrites the file.
    const auto c = judge.Load(state::StepOrigin::Window);
    EXPECT_NE(c.damage.find("was damaged"), std::string::npos) << c.damage;
    EXPECT_TRUE(c.steps.empty());
  }
  // The load above has already rewritten the file without the damaged records, so the same bytes
  // are put back for the whole load to judge.
  WriteFile(state.path() / "undo-history", file);
  UndoHistory h(state.path());
  const auto c = h.Load();
  EXPECT_NE(c.damage.find("was damaged"), std::string::npos) << c.damage;
  // Steps 43 and 44 are lost with their invalid changes; 42 and 45 remain, each with its own done
  // record.
  ASSERT_EQ(c.steps.size(), 2u);
  EXPECT_EQ(c.steps[0].id, 42u);
  EXPECT_EQ(c.steps[0].blockAfter, "TAGXY" + std::string(121, 'a') + "ZW");
  // A planned done record: where the step began, or the path it names.
  EXPECT_TRUE(c.steps[0].done);
  EXPECT_EQ(c.steps[0].after, "/m/a.mp3");
  EXPECT_EQ(c.steps[0].identity, (platform::FileIdentity{1, 2, 3, 5}));
  EXPECT_TRUE(c.steps[1].done);
  EXPECT_EQ(c.steps[1].after, "/m/e.mp3");
  EXPECT_EQ(c.steps[1].blockAfter, Block('b'));
}

TEST(UndoHistoryFile, ANewerVersionsFileIsNeitherReadNorAppendedTo) {
  TempDir state;
  const std::string newer = "quillmar undo 2\nwhatever comes next";
  WriteFile(state.path() / "undo-history", newer);
  UndoHistory h(state.path());
  const auto c = h.Load();
  EXPECT_TRUE(c.steps.empty());
  EXPECT_NE(c.damage.find("newer Quillmar"), std::string::npos) << c.damage;
  UndoStep s = Step("/m/a.mp3", 'b');
  // Here a true result is the expected error. Begin has to refuse, since a record of this format
  // inside a file with another header could not be relied on by either side.
  EXPECT_TRUE(h.Begin(s));
  EXPECT_EQ(ReadFile(state.path() / "undo-history"), newer);
}

TEST(UndoHistoryFile, ATrimKeepsTheRecordsOfTheStepsItKeepsByteForByte) {
  // Five steps of both origins, with a rename, a rebuild, done twice, one gone;
  // a bound of three keeps the newest three not gone.
  TempDir state;
  std::vector<std::uint64_t> ids;
  {
    UndoHistory h(state.path());
    // Steps 1 and 3 belong to the window and the rest to the command line. Records of later kinds,
    // such as the rebuild of step 2 and the second done record of step 3, are mixed in, so a trim
    // cannot treat a step as one single record.
    for (int i = 0; i < 5; ++i) {
      UndoStep s = Step("/m/" + std::to_string(i) + ".mp3", static_cast<char>('b' + i));
      if (i % 2) s.origin = state::StepOrigin::Window;
      if (i == 3) s.targets.push_back("/m/renamed.mp3");
      ASSERT_FALSE(h.Begin(s));
      if (i == 2) {
        s.envelope = {"f", "t", "F", "T" + std::string(127, 'x'), 10};
        ASSERT_FALSE(h.Rebuild(s.id, s.envelope));
      }
      Finish(s);
      h.Done(s);
      if (i == 3) {
        s.identity = {1, 2, 3, 6};
        h.Done(s);
      }
      if (i == 4) h.Gone(s.id);
      ids.push_back(s.id);
    }
  }
  // Read after the history above is destroyed, because its last records are held back until then.
  const auto file = state.path() / "undo-history";
  const std::string whole = FileBytes(file);
  const std::vector<std::size_t> starts = RecordStarts(whole);
  std::string expected = whole.substr(0, 16);
  for (std::size_t r = 0; r < starts.size(); ++r) {
    const std::size_t end = r + 1 < starts.size() ? starts[r + 1] : whole.size();
    std::uint64_t id = 0;
    // A payload begins with the step's id, right after the 12-byte head. Copying it straight into
    // an integer works on a little-endian machine, the order the file uses.
    std::memcpy(&id, whole.data() + starts[r] + 12, sizeof id);
    // Step 4 is gone and does not count towards the bound, so the newest three are 1, 2 and 3, and
    // step 0 is the one dropped. Their records are collected in file order, which the trim has to
    // keep.
    if (id == ids[1] || id == ids[2] || id == ids[3]) expected += whole.substr(starts[r], end - starts[r]);
  }
  const auto before = UndoHistory(state.path()).Load().steps;
  ASSERT_EQ(before.size(), 4u);
  UndoHistory bounded(state.path(), {3, UndoHistory::kMaxBytes});
  // The file is larger than the one byte given, so the trim goes ahead. No load comes first: the
  // trim has to read the records by itself.
  bounded.TrimWhenLarge(1);
  EXPECT_EQ(FileBytes(file), expected);
  const auto after = UndoHistory(state.path()).Load().steps;
  ASSERT_EQ(after.size(), 3u);
  // The first list still holds step 0, so after[i] belongs with before[i + 1]. This shows that the
  // copied records also read back as the same steps.
  for (std::size_t i = 0; i < 3; ++i) {
    const UndoStep &a = after[i], &b = before[i + 1];
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.origin, b.origin);
    EXPECT_EQ(a.targets, b.targets);
    EXPECT_EQ(a.identity, b.identity);
    EXPECT_EQ(a.blockAfter, b.blockAfter);
    EXPECT_EQ(a.envelope.tailAfter, b.envelope.tailAfter);
    EXPECT_TRUE(a.done);
  }
  // Step 3 was marked done twice, and the later identity, ending in 6, must win after the trim as
  // well.
  EXPECT_EQ(after[2].identity, (platform::FileIdentity{1, 2, 3, 6}));
  EXPECT_EQ(after[1].envelope.frontAfter, "F");
}

TEST(UndoHistoryFile, TheOldestStepsGoFirstPastEitherBound) {
  TempDir state;
  {
    UndoHistory h(state.path());
    for (int i = 0; i < 12; ++i) {
      UndoStep s = Step("/m/" + std::to_string(i) + ".mp3", 'b');
      // One large step among small ones. It is what makes the byte bound of 4000 below cut off
      // between steps 9 and 10.
      if (i == 9) s.id3v2Before.assign(4000, 'p');
      ASSERT_FALSE(h.Begin(s));
    }
  }
  {
    UndoHistory h(state.path(), {10, 1u << 20});
    const auto c = h.Load();
    ASSERT_EQ(c.steps.size(), 10u);
    EXPECT_EQ(c.steps.front().before, "/m/2.mp3");
    EXPECT_EQ(c.steps.back().before, "/m/11.mp3");
    EXPECT_EQ(c.damage, "");
  }
  // The file was rewritten within the bounds; a tighter byte bound keeps
  // only what fits counting from the newest.
  UndoHistory h(state.path(), {10, 4000});
  // Counting from the newest, steps 11 and 10 fit and step 9 alone passes 4000 bytes. The count
  // ends there: steps 2 to 8 are small but older, so they go too and no gap is left in the
  // history.
  const auto c = h.Load();
  ASSERT_EQ(c.steps.size(), 2u);
  EXPECT_EQ(c.steps.front().before, "/m/10.mp3");
  // A load with the default bounds still gives two steps, so the others were removed from the file
  // and not merely left out of the result.
  UndoHistory all(state.path());
  EXPECT_EQ(all.Load().steps.size(), 2u);
}

/// Every field a step comes back with, in one line.
std::string Described(const UndoStep& s) {
  // The two loads are compared through this text, so a field missing here could differ without any
  // test noticing. It takes in the byte count used for the bounds as well as what was recorded.
  std::string d = std::to_string(s.id) + "|" + std::to_string(s.run) + "|" + std::to_string(s.time) + "|" +
                  std::to_string(static_cast<int>(s.origin)) + "|" + s.command + "|" + s.before + "|" + s.after + "|";
  for (const auto& t : s.targets) d += t + ",";
  for (const auto& id : {s.identityBefore, s.identity})
    d += std::to_string(id.device) + "/" + std::to_string(id.inode) + "/" + std::to_string(id.size) + "/" +
         std::to_string(id.changeTimeNs) + "|";
  d += s.blockBefore + s.blockAfter + "|" + s.id3v2Before + "|" + s.id3v2After + "|" + (s.wasRiff ? "R" : "-") +
       std::to_string(s.listIndex) + s.number + "|" + s.envelope.frontBefore + s.envelope.tailBefore +
       s.envelope.frontAfter + s.envelope.tailAfter + std::to_string(s.envelope.middle) + "|" + (s.done ? "D" : "-") +
       std::to_string(s.bytes);
  return d;
}

struct OneOrigin {
  const char* name;
  UndoHistory::Bounds bounds;
  bool damage;  // a command-line step's begin record whose fields are cut short, its checksum right
};

// The window reads only its own steps, but the bounds, the damage and the
// rewrite are judged on every step, as a whole read judges them.
TEST(UndoHistoryFile, ALoadOfOneOriginsStepsJudgesTheBoundsAndDamageOnAllOfThem) {
  // Only steps 1, 4 and 7 are the window's. With a bound of five, steps 4 to 8 stay, so the window
  // gets 4 and 7. Were its own steps counted alone, all three would fit and step 1 would wrongly
  // come back.
  const OneOrigin cases[] = {
      {"within the bounds", {}, false},
      {"past the step bound", {5, 1u << 20}, false},
      {"past the byte bound", {100, 3000}, false},
      {"a damaged step of the command line", {}, true},
  };
  for (const OneOrigin& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir whole, window;
    {
      UndoHistory h(whole.path());
      for (int i = 0; i < 9; ++i) {
        UndoStep s = Step("/m/" + std::to_string(i) + ".mp3", static_cast<char>('b' + i));
        if (i % 3 == 1) {
          s.origin = state::StepOrigin::Window;
          s.command.clear();
          s.number = "0" + std::to_string(i);
          s.targets = {"/m/renamed" + std::to_string(i) + ".mp3"};
        }
        if (i == 4) s.envelope = {"RIFF....", "tail", "ID3", "end", 4096};
        ASSERT_FALSE(h.Begin(s));
        if (i == 7) {
          ASSERT_FALSE(h.Target(s.id, "/m/moved/7.mp3"));
        }
        if (i % 2 == 0) {
          Finish(s);
          h.Done(s);
        }
        if (i == 2) h.Gone(s.id);
      }
    }
    const auto file = whole.path() / "undo-history";
    if (c.damage) {
      // The payload stops after the command, where the path should follow. Record gives it a right
      // checksum, so the damage shows only when the fields are read, which a load for the window
      // must do for the command line's steps too.
      std::string cut = Le(UndoHistory::NewId(), 8) + Le(7, 8) + Le(1700000000, 8) + '\x02' + Text("set");
      WriteFile(file, ReadFile(file) + Record(1, cut));
    }
    // Each load may rewrite the file it reads, so both get a copy of their own. With one shared
    // file the second would see what the first had already mended.
    std::filesystem::copy_file(file, window.path() / "undo-history");

    UndoHistory all(whole.path(), c.bounds), mine(window.path(), c.bounds);
    const UndoHistory::Contents a = all.Load(), w = mine.Load(state::StepOrigin::Window);
    std::vector<std::string> expected, got;
    for (const UndoStep& s : a.steps)
      if (s.origin == state::StepOrigin::Window) expected.push_back(Described(s));
    for (const UndoStep& s : w.steps) got.push_back(Described(s));
    // Without this, two empty lists would compare equal and the case would show nothing.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(got, expected);
    // The report names the file's folder, which differs between the two copies. The window's
    // folder is replaced by the other one before the texts are compared.
    std::string damage = w.damage;
    for (std::size_t at; (at = damage.find(window.path().string())) != std::string::npos;)
      damage.replace(at, window.path().string().size(), whole.path().string());
    EXPECT_EQ(damage, a.damage);
    EXPECT_EQ(c.damage, !a.damage.empty());
    // Rewritten, or left as it was, the same way.
    EXPECT_EQ(ReadFile(window.path() / "undo-history"), ReadFile(file));
  }
}

TEST(UndoHistoryFile, AStepThatWasNeverMarkedDoneIsFoundWhereItsFileIs) {
  TempDir dir;
  const std::string audio(500, 'm');
  const auto a = dir.path() / "a.mp3";
  const auto b = dir.path() / "b.mp3";
  struct Case {
    const char* name;
    int done;  // 0: nothing, 1: tag written, 2: tag written and renamed, 3: tag written, then changed by another
    state::Unfinished expected;
    std::filesystem::path at;
  };
  const Case cases[] = {
      {"killed before the write", 0, state::Unfinished::NeverHappened, a},
      {"killed after the write", 1, state::Unfinished::Found, a},
      {"killed after the rename", 2, state::Unfinished::Found, b},
      {"written, then grown by another program", 3, state::Unfinished::Lost, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    WriteFile(a, audio + Block('a'));
    UndoStep s;
    s.before = a;
    s.targets = {b};
    // Taken before the case touches the file. It is what the step knew when it began, and the
    // later state is judged against it.
    s.identityBefore = *id3v2::IdentityAt(a);
    s.blockBefore = Block('a');
    s.blockAfter = Block('n');
    if (c.done >= 1) WriteFile(a, audio + Block('n'));
    if (c.done == 2) std::filesystem::rename(a, b);
    // The block at the end is the one the step meant to write, but the file is now 629 bytes long
    // and not 628. A matching block alone must therefore not be taken as proof that this is the
    // step's file.
    if (c.done == 3) WriteFile(a, audio + "x" + Block('n'));
    // On Found the call also completes the step, setting its path and identity, as checked below.
    // For the renamed file it has to look through the step's targets, since nothing is left at the
    // old path.
    EXPECT_EQ(state::ResolveUnfinished(s), c.expected);
    if (c.expected == state::Unfinished::Found) {
      EXPECT_EQ(s.after, c.at);
      EXPECT_EQ(s.identity, *id3v2::IdentityAt(c.at));
    }
  }
}

// --- steps that rebuild a file: the bytes around its audio ---

state::Envelope SomeEnvelope(char c) {
  // The parts agree with the steps they are used in: the old tail is the block Step begins with,
  // and the new tail ends in Block(c), the block after. The middle of 500 is the length of the
  // audio between front and tail, which is not stored.
  state::Envelope e;
  e.frontBefore = std::string(3, c);
  e.tailBefore = Block('a');
  e.frontAfter = "RIFF" + std::string(40, c);
  e.tailAfter = "LIST" + std::string(20, c) + Block(c);
  e.middle = 500;
  return e;
}

void ExpectSameEnvelope(const state::Envelope& got, const state::Envelope& want) {
  EXPECT_EQ(got.frontBefore, want.frontBefore);
  EXPECT_EQ(got.tailBefore, want.tailBefore);
  EXPECT_EQ(got.frontAfter, want.frontAfter);
  EXPECT_EQ(got.tailAfter, want.tailAfter);
  EXPECT_EQ(got.middle, want.middle);
}

TEST(UndoHistoryFile, ARebuildsEnvelopeComesBackAsBegunAsLearnedLaterAndAsPutBack) {
  TempDir state;
  UndoStep known = Step("/m/known.mp3", 'k');
  known.envelope = SomeEnvelope('k');
  UndoStep later = Step("/m/later.mp3", 'a');  // its block is learned with the envelope
  UndoStep settled = Step("/m/settled.mp3", 's');
  settled.envelope = SomeEnvelope('s');
  {
    UndoHistory h(state.path());
    ASSERT_FALSE(h.Begin(known));
    Finish(known);
    h.Done(known);
    ASSERT_FALSE(h.Begin(later));
    // The step was begun with its block unchanged, as the new end was not known yet. The rebuild
    // record brings the envelope, and the block after has to follow from the last 128 bytes of its
    // new tail, Block('l').
    ASSERT_FALSE(h.Rebuild(later.id, SomeEnvelope('l')));
    ASSERT_FALSE(h.Begin(settled));
    Finish(settled);
    h.Done(settled);
    // An undo put the old bytes back; a move back is what is left of it.
    settled.envelope = {};
    settled.blockAfter = settled.blockBefore;
    settled.identity = {1, 2, 3, 9};
    // A second done record for the same step. Its empty envelope has to replace the earlier one,
    // not be taken as "no change", or the step would still seem to have a rebuild to undo.
    h.Done(settled);
  }
  // Read anew, then once more after a rewrite (a bound of three steps keeps all three).
  for (const bool rewritten : {false, true}) {
    SCOPED_TRACE(rewritten ? "rewritten" : "appended");
    UndoHistory h(state.path(), {3, 1u << 20});
    if (rewritten) {
      UndoStep extra = Step("/m/extra.mp3", 'x');
      ASSERT_FALSE(h.Begin(extra));
      h.Gone(extra.id);
      // The gone record is held back until a write, so without the flush the other history would
      // still count the extra step. It would then keep extra and settled and drop later as well.
      ASSERT_FALSE(h.Flush());
      (void)UndoHistory(state.path(), {2, 1u << 20}).Load();  // drops the oldest, rewriting the file
    }
    const auto c = h.Load();
    EXPECT_EQ(c.damage, "");
    ASSERT_EQ(c.steps.size(), rewritten ? 2u : 3u);
    // Counts through the steps expected. The rewrite dropped the known step, so the checks then
    // start directly with the one learned later.
    std::size_t k = 0;
    if (!rewritten) {
      ExpectSameEnvelope(c.steps[k].envelope, SomeEnvelope('k'));
      EXPECT_EQ(c.steps[k].blockAfter, Block('k'));
      EXPECT_TRUE(c.steps[k++].done);
    }
    EXPECT_FALSE(c.steps[k].done);
    ExpectSameEnvelope(c.steps[k].envelope, SomeEnvelope('l'));
    EXPECT_EQ(c.steps[k++].blockAfter, Block('l'));
    EXPECT_TRUE(c.steps[k].done);
    EXPECT_TRUE(c.steps[k].envelope.Empty());
    EXPECT_EQ(c.steps[k].blockAfter, Block('a'));
    EXPECT_EQ(c.steps[k].identity, (platform::FileIdentity{1, 2, 3, 9}));
  }
}

TEST(UndoHistoryFile, AnEnvelopeWrittenByTheFormatsDescriptionIsReadAndLaterAdditionsAreSkipped) {
  TempDir state;
  // An envelope is four texts, the front and tail before and then the front and tail after,
  // followed by the length of the middle in eight bytes. The tag in the texts tells which record
  // an envelope came from.
  auto envelope = [](const std::string& tag) {
    return Text(tag + "fb") + Text(tag + "tb") + Text(tag + "fa") + Text("tail" + Block('z')) + Le(1000, 8);
  };
  const std::string begin = Le(42, 8) + Le(7, 8) + Le(1766700000, 8) + Le(2, 1) + Text("convert") + Text("/m/a.mp3") +
                            Le(1, 8) + Le(2, 8) + Le(3, 8) + Le(4, 8) + Text(Block('a')) + Text(Block('a')) + Text("") +
                            Le(0, 1) + Le(0, 4) + Text("");
  const std::string rebuild = Le(43, 8) + envelope("r");
  const std::string done = Le(42, 8) + Text("/m/a.mp3") + Le(1, 8) + Le(9, 8) + Le(3, 8) + Le(5, 8) + Text("") +
                           Text("") + Le(1, 1) + envelope("d");
  // Step 42 gets an envelope from its beginning and another from its done record, and the later
  // one must win. Step 43 reuses the same beginning with the first eight bytes, the id, exchanged,
  // and learns its envelope from the rebuild record alone.
  WriteFile(state.path() / "undo-history",
            "quillmar undo 1\n" + Record(1, begin + envelope("b") + "later field") + Record(3, done + "later") +
                Record(1, begin.substr(0, 0) + Le(43, 8) + begin.substr(8)) + Record(5, rebuild + "later"));
  UndoHistory h(state.path());
  const auto c = h.Load();
  EXPECT_EQ(c.damage, "");
  ASSERT_EQ(c.steps.size(), 2u);
  EXPECT_EQ(c.steps[0].envelope.frontBefore, "dfb");  // the done record's
  EXPECT_EQ(c.steps[0].envelope.tailAfter, "tail" + Block('z'));
  EXPECT_EQ(c.steps[0].envelope.middle, 1000);
  EXPECT_TRUE(c.steps[0].done);
  EXPECT_EQ(c.steps[1].envelope.frontBefore, "rfb");
  EXPECT_EQ(c.steps[1].envelope.frontAfter, "rfa");
  EXPECT_EQ(c.steps[1].blockAfter, Block('z'));  // the end of the rebuilt file
  EXPECT_FALSE(c.steps[1].done);
}

TEST(UndoHistoryFile, ARebuildNeverMarkedDoneIsToldByTheFilesBytes) {
  TempDir dir;
  const std::string audio(500, 'm');
  const auto a = dir.path() / "a.mp3";
  const auto b = dir.path() / "b.mp3";
  const state::Envelope e = SomeEnvelope('n');
  struct Case {
    const char* name;
    int done;  // 0: nothing, 1: its mode changed, 2: rebuilt, 3: rebuilt and renamed, 4: rebuilt, then its end changed
    state::Unfinished expected;
    std::filesystem::path at;
  };
  const Case cases[] = {
      {"killed before the rebuild", 0, state::Unfinished::NeverHappened, a},
      {"killed after the attribute was cleared", 1, state::Unfinished::NeverHappened, a},
      {"killed after the rebuild", 2, state::Unfinished::Found, a},
      {"killed after the rename", 3, state::Unfinished::Found, b},
      {"rebuilt, then its tag written by another program", 4, state::Unfinished::Lost, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    // The file starts as 3 + 500 + 128 = 631 bytes. Rebuilt, it has 44 + 500 + 152 = 696, with the
    // same audio in the middle.
    WriteFile(a, e.frontBefore + audio + e.tailBefore);
    UndoStep s;
    s.before = a;
    s.targets = {b};
    s.identityBefore = *id3v2::IdentityAt(a);
    s.blockBefore = Block('a');
    s.blockAfter = Block('n');
    s.envelope = e;
    // Changing the mode changes the file's change time and so its identity, while its bytes stay
    // as they were. The step must still count as never happened, so a different identity alone is
    // not enough to decide.
    if (c.done == 1)
      std::filesystem::permissions(a, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string rebuilt = e.frontAfter + audio + e.tailAfter;
    if (c.done >= 2) {
      // The new bytes are written beside the file and renamed over it, so the path leads to a
      // different inode. In the last case one byte of the tag differs at the same length of 696,
      // so only comparing the tail can show it.
      WriteFile(dir.path() / "new", c.done == 4 ? rebuilt.substr(0, rebuilt.size() - 1) + 'x' : rebuilt);
      std::filesystem::rename(dir.path() / "new", a);
    }
    if (c.done == 3) std::filesystem::rename(a, b);
    EXPECT_EQ(state::ResolveUnfinished(s), c.expected);
    if (c.expected == state::Unfinished::Found) {
      EXPECT_EQ(s.after, c.at);
      EXPECT_EQ(s.identity, *id3v2::IdentityAt(c.at));
      EXPECT_EQ(s.blockAfter, Block('n'));
    }
  }
}

}  // namespace
}  // namespace quillmar::testing
