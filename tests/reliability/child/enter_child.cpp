// Presses Enter on each track in turn with naming option 4 ticked, as the
// program would, for the interrupted-Enter test to kill at chosen instants.
//
//   enter_child PROGRAM_FOLDER STOP_AT TRACK...
//
// The step before and the step after each rename count one; at step STOP_AT
// the program stops itself with SIGSTOP so that its parent can kill it there.
// STOP_AT -1 never stops, and the number of steps taken is printed at the end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_window/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "stepped_files.h"

namespace {

namespace platform = quillmar::platform;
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

class RenameSteps : public platform::PosixFiles {
 public:
  explicit RenameSteps(Steps& steps) : steps_(steps) {}
  std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    steps_.Take();
    auto ec = PosixFiles::RenameNoReplace(from, to);
    steps_.Take();
    return ec;
  }

 private:
  Steps& steps_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: enter_child PROGRAM_FOLDER STOP_AT TRACK...\n");
    return 2;
  }
  Steps steps(std::strtol(argv[2], nullptr, 10));
  RenameSteps files(steps);
  SilentPrompts prompts;
  const platform::Cp932Codec codec;
  quillmar::app::MainWindowModel model({prompts, files, codec}, argv[1], U"/");
  std::vector<std::u32string> tracks;
  for (int i = 3; i < argc; ++i) tracks.push_back(platform::FromUtf8(argv[i]));
  model.Startup(tracks);
  model.Check1.SetValue(1);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (model.List1.ListIndex() != static_cast<int>(i)) return 4;
    model.Text2.SetText(U"曲" + platform::FromUtf8(std::to_string(i)));
    model.KeyDown("Text2", quillmar::app::keys::Enter, 0);
  }
  std::printf("%ld\n", steps.taken());
  return 0;
}
