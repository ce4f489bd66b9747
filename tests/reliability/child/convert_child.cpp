// Converts one track as the program would, for the interrupted-conversion
// test to kill at chosen instants.
//
//   convert_child PROGRAM_FOLDER TRACK STOP_AT JOIN
//
// Every file step the conversion takes through the file services counts one
// (entering and leaving the replace and each of its own file steps, the busy
// cursor coming on, and, with JOIN "pieces", each 128 KiB piece of the
// audio's copy); at step STOP_AT the program stops itself with SIGSTOP so
// that its parent can kill it there. STOP_AT -1 never stops, and the number
// of steps taken is printed at the end. JOIN "whole" copies as the program does.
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

/// Answers every question as a user who wants the conversion would.
class AgreeingPrompts : public platform::Prompts {
 public:
  explicit AgreeingPrompts(Steps& steps) : steps_(steps) {}
  platform::Answer MsgBox(const platform::Message& m) override {
    if (m.buttons == platform::Buttons::Ok) {
      // Any message but the one that ends a conversion is a failure here.
      if (m.title != U"リロードします！！") {
        std::fprintf(stderr, "unexpected message: %s\n", platform::ToUtf8(m.text).c_str());
        std::_Exit(3);
      }
      return platform::Answer::Ok;
    }
    return m.buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
  }
  std::u32string BrowseForFolder(const std::u32string&) override { return {}; }
  std::u32string ShowOpenFileDialog(platform::Window, const std::u32string&, const std::u32string&) override {
    return {};
  }
  void SetBusy(bool busy) override {
    if (busy) steps_.Take();
  }

 private:
  Steps& steps_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: convert_child PROGRAM_FOLDER TRACK STOP_AT whole|pieces\n");
    return 2;
  }
  Steps steps(std::strtol(argv[3], nullptr, 10));
  SteppedFiles files(steps, std::string(argv[4]) == "pieces" ? 128 * 1024 : 0, true);
  AgreeingPrompts prompts(steps);
  const platform::Cp932Codec codec;
  quillmar::app::MainWindowModel model({prompts, files, codec}, argv[1], U"/");
  model.Startup({platform::FromUtf8(argv[2])});
  if (model.List1.ListIndex() != 0) return 4;
  model.ConvertToRiff();
  std::printf("%ld\n", steps.taken());
  return 0;
}
