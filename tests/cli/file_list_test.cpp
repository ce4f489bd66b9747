// --from-file LIST read a chunk of paths at a time: every command does with
// it what it does with the same paths as arguments, a bad line anywhere is
// refused before any file changes, and a list that changes under the run
// stops it there.
#include <map>
#include <string>
#include <vector>

#include "cli/file_list.h"
#include "cli_fixture.h"

namespace quillmar::testing {
namespace {

/// Lists are read `paths` paths a chunk while it lives.
class ChunkOf {
 public:
  explicit ChunkOf(std::size_t paths) : old_(cli::ListChunkPaths()) { cli::SetListChunkPaths(paths); }
  ~ChunkOf() { cli::SetListChunkPaths(old_); }

 private:
  std::size_t old_;
};

class FileListTest : public CliTest {
 protected:
  // A missing file, and one named twice, among them.
  const std::vector<std::string> kNames = {"01.mp3", "02.mp3", "03.mp3", "gone.mp3",
                                           "04.mp3", "05.mp3", "02.mp3", "06.mp3"};

  void FreshTracks() {
    for (const auto& entry : std::filesystem::directory_iterator(work())) std::filesystem::remove_all(entry.path());
    for (int i = 1; i <= 6; ++i)
      Track("0" + std::to_string(i) + ".mp3", Block("Old " + std::to_string(i), "Artist", "Album", "1999"));
    WriteFile(work() / "titles.txt", "New Artist\r\nNew Album\r\nOne\r\nTwo\r\nThree\r\nFour\r\nFive\r\n");
  }

  /// Every file under the work folder but the list, by name.
  std::map<std::string, std::string> DiskNow() {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work()))
      if (entry.is_regular_file() && entry.path().filename() != "list.txt")
        all[std::filesystem::relative(entry.path(), work()).string()] = ReadFile(entry.path());
    return all;
  }
};

TEST_F(FileListTest, EveryCommandDoesWithAListReadInChunksWhatItDoesWithTheSameArguments) {
  const std::vector<std::vector<std::string>> commands = {
      {"show"},
      {"show", "--json"},
      {"set", "--title", "X", "--artist", "Y"},
      {"set", "--from-name", "4"},
      {"import", "titles.txt"},
      {"rename", "--option", "4", "--dry-run"},
      {"rename", "--option", "4", "--number", "07", "--start-from"},
      {"move", "--to", "Done", "--create"},
      {"convert"},
  };
  std::string list;
  for (const std::string& name : kNames) list += name + "\n\n";
  for (const auto& command : commands) {
    const std::string what = command[0] + (command.size() > 1 ? " " + command[1] : "");
    FreshTracks();
    std::vector<std::string> args = command;
    args.push_back("--");
    args.insert(args.end(), kNames.begin(), kNames.end());
    const CliRun asArguments = Run(args);
    const auto diskAfterArguments = DiskNow();

    FreshTracks();
    WriteFile(work() / "list.txt", list);
    args = command;
    args.insert(args.end(), {"--from-file", "list.txt"});
    const ChunkOf three(3);
    const CliRun fromList = Run(args);
    EXPECT_EQ(fromList.status, asArguments.status) << what;
    EXPECT_EQ(fromList.out, asArguments.out) << what;
    EXPECT_EQ(fromList.err, asArguments.err) << what;
    EXPECT_EQ(DiskNow(), diskAfterArguments) << what;
    // The runs do something: each leaves a message for the missing file.
    EXPECT_NE(fromList.err.find("gone.mp3"), std::string::npos) << what;
  }
}

TEST_F(FileListTest, ABadLineInALaterChunkIsRefusedBeforeAnyFileChanges) {
  struct Case {
    std::vector<std::string> args;
    std::string list;
    int status;
    std::string err;
  };
  const std::string kNul("\0", 1);
  const std::string good = "01.mp3\n02.mp3\n03.mp3\n04.mp3\n05.mp3\n06.mp3\n";
  const std::string unchanged = "; no file was changed.\n";
  const std::vector<Case> cases = {
      {{"set", "--title", "X"},
       good + "07" + kNul + ".mp3\n",
       64,
       "quillmar-cli set: line 7 of the list list.txt holds a NUL byte (-0 reads a list of NUL-ended paths)" +
           unchanged},
      {{"rename", "--option", "1"},
       good + "\n" + std::string(4097, 'x') + "\n",
       1,
       "quillmar-cli rename: line 8 of the list list.txt is over 4096 bytes" + unchanged},
      {{"set", "--title", "X", "-0"},
       "01.mp3" + kNul + "02.mp3" + kNul + std::string(4097, 'y') + kNul,
       1,
       "quillmar-cli set: line 3 of the list list.txt is over 4096 bytes" + unchanged},
      {{"set", "--title", "X"},
       "\n\n\n",
       64,
       "quillmar-cli set: no FILE is given (name files as arguments or with --from-file).\n"},
  };
  const ChunkOf two(2);
  for (const Case& c : cases) {
    FreshTracks();
    const auto before = DiskNow();
    WriteFile(work() / "list.txt", c.list);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--from-file", "list.txt"});
    const CliRun r = Run(args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(DiskNow(), before) << c.err;
  }
}

TEST_F(FileListTest, AListChangedUnderTheRunStopsItAtTheChunkThatChanged) {
  FreshTracks();
  // The list is a track itself, named in it: the set rewrites the list's
  // last line, its tag block. The blank lines put that line past what the
  // list's first read takes in.
  const std::string tail = "TAG" + std::string(124, 'a') + "b";
  WriteFile(work() / "list.txt", "01.mp3\nlist.txt\n01.mp3\n04.mp3\n" + std::string(100000, '\n') + "05.mp3\n" + tail);
  const std::string five = Disk("05.mp3");
  const ChunkOf two(2);
  const CliRun r = Run({"set", "--title", "X", "--from-file", "list.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quillmar-cli set: the list list.txt changed while it was read; its paths from line 5 on were left "
            "alone.\n");
  EXPECT_EQ(Disk("01.mp3"), Mp3(kBody, Block("X", "Artist", "Album", "1999")));
  EXPECT_EQ(Disk("04.mp3"), Mp3(kBody, Block("X", "Artist", "Album", "1999")));
  EXPECT_EQ(Disk("05.mp3"), five);
  EXPECT_EQ(Disk("list.txt").substr(Disk("list.txt").size() - 128, 4), std::string("TAGX"));
}

}  // namespace
}  // namespace quillmar::testing
