/*
 * Tests what the set command does with texts that do not fit: characters outside code page 932,
 * and comments too long beside an ID3v1.1 track number. V11 builds a block as another program may
 * leave it and WrittenV11 the block expected after a write; the table suites run set on one and
 * compare with the other, or with the unchanged input. The last test starts the built program
 * through a shell and lets a separate ID3 reader confirm the result. The limit behind these cases
 * is 28 bytes for a comment beside a track number and 30 without one.
 */
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <cstdio>

#include "cli_fixture.h"

namespace quillmar::testing {
namespace {

class SetChecks : public CliTest {};

/// A block with the ID3v1.1 track number 7 behind `comment`.
std::string V11(const std::string& comment) {
  std::string b = Block("T", "Art", "", "", comment, 13, '\0');
  // The comment field covers bytes 97 to 126. A zero at 125 marks ID3v1.1 and gives 126 to the
  // track number, which leaves 28 bytes for text; a longer comment would lose its end here.
  b[125] = '\0';
  b[126] = '\x07';
  return b;
}

/// What this program writes for it: the comment's text, zeros, track 7.
std::string WrittenV11(const std::string& title, const std::string& comment) {
  // Uses Block's own fill, unlike V11's zero bytes, because a write also redoes the fill of the
  // fields it was not asked to change.
  std::string b = Block(title, "Art", "", "", "", 13);
  // Always 30 bytes, so the genre behind stays in place: "CD rip" is 6, then 23 zeros and the
  // track byte. The comment may have 28 bytes at most, or the zero that marks the track number is
  // gone.
  b.replace(97, 30, comment + std::string(29 - comment.size(), '\0') + "\x07");
  return b;
}

struct RefusalCase {
  const char* name;
  std::string block;
  std::vector<std::string> args;
  std::string err;  // after "quillmar-cli: a.mp3: "
};
class SetRefusesText : public CliTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SetRefusesText, OneLineAndTheFileUnchanged) {
  const RefusalCase& c = GetParam();
  Track("a.mp3", c.block);
  std::vector<std::string> args{"set"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("a.mp3");
  const CliRun r = Run(args);
  EXPECT_EQ(r.status, 1);
  // The whole of standard error is compared, so faults in several fields have to share one line.
  EXPECT_EQ(r.err, "quillmar-cli: a.mp3: " + c.err + "\n");
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, c.block));
}
// Twenty-nine bytes are too many only because of the track number, so that message offers
// --drop-track. Thirty-one are too many even without it; there the limit reads 30 and only --cut
// is offered.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetRefusesText,
    ::testing::Values(
        RefusalCase{"AccentsInTheTitle",
                    Block("Old"),
                    {"--title", "Café Motörhead"},
                    "characters without a code page 932 form: é ö in the title (--substitute writes them as ?); the "
                    "file was not changed."},
        RefusalCase{"SeveralFields",
                    Block("Old"),
                    {"--artist", "한국", "--comment", "ok 😀"},
                    "characters without a code page 932 form: 한 국 in the artist, 😀 in the comment (--substitute "
                    "writes them as ?); the file was not changed."},
        RefusalCase{"CommentOf29BesideATrackNumber",
                    V11("short"),
                    {"--comment", std::string(29, 'c')},
                    "the comment is 29 bytes, over its limit of 28 while the tag holds track number 7 (--cut cuts it; "
                    "--drop-track clears the number); the file was not changed."},
        RefusalCase{"CommentOf31EvenWithDropTrack",
                    V11("short"),
                    {"--drop-track", "--comment", std::string(31, 'c')},
                    "the comment is 31 bytes, over its limit of 30 (--cut cuts it); the file was not changed."}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  std::string block;
  std::vector<std::string> args;
  // The tag block alone; the test puts the audio in front, so a change to the audio fails too.
  std::string written;
};
class SetWritesText : public CliTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SetWritesText, TheBytesOnDisk) {
  const WriteCase& c = GetParam();
  Track("a.mp3", c.block);
  std::vector<std::string> args{"set"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("a.mp3");
  const CliRun r = Run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, c.written));
}
// Thirty bytes of comment meet both ways out: with --drop-track all thirty stay and the number
// goes, with --cut the number stays and 28 bytes are left. "CD rip" and 22 spaces fill exactly
// those 28, and after the write zeros stand in place of the spaces. Substitution writes one
// question mark for a character, not one for each of its UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, SetWritesText,
                         ::testing::Values(WriteCase{"SubstituteWritesQuestionMarks",
                                                     Block("Old"),
                                                     {"--substitute", "--title", "Café Motörhead"},
                                                     Block("Caf? Mot?rhead")},
                                           // Another writer's spaces before the zeros are no part of the comment.
                                           WriteCase{"CommentEndsInZerosBeforeTheTrackNumber",
                                                     V11("CD rip" + std::string(22, ' ')),
                                                     {"--title", "New"},
                                                     WrittenV11("New", "CD rip")},
                                           WriteCase{"DropTrackGivesTheCommentThirtyBytes",
                                                     V11("short"),
                                                     {"--drop-track", "--comment", std::string(30, 'c')},
                                                     Block("T", "Art", "", "", std::string(30, 'c'), 13)},
                                           WriteCase{"CutKeepsTheTrackNumber",
                                                     V11("short"),
                                                     {"--cut", "--comment", std::string(30, 'c')},
                                                     WrittenV11("T", std::string(28, 'c'))}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetChecks, ShowReportsTheLimitTheFileHas) {
  Track("v11.mp3", V11("CD rip" + std::string(22, ' ')));
  Track("v10.mp3", Block("T", "", "", "", "CD rip"));
  const CliRun r = Run({"show", "--json", "v11.mp3", "v10.mp3"});
  ASSERT_EQ(r.status, 0) << r.err;
  // With several files show prints one JSON object to a line, so the first line end parts v11.mp3
  // from v10.mp3.
  const std::size_t nl = r.out.find('\n');
  // The trailing spaces do not count: the field is full to its 28th byte, yet 6 bytes are
  // reported.
  EXPECT_EQ(nlohmann::json::parse(r.out.substr(0, nl))["comment"],
            (nlohmann::json{{"text", "CD rip"}, {"bytes", 6}, {"limit", 28}}));
  EXPECT_EQ(nlohmann::json::parse(r.out.substr(nl + 1))["comment"],
            (nlohmann::json{{"text", "CD rip"}, {"bytes", 6}, {"limit", 30}}));
}

