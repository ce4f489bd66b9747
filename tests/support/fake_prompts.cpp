/*
 * Plays the user's side of the prompt interface from a first-in, first-out script. The Expect
 * methods append steps to script_ before the code under test runs; each prompt method then logs
 * its arguments in calls_, checks the front step's kind, pops it, compares the details and returns
 * the scripted reply. One queue serves all three kinds of prompt, so their relative order is
 * checked too. Texts are compared in escaped form, which keeps line breaks and null characters
 * visible in failure output.
 */
#include "support/fake_prompts.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/utf8.h"

namespace quillmar::testing {
namespace {

// Falls through to "?" for a value outside the enumerators, so a failure message can still be
// built.
const char* Name(platform::Buttons b) {
  switch (b) {
    case platform::Buttons::Ok: return "Ok";
    case platform::Buttons::OkCancel: return "OkCancel";
    case platform::Buttons::YesNo: return "YesNo";
  }
  return "?";
}

const char* Name(platform::Icon i) { return i == platform::Icon::Critical ? "Critical" : "None"; }

// Converts one code point at a time, so a null becomes a visible \0 instead of an unprintable
// byte; a text of A, CR, LF comes out as A\r\n on one line.
std::string Escape(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c == U'\r') out += "\\r";
    else if (c == U'\n') out += "\\n";
    else if (c == U'\0') out += "\\0";
    else out += platform::ToUtf8(std::u32string(1, c));
  }
  return out;
}

}  // namespace

std::string Utf8(const std::u32string& text) { return platform::ToUtf8(text); }

std::string Describe(const platform::Message& m) {
  return "MsgBox{text=\"" + Escape(m.text) + "\", buttons=" + Name(m.buttons) + ", icon=" + Name(m.icon) +
         ", title=\"" + Escape(m.title) + "\"}";
}

// Adds one failure per leftover step. The fake has to be destroyed while its test is still running
// for those failures to count against that test.
FakePrompts::~FakePrompts() {
  for (const auto& s : script_) {
    ADD_FAILURE() << "expected prompt never came: "
                  << (s.kind == Kind::MsgBox            ? Describe(s.message)
                      : s.kind == Kind::BrowseForFolder ? "BrowseForFolder(" + Escape(s.title) + ")"
                                                        : "OpenFile(" + Escape(s.filter) + ")");
  }
}

void FakePrompts::ExpectMsgBox(platform::Message message, platform::Answer answer) {
  Step s;
  s.kind = Kind::MsgBox;
  s.message = std::move(message);
  s.answer = answer;
  script_.push_back(std::move(s));
}

// Only the text is checked for such a step: buttons, icon and title are ignored, and an empty
// fragment matches any text.
void FakePrompts::ExpectMsgBoxContaining(std::u32string fragment, platform::Answer answer) {
  Step s;
  s.kind = Kind::MsgBox;
  s.message.text = std::move(fragment);
  s.fragmentOnly = true;
  s.answer = answer;
  script_.push_back(std::move(s));
}

void FakePrompts::ExpectBrowseForFolder(std::u32string title, std::u32string result) {
  Step s;
  s.kind = Kind::BrowseForFolder;
  s.title = std::move(title);
  s.result = std::move(result);
  script_.push_back(std::move(s));
}

void FakePrompts::ExpectOpenFile(platform::Window owner, std::u32string filter, std::u32string initialFolder,
                                 std::u32string result) {
  Step s;
  s.kind = Kind::OpenFile;
  s.owner = owner;
  s.filter = std::move(filter);
  s.initialFolder = std::move(initialFolder);
  s.result = std::move(result);
  script_.push_back(std::move(s));
}

platform::Answer FakePrompts::MsgBox(const platform::Message& message) {
  Call c;
  c.kind = Kind::MsgBox;
  c.message = message;
  calls_.push_back(c);
  // Runs after the call is logged but before the script is looked at, so Finished() is still false
  // here for an expected box, and a prompt raised inside the hook would take the front step first.
  if (whileMsgBoxShows) whileMsgBoxShows(message);
  // A step of another kind stays queued, so the prompt it describes can still match later.
  if (script_.empty() || script_.front().kind != Kind::MsgBox) {
    ADD_FAILURE() << "unexpected " << Describe(message);
    // Picks the declining answer where there is one, letting the code under test carry on after
    // the failure.
    return message.buttons == platform::Buttons::YesNo      ? platform::Answer::No
           : message.buttons == platform::Buttons::OkCancel ? platform::Answer::Cancel
                                                            : platform::Answer::Ok;
  }
  Step s = std::move(script_.front());
  script_.pop_front();
  if (s.fragmentOnly) {
    EXPECT_NE(message.text.find(s.message.text), std::u32string::npos)
        << "message " << Describe(message) << " lacks \"" << Escape(s.message.text) << "\"";
  } else {
    // Equality means the same text, buttons, icon and title, as rendered by Describe. A mismatch
    // still uses up the step and returns its answer.
    EXPECT_EQ(Describe(message), Describe(s.message));
  }
  return s.answer;
}

std::u32string FakePrompts::BrowseForFolder(const std::u32string& title) {
  Call c;
  c.kind = Kind::BrowseForFolder;
  c.title = title;
  calls_.push_back(c);
  if (script_.empty() || script_.front().kind != Kind::BrowseForFolder) {
    ADD_FAILURE() << "unexpected BrowseForFolder(" << Escape(title) << ")";
    // The empty result is returned without consuming a step.
    return {};
  }
  Step s = std::move(script_.front());
  script_.pop_front();
  EXPECT_EQ(Escape(title), Escape(s.title));
  return s.result;
}

std::u32string FakePrompts::ShowOpenFileDialog(platform::Window owner, const std::u32string& filter,
                                               const std::u32string& initialFolder) {
  Call c;
  c.kind = Kind::OpenFile;
  c.owner = owner;
  c.filter = filter;
  c.initialFolder = initialFolder;
  calls_.push_back(c);
  if (script_.empty() || script_.front().kind != Kind::OpenFile) {
    ADD_FAILURE() << "unexpected OpenFile(" << Escape(filter) << ", " << Escape(initialFolder) << ")";
    return {};
  }
  Step s = std::move(script_.front());
  script_.pop_front();
  EXPECT_EQ(static_cast<int>(owner), static_cast<int>(s.owner));
  EXPECT_EQ(Escape(filter), Escape(s.filter));
  EXPECT_EQ(Escape(initialFolder), Escape(s.initialFolder));
  return s.result;
}

// Calls may nest: true, true, false leaves the depth at 1 and the count at 2. Balanced calls bring
// the depth back to 0, while the count never drops.
void FakePrompts::SetBusy(bool busy) {
  busy_ += busy ? 1 : -1;
  if (busy) ++busyCount_;
}

}  // namespace quillmar::testing

namespace quillmar::platform {
// Has to live in the namespace of Message, because GoogleTest finds PrintTo by argument-dependent
// lookup.
void PrintTo(const Message& m, std::ostream* os) { *os << quillmar::testing::Describe(m); }
}  // namespace quillmar::platform
