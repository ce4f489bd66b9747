// Converts one track as the program would, for the interrupted-conversion
// test to kill at chosen instants.
//
//   convert_child PROGRAM_FOLDER TRACK STOP_AT JOIN
//
// Every file step the conversion takes through the file services counts one
// (entering and leaving each move and the join, the busy cursor coming on,
// and, with JOIN "pieces", each 128 KiB piece of the join's copy); at step
// STOP_AT the program stops itself with SIGSTOP so that its parent can kill
// it there. STOP_AT -1 never stops, and the number of steps taken is printed
// at the end. JOIN "whole" uses the program's own join.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/form1/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"
#include "platform/utf8.h"

namespace {

namespace platform = quillmar::platform;

class Steps {
 public:
  explicit Steps(long stopAt) : stopAt_(stopAt) {}
  void Take() {
    if (++taken_ == stopAt_) std::raise(SIGSTOP);
  }
  long taken() const { return taken_; }

 private:
  long stopAt_;
  long taken_ = 0;
};

class SteppedFiles : public platform::PosixFiles {
 public:
  SteppedFiles(Steps& steps, bool pieces) : steps_(steps), pieces_(pieces) {}

  std::error_code MoveFile(const std::filesystem::path& from, const std::filesystem::path& to,
                           bool replace) override {
    steps_.Take();
    auto ec = PosixFiles::MoveFile(from, to, replace);
    steps_.Take();
    return ec;
  }

  std::error_code Join(const std::filesystem::path& head, const std::filesystem::path& body,
                       const std::filesystem::path& out) override {
    steps_.Take();
    auto ec = pieces_ ? JoinInPieces(head, body, out) : PosixFiles::Join(head, body, out);
    steps_.Take();
    return ec;
  }

 private:
  /// The join's file states, one piece at a time: `out` created exclusively,
  /// growing from the head through the body, synced at the end.
  std::error_code JoinInPieces(const std::filesystem::path& head, const std::filesystem::path& body,
                               const std::filesystem::path& out) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (o < 0) return {errno, std::generic_category()};
    std::error_code ec;
    for (const auto* part : {&head, &body}) {
      const int in = ::open(part->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (in < 0) {
        ec = {errno, std::generic_category()};
        break;
      }
      static char buffer[128 * 1024];
      for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;) {
        if (::write(o, buffer, static_cast<size_t>(n)) != n) ec = {errno, std::generic_category()};
        steps_.Take();
      }
      ::close(in);
    }
    if (!ec && ::fsync(o) != 0) ec = {errno, std::generic_category()};
    ::close(o);
    if (ec) ::unlink(out.c_str());
    return ec;
  }

  Steps& steps_;
  bool pieces_;
};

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
  SteppedFiles files(steps, std::string(argv[4]) == "pieces");
  AgreeingPrompts prompts(steps);
  const platform::Cp932Codec codec;
  quillmar::app::MainWindowModel model({prompts, files, codec}, argv[1], U"/");
  model.Startup({platform::FromUtf8(argv[2])});
  if (model.List1.ListIndex() != 0) return 4;
  model.ConvertToRiff();
  std::printf("%ld\n", steps.taken());
  return 0;
}