/// The exit status and what the command printed on both streams.
std::pair<int, std::string> Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  char buffer[256];
  // Appends by count, since fread puts no zero behind the data. Reading goes on to the end of the
  // stream before pclose; closing earlier would cut the output and could end the command while it
  // still writes.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  const int status = ::pclose(p);
  return {WEXITSTATUS(status), out};
}

TEST_F(SetChecks, TheBuiltProgramRefusesAndOtherReadersSeeTheComment) {
  const std::string program = QUILLMAR_CLI_PROGRAM;
  // Track's return value serves as the path on the command line and so shows up in the message.
  // The single quotes around it keep spaces together, but a quote inside the path would break the
  // command.
  const std::string a = Track("a.mp3", V11("CD rip" + std::string(22, ' ')));
  auto [status, out] = Shell(program + " set --title 'Café' '" + a + "'");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "quillmar-cli: " + a +
                     ": characters without a code page 932 form: é in the title (--substitute writes them as ?); the "
                     "file was not changed.\n");
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, V11("CD rip" + std::string(22, ' '))));

  // The refused run left the file as it was, so the same title can be tried again with
  // --substitute. std::tie assigns to the variables of the first call.
  std::tie(status, out) = Shell(program + " set --substitute --title 'Café' '" + a + "'");
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(Disk("a.mp3"), Mp3(kBody, WrittenV11("Caf?", "CD rip")));
  std::tie(status, out) = Shell(program + " show '" + a + "'");
  EXPECT_NE(out.find("  comment: CD rip (6/28)\n"), std::string::npos) << out;

  // mutagen, as many players and taggers read ID3v1.
  std::tie(status, out) = Shell(
      "/usr/bin/python3 -c 'import sys; from mutagen.id3 import ParseID3v1; "
      "f = open(sys.argv[1], \"rb\").read(); t = ParseID3v1(f[-128:]); "
      "print(repr(str(t[\"COMM\"])), str(t[\"TRCK\"]))' '" +
      a + "'");
  // Only the last 128 bytes went to mutagen. repr puts quotes around the comment, so spaces or
  // zeros left at its end would show. The test needs python3 under /usr/bin with mutagen
  // installed; otherwise the error text lands in `out` and the comparison fails.
  EXPECT_EQ(out, "'CD rip' 7\n");
}

}  // namespace
}  // namespace quillmar::testing
