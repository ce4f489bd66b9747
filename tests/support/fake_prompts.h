#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace quillmar::testing {

/// Records every prompt and answers from a script. A prompt nobody expected,
/// or one that differs from the script, fails the test; so does a script
/// left unfinished when the fake goes away.
class FakePrompts : public platform::Prompts {
 public:
  enum class Kind { MsgBox, BrowseForFolder, OpenFile };
  struct Call {
    Kind kind = Kind::MsgBox;
    platform::Message message;  // MsgBox
    std::u32string title;       // BrowseForFolder
    platform::Window owner = platform::Window::Main;
    std::u32string filter;
    std::u32string initialFolder;
  };

  ~FakePrompts() override;

  /// The next prompt is exactly this message box; it is answered with `answer`.
  void ExpectMsgBox(platform::Message message, platform::Answer answer = platform::Answer::Ok);
  /// The next prompt is a message box whose text contains `fragment`.
  void ExpectMsgBoxContaining(std::u32string fragment, platform::Answer answer = platform::Answer::Ok);
  void ExpectBrowseForFolder(std::u32string title, std::u32string result);
  void ExpectOpenFile(platform::Window owner, std::u32string filter, std::u32string initialFolder,
                      std::u32string result);

  platform::Answer MsgBox(const platform::Message& message) override;
  std::u32string BrowseForFolder(const std::u32string& title) override;
  std::u32string ShowOpenFileDialog(platform::Window owner, const std::u32string& filter,
                                    const std::u32string& initialFolder) override;
  void SetBusy(bool busy) override;

  /// Called as each message box comes up, to look at the window behind it.
  std::function<void(const platform::Message&)> whileMsgBoxShows;

  const std::vector<Call>& calls() const { return calls_; }
  bool Finished() const { return script_.empty(); }
  int busyDepth() const { return busy_; }
  int busyCount() const { return busyCount_; }

 private:
  struct Step {
    Kind kind = Kind::MsgBox;
    platform::Message message;
    bool fragmentOnly = false;
    platform::Answer answer = platform::Answer::Ok;
    std::u32string title;
    platform::Window owner = platform::Window::Main;
    std::u32string filter;
    std::u32string initialFolder;
    std::u32string result;
  };
  std::deque<Step> script_;
  std::vector<Call> calls_;
  int busy_ = 0;
  int busyCount_ = 0;
};

std::string Utf8(const std::u32string& text);
std::string Describe(const platform::Message& m);

}  // namespace quillmar::testing

namespace quillmar::platform {
void PrintTo(const Message& m, std::ostream* os);
}
