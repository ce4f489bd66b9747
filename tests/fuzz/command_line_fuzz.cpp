// Any argument text through AddCommandLineFiles: it ends, never asks the
// user anything, selects nothing, and what it appends and leaves over is
// exactly the text cut by the splitting rule.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/form1/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/posix/posix_files.h"

namespace {

#define Check(ok) \
  ((ok) ? (void)0 : (std::fprintf(stderr, "invariant broken: %s (line %d)\n", #ok, __LINE__), std::abort()))

namespace platform = quillmar::platform;

/// Splitting the command line must never put a question to the user.
class SilentPrompts : public platform::Prompts {
 public:
  platform::Answer MsgBox(const platform::Message&) override { std::abort(); }
  std::u32string BrowseForFolder(const std::u32string&) override { std::abort(); }
  std::u32string ShowOpenFileDialog(platform::Window, const std::u32string&, const std::u32string&) override {
    std::abort();
  }
};

/// ASCII as it is (dots, spaces and quotes are dense), other bytes as
/// Japanese characters.
std::u32string Text(const std::uint8_t* data, std::size_t size) {
  std::u32string t;
  for (std::size_t i = 0; i < size; ++i) t.push_back(data[i] < 0x80 ? data[i] : U'\u3000' + data[i]);
  return t;
}

struct Split {
  std::vector<std::u32string> entries;
  std::u32string leftOver;
};

/// The rule walked by positions over the unchanged text: a path ends at the
/// first space after the first dot; a path holding a space loses its first
/// and last characters; the last entry loses its quotes when it starts with one.
Split Expected(const std::u32string& a) {
  Split s;
  std::size_t pos = 0;
  for (;;) {
    if (pos == a.size()) break;
    const std::size_t dot = a.find(U'.', pos);
    if (dot == std::u32string::npos) break;
    const std::size_t space = a.find(U' ', dot);
    if (space == std::u32string::npos) {
      s.entries.push_back(a.substr(pos));
      break;
    }
    const std::u32string token = a.substr(pos, space - pos);
    s.entries.push_back(token.find(U' ') == std::u32string::npos ? token : token.substr(1, token.size() - 2));
    pos = space + 1;
  }
  s.leftOver = a.substr(pos);
  if (!s.entries.empty() && !s.entries.back().empty() && s.entries.back().front() == U'"') {
    std::u32string& last = s.entries.back();
    last.pop_back();
    if (!last.empty()) last.erase(0, 1);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::Cp932Codec codec;
  static platform::PosixFiles files;
  static SilentPrompts prompts;
  static quillmar::app::MainWindowModel model({prompts, files, codec},
                                              std::filesystem::temp_directory_path() / "quillmar-fuzz-none", U"/");
  model.List1.Clear();
  const std::u32string arguments = Text(data, size);
  const std::u32string leftOver = model.AddCommandLineFiles(arguments);
  const Split expected = Expected(arguments);

  Check(model.List1.Entries() == expected.entries);
  Check(leftOver == expected.leftOver);
  Check(model.List1.ListIndex() == -1);

  // What is left over is the end of the text: nothing with a dot in it
  // unless it is the last path, taken whole.
  Check(arguments.size() >= leftOver.size() &&
        arguments.compare(arguments.size() - leftOver.size(), leftOver.size(), leftOver) == 0);
  const std::size_t dots = std::count(arguments.begin(), arguments.end(), U'.');
  Check(static_cast<std::size_t>(model.List1.ListCount()) <= dots);
  if (leftOver.find(U'.') != std::u32string::npos) {
    Check(leftOver.find(U' ', leftOver.find(U'.')) == std::u32string::npos);
    Check(model.List1.ListCount() > 0);
  }
  // Every entry is a piece of the text: whole, or without the two
  // characters around it.
  for (const auto& entry : model.List1.Entries()) Check(arguments.find(entry) != std::u32string::npos);
  return 0;
}
