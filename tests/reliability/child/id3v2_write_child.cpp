// Applies one edit to a track with "Also write ID3v2" ticked, as the program
// would, for the interrupted-ID3v2-write test to kill at chosen instants.
//
//   id3v2_write_child PROGRAM_FOLDER TRACK STOP_AT
//
// Every file step of the replace counts one, and so does each 256 KiB piece
// of the audio's copy; at step STOP_AT the program stops itself with SIGSTOP
// so that its parent can kill it there. STOP_AT -1 never stops, and the
// number of steps taken is printed at the end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_window/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "stepped_files.h"

namespace {

namespace platform = quillmar::platform;
using quillmar::testing::SteppedFiles;
using quillmar::testing::Steps;

/// No message is expected: any is a failure here.
class SilentPrompts : public platform::Prompts {
 public:
  platform::Answer MsgBox(const platform::Message& m) override {
    std::fprintf(stderr, "unexpected message: %s\n", platform::ToUtf8(m.text).c_str());
    std::_Exit(3);
  }
  std::u32string BrowseForFolder(const std::u32string&) override { return {}; }
  std::u32string ShowOpenFileDialog(platform::Window, const std::u32string&, const std::u32string&) override {
    return {};
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: id3v2_write_child PROGRAM_FOLDER TRACK STOP_AT\n");
    return 2;
  }
  Steps steps(std::strtol(argv[3], nullptr, 10));
  SteppedFiles files(steps, 256 * 1024, false);
  SilentPrompts prompts;
  const platform::Cp932Codec codec;
  quillmar::app::MainWindowModel model({prompts, files, codec}, argv[1], U"/");
  model.Startup({platform::FromUtf8(argv[2])});
  if (model.List1.ListIndex() != 0 || model.AlsoWriteId3v2.Value() != 1) return 4;
  model.Text4.SetText(U"新盤");
  model.KeyDown("Text2", quillmar::app::keys::Enter, 0);
  std::printf("%ld\n", steps.taken());
  return 0;
}
