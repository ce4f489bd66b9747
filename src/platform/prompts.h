#pragma once

#include <string>

namespace quillmar::platform {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Icon { None, Critical };
enum class Answer { Ok, Cancel, Yes, No };
enum class Window { Main, Import };

/// One modal message box. An empty title shows the application title.
struct Message {
  std::u32string text;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  std::u32string title;

  bool operator==(const Message&) const = default;
};

/// Everything that puts a question or a dialog in front of the user.
class Prompts {
 public:
  virtual ~Prompts() = default;

  virtual Answer MsgBox(const Message& message) = 0;
  /// The chosen folder, or the empty text when cancelled.
  virtual std::u32string BrowseForFolder(const std::u32string& title) = 0;
  /// `filter` is pairs of description and pattern, each item followed by U+0000.
  /// The chosen existing file, or the empty text when cancelled.
  virtual std::u32string ShowOpenFileDialog(Window owner, const std::u32string& filter,
                                            const std::u32string& initialFolder) = 0;
  /// A long operation starts (true) or ends (false): the window shows a wait cursor.
  virtual void SetBusy(bool busy) { (void)busy; }
};

/// The wait cursor for as long as it lives.
class BusyScope {
 public:
  explicit BusyScope(Prompts& prompts) : prompts_(prompts) { prompts_.SetBusy(true); }
  ~BusyScope() { prompts_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Prompts& prompts_;
};

}  // namespace quillmar::platform
