// Undo of Enter through the main window model: the file goes back to its
// old path with its old tag bytes, or, when that cannot be done safely,
// stays whole where it is with a message saying so.
#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>

#include <sys/stat.h>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "app/main_window/main_window_model.h"
#include "platform/posix/cp932_codec.h"
#include "platform/utf8.h"
#include "support/fake_prompts.h"
#include "support/files_fixture.h"
#include "support/shipped_data.h"

namespace quillmar::testing {
namespace {

namespace fs = std::filesystem;
using platform::Buttons;
using platform::Icon;
using platform::Message;

const std::string kOld = Block("Old", "Art", "Alb", "1999", "Cmt");
// Offset at which the tag block starts. The title follows the three letters TAG at 303, and the
// artist starts 30 bytes later at 333.
constexpr std::size_t kBody = 300;

/// The real file system; a test may put its own move in place of the real one.
class HookFiles : public RecordingFiles {
 public:
  std::function<std::error_code(const fs::path& from, const fs::path& to)> move;
  std::error_code MoveFile(const fs::path& from, const fs::path& to, bool replace) override {
    // A hook that is set replaces the move entirely and is not told about replace; an empty one
    // falls through to the real file system.
    if (move) return move(from, to);
    return PosixFiles::MoveFile(from, to, replace);
  }
  // For hooks that want the real move plus something more. Calling MoveFile from inside a hook
  // would run the hook again without end.
  std::error_code RealMove(const fs::path& from, const fs::path& to) { return PosixFiles::MoveFile(from, to, false); }
};

/// A started main window on fresh program and work folders, its state folder
/// (for conversions) of its own.
class UndoEnter : public ::testing::Test {
 protected:
  UndoEnter() {
    // The value is copied into a string because the setenv below may invalidate the pointer. The
    // optional tells a variable that was unset from one that was empty, so the destructor can
    // restore either.
    if (const char* old = std::getenv("XDG_STATE_HOME")) oldState_ = old;
    ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
    // The window gets its own copies of the shipped text files, so a test works on a program
    // folder of its own.
    for (const auto& e : fs::directory_iterator(ShippedDataFolder()))
      if (e.path().extension() == ".txt") fs::copy_file(e.path(), program_.path() / e.path().filename());
    // Created after XDG_STATE_HOME is set, since the window keeps its undo history below that
    // folder.
    model_ = std::make_unique<app::MainWindowModel>(app::Services{prompts_, files_, codec_}, program_.path(),
                                                    platform::FromPath(work_.path()));
    model_->Startup({});
  }
  ~UndoEnter() override {
    // The window goes first, while the variable still points at the temporary state folder.
    model_.reset();
    if (oldState_) ::setenv("XDG_STATE_HOME", oldState_->c_str(), 1);
    else ::unsetenv("XDG_STATE_HOME");
  }

  app::MainWindowModel& m() { return *model_; }
  FakePrompts& prompts() { return prompts_; }
  HookFiles& files() { return files_; }
  fs::path work(const std::string& name = "") const { return name.empty() ? work_.path() : work_.path() / name; }
  static std::u32string U(const fs::path& p) { return platform::FromPath(p); }
  static std::string Track(const std::string& block) { return Mp3(kBody, block); }
  std::string Cp932(std::u32string_view text) const { return codec_.Encode(text); }

  /// Writes the track at `path` and appends it to the list.
  fs::path AddTrack(const fs::path& path, const std::string& block = kOld) {
    // Lets a test name a path such as In/a.mp3 without making the folder first.
    fs::create_directories(path.parent_path());
    WriteFile(path, Track(block));
    // Adding an entry does not select it; a test loads the track by setting the list index.
    m().List1.AddItem(U(path));
    return path;
  }
  /// Selects entry `index`, types `title` and presses Enter in the title box.
  void EnterTitle(int index, const std::u32string& title) {
    // Selecting comes first because it loads the track and fills the title box. Typed before that,
    // the new title would be overwritten by the old one.
    m().List1.SetListIndex(index);
    m().Text2.SetText(title);
    m().KeyDown("Text2", app::keys::Enter, 0);
  }
  /// Option 4 ("01 " before the title) and Move into `destination` (none: no move).
  void Option4(const std::optional<fs::path>& destination = std::nullopt) {
    m().Check1.SetValue(1);
    // These two texts stand before and after the number. Left as they start, they give names like
    // (T02)T2.mp3, as the import test shows; empty and a space give 01 Blue.mp3.
    m().Text7.SetText(U"");
    m().Text9.SetText(U" ");
    if (!destination) return;
    // The folder exists before Move is switched on, so the Enter that follows has somewhere to put
    // the file.
    fs::create_directories(*destination);
    m().Check14.SetValue(1);
    m().Combo2.SetText(U(*destination));
  }
  void Undo() { m().UndoEnter(); }
  /// The window closed and started again on the same folders and history.
  void Restart() {
    // The old window is destroyed before the new one starts, so the two never overlap and whatever
    // the new one knows of earlier steps comes from disk.
    model_.reset();
    model_ = std::make_unique<app::MainWindowModel>(app::Services{prompts_, files_, codec_}, program_.path(),
                                                    platform::FromPath(work_.path()));
    model_->Startup({});
  }
  /// A second window on the same history.
  std::unique_ptr<app::MainWindowModel> Another(FakePrompts& prompts) {
    // It shares the file system and codec with the first window but has prompts of its own, so a
    // message can be told apart by the window that raised it.
    auto other = std::make_unique<app::MainWindowModel>(app::Services{prompts, files_, codec_}, program_.path(),
                                                        platform::FromPath(work_.path()));
    other->Startup({});
    return other;
  }
  fs::path historyFile() const { return state_.path() / "quillmar" / "undo-history"; }
  std::u32string Caption() const { return model_->UndoEnterItem.Caption(); }
  bool Enabled() const { return model_->UndoEnterItem.Enabled(); }
  void ExpectNothingToUndo() {
    // With no step left the caption carries no file name and the item is disabled; a test checks
    // both, as either could lag behind.
    EXPECT_EQ(Caption(), U"Undo Enter");
    EXPECT_FALSE(Enabled());
  }
  void ExpectCritical(std::u32string text) {
    // Has to be called before the action that raises the message.
    prompts().ExpectMsgBox({std::move(text), Buttons::Ok, Icon::Critical, U""});
  }
  /// The old name back with the old bytes, its entry selected and loaded.
  void ExpectBack(const fs::path& path, int index) {
    EXPECT_EQ(ReadFile(path), Track(kOld));
    // An ASSERT in a helper leaves just the helper. It is here to keep List from being asked for
    // an index that does not exist.
    ASSERT_GT(m().List1.ListCount(), index);
    EXPECT_EQ(m().List1.List(index), U(path));
    EXPECT_EQ(m().List1.ListIndex(), index);
    EXPECT_EQ(m().Text1.Text(), U(path.filename()));
    // Works for tracks written with kOld, whose title is Old. Together with the file name above it
    // shows that the track was loaded again, not merely selected.
    EXPECT_EQ(m().Text2.Text(), U"Old");
  }

 private:
  TempDir state_;
  std::optional<std::string> oldState_;
  TempDir program_;
  TempDir work_;
  FakePrompts prompts_;
  // The three services are declared before model_, which was given them, so they are destroyed
  // after it.
  HookFiles files_;
  platform::Cp932Codec codec_;
  std::unique_ptr<app::MainWindowModel> model_;
};

/// Every name in `folder` with its bytes (a link's target's).
std::map<std::string, std::string> Contents(const fs::path& folder) {
  // Keyed by name, so the order in which the folder is read does not matter and one comparison
  // finds a lost name, a leftover or a changed byte.
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(folder)) all[e.path().filename().string()] = ReadFile(e.path());
  return all;
}

// --- the roads of one Enter, each undone ---

struct Road {
  const char* name;
  bool rename;
  // Where the file goes: left in its folder, moved within the file system, or moved to another
  // one, where a plain rename cannot work and the bytes have to be copied.
  enum { Stay, SameFileSystem, OtherFileSystem } move;
};

class UndoRoads : public UndoEnter, public ::testing::WithParamInterface<Road> {};

TEST_P(UndoRoads, FileBackAtItsOldPathWithItsOldBytes) {
  const Road& road = GetParam();
  OtherFileSystemDir other(work());
  // An empty path means that this machine offers no second file system; roads that do not need one
  // still run.
  if (road.move == Road::OtherFileSystem && other.path().empty()) GTEST_SKIP() << "no second file system";
  const fs::path a = AddTrack(work("In/a.mp3"));
  // A second entry gives Enter something to go on to, which the check for index 1 below relies on.
  AddTrack(work("In/b.mp3"));
  fs::path folder = work("In");
  if (road.move == Road::SameFileSystem) folder = work("Out");
  if (road.move == Road::OtherFileSystem) folder = other.path() / "Out";
  if (road.rename) Option4(road.move == Road::Stay ? std::nullopt : std::optional(folder));
  else if (road.move != Road::Stay) {
    // Option4 would switch on renaming as well, so a move without a new name sets the Move
    // controls by hand.
    fs::create_directories(folder);
    m().Check14.SetValue(1);
    m().Combo2.SetText(U(folder));
  }
  ExpectNothingToUndo();

  EnterTitle(0, U"夜明け");
  const fs::path after = folder / (road.rename ? platform::ToPath(U"01 夜明け.mp3") : fs::path("a.mp3"));
  EXPECT_EQ(m().List1.List(0), U(after));
  ASSERT_TRUE(fs::exists(after));
  const std::string title = Cp932(U"夜明け");
  // The three characters take six bytes in CP932. Reading seven from offset 303 also checks that
  // the title field is filled up with a space.
  EXPECT_EQ(ReadFile(after).substr(kBody + 3, title.size() + 1), title + " ");
  EXPECT_EQ(Caption(), U"Undo Enter: " + U(after.filename()));
  EXPECT_TRUE(Enabled());
  // Enter went on to the next track, so the undo has to bring the selection back to 0.
  EXPECT_EQ(m().List1.ListIndex(), 1);

  Undo();
  ExpectBack(a, 0);
  // When just the tag was written, both names are the same file, which of course still exists.
  if (after != a) {
    EXPECT_FALSE(fs::exists(after));
  }
  EXPECT_EQ(m().List1.List(1), U(work("In/b.mp3")));
  // The step was used up: a successful undo does not leave it to be taken again.
  ExpectNothingToUndo();
  // No part file or other leftover in either folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(work("In")), fs::directory_iterator()), 2);
  if (folder != work("In")) {
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, UndoRoads,
                         ::testing::Values(Road{"TagOnly", false, Road::Stay}, Road{"Rename", true, Road::Stay},
                                           Road{"RenameAndMove", true, Road::SameFileSystem},
                                           Road{"RenameAndMoveAcross", true, Road::OtherFileSystem},
                                           Road{"MoveAcrossOnly", false, Road::OtherFileSystem}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- several steps ---

TEST_F(UndoEnter, ThreeEntersUndoneInTurnLatestFirst) {
  const fs::path a = AddTrack(work("a.mp3"));
  const fs::path b = AddTrack(work("b.mp3"));
  const fs::path c = AddTrack(work("c.mp3"));
  m().Check2.SetValue(1);  // option 1: the title is the name
  EnterTitle(0, U"One");
  EnterTitle(1, U"Two");
  EnterTitle(2, U"Three");
  EXPECT_EQ(m().List1.Entries(),
            (std::vector<std::u32string>{U(work("One.mp3")), U(work("Two.mp3")), U(work("Three.mp3"))}));

  // Listed in the order of undoing, latest first, so position i belongs to list entry 2 - i.
  const std::u32string captions[] = {U"Undo Enter: Three.mp3", U"Undo Enter: Two.mp3", U"Undo Enter: One.mp3"};
  const fs::path olds[] = {c, b, a};
  const char* news[] = {"Three.mp3", "Two.mp3", "One.mp3"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Caption(), captions[i]);
    EXPECT_TRUE(Enabled());
    Undo();
    // Undoing c at index 2 first leaves the other two entries under their new names until their
    // own turn.
    ExpectBack(olds[i], 2 - i);
    EXPECT_FALSE(fs::exists(work(news[i])));
  }
  ExpectNothingToUndo();
  Undo();  // nothing left: nothing happens
  EXPECT_EQ(ReadFile(a), Track(kOld));
  EXPECT_TRUE(prompts().calls().empty());
}

// Moved to another file system and back again: each way back is a new copy,
// which the earlier step must still recognise as its file.
TEST_F(UndoEnter, FileMovedAcrossAndBackReturnsStepByStep) {
  OtherFileSystemDir other(work());
  if (other.path().empty()) GTEST_SKIP() << "no second file system";
  const fs::path a = AddTrack(work("a.mp3"));
  m().Check14.SetValue(1);
  m().Combo2.SetText(U(other.path()));
  EnterTitle(0, U"First");
  ASSERT_EQ(m().List1.List(0), U(other.path() / "a.mp3"));
  // The second Enter moves the file back to where it began, under the same name. Both steps
  // therefore show the same caption and differ just in folder and tag.
  m().Combo2.SetText(U(work()));
  EnterTitle(0, U"Second");
  ASSERT_EQ(m().List1.List(0), U(a));

  Undo();
  // The first undo takes back the second Enter alone: the file is on the other file system again,
  // still holding the title of the first.
  EXPECT_EQ(ReadFile(other.path() / "a.mp3").substr(kBody + 3, 5), "First");
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(m().List1.List(0), U(other.path() / "a.mp3"));
  EXPECT_EQ(Caption(), U"Undo Enter: a.mp3");
  Undo();
  ExpectBack(a, 0);
  EXPECT_TRUE(fs::is_empty(other.path()));
  ExpectNothingToUndo();
}

/// Owner (as root), mode, ACL entries and one user attribute of `path`, in one line.
std::string Kept(const fs::path& path) {
  struct stat st {};
  // A missing file gives a text that cannot equal a real description, so the comparison fails and
  // shows why.
  if (::stat(path.c_str(), &st) != 0) return "gone";
  char rating[16] = {};
  // One byte less than the buffer is offered, so the zero-filled array stays terminated. A missing
  // attribute gives -1 and is shown as none.
  const ssize_t n = ::getxattr(path.c_str(), "user.rating", rating, sizeof rating - 1);
  std::string acl = "no ACL";
  if (acl_t a = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS)) {
    // The comma keeps the entries on one line. The text and the ACL are separate allocations, and
    // each needs its own acl_free.
    if (char* text = ::acl_to_any_text(a, nullptr, ',', 0)) {
      acl = text;
      ::acl_free(text);
    }
    ::acl_free(a);
  }
  // The mode is printed in decimal. With the ACL used below, the group bits show its mask, so 0660
  // appears as 432.
  return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
         " rating=" + (n > 0 ? std::string(rating) : "none") + " " + acl;
}

TEST_F(UndoEnter, MoveAcrossFileSystemsAndItsUndoKeepOwnerModeAclAndAttributes) {
  OtherFileSystemDir other(work());
  if (other.path().empty()) GTEST_SKIP() << "no second file system";
  const fs::path a = AddTrack(work("a.mp3"));
  // Giving a file to another user needs root, so for other users the owner part compares the same
  // user before and after.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(a.c_str(), 1000, 1000), 0);
  }
  // Before the ACL, not after it: chmod on a file with an extended ACL changes the mask, and 0640
  // would cut rw- down to r--.
  ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
  ASSERT_EQ(::setxattr(a.c_str(), "user.rating", "5", 1, 0), 0) << strerror(errno);
  acl_t acl = ::acl_from_text("u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---");
  ASSERT_EQ(::acl_set_file(a.c_str(), ACL_TYPE_ACCESS, acl), 0);
  ::acl_free(acl);
  const std::string before = Kept(a);
  // Makes sure that the attribute and the ACL really took hold. Otherwise a file without them
  // would match its copy and the test would pass for nothing.
  ASSERT_NE(before.find("rating=5 user::rw-,user:nobody:rw-"), std::string::npos) << before;

  m().Check14.SetValue(1);
  m().Combo2.SetText(U(other.path()));
  EnterTitle(0, U"First");
  ASSERT_EQ(m().List1.List(0), U(other.path() / "a.mp3"));
  EXPECT_EQ(Kept(other.path() / "a.mp3"), before) << "the window's Move";
  Undo();
  ExpectBack(a, 0);
  EXPECT_EQ(Kept(a), before) << "Undo's move back";
}

TEST_F(UndoEnter, AtMostTenThousandStepsOldestForgotten) {
  app::EnterHistory history;
  // Runs from 0 to 10000, which is one push more than the history holds. The first record, 0.mp3,
  // falls out, so 1.mp3 is now at the front.
  for (int i = 0; i <= 10000; ++i) {
    app::EnterRecord r;
    r.after = U"/x/" + platform::FromUtf8(std::to_string(i)) + U".mp3";
    history.Push(std::move(r));
  }
  EXPECT_EQ(history.Size(), 10000u);
  EXPECT_EQ(history.At(0).after, U"/x/1.mp3");
  EXPECT_EQ(history.Latest().after, U"/x/10000.mp3");
  app::MenuItem item{U"Undo Enter", false};
  // The records hold full paths, but the caption shows the file name alone.
  app::ShowUndoState(history, item);
  EXPECT_EQ(item.Caption(), U"Undo Enter: 10000.mp3");
  EXPECT_TRUE(item.Enabled());
}

// --- refused: the file is not what Enter left ---

struct Tamper {
  const char* name;
  // Receives the path that the latest Enter wrote and makes it differ in one way from what that
  // Enter left.
  std::function<void(const fs::path& file)> change;
};

class UndoRefused : public UndoEnter, public ::testing::WithParamInterface<Tamper> {};

TEST_P(UndoRefused, NothingChangedAndTheStepIsDropped) {
  const fs::path a = AddTrack(work("a.mp3"));
  AddTrack(work("b.mp3"));
  m().Check2.SetValue(1);
  EnterTitle(0, U"Blue");
  EnterTitle(1, U"Green");  // the step below the refused one
  const fs::path green = work("Green.mp3");
  // Puts the selection away from the refused entry, so that a refusal which moved it would be
  // noticed.
  m().List1.SetListIndex(0);
  GetParam().change(green);
  // Taken after the tampering, so the comparison below shows what the undo did and not what the
  // tampering did.
  const auto before = Contents(work());

  ExpectCritical(U"Cannot undo: " + U(green) + U" was changed after it was written.\r\nNothing was changed.");
  Undo();
  EXPECT_EQ(Contents(work()), before);
  EXPECT_EQ(m().List1.List(1), U(green));
  EXPECT_EQ(m().List1.ListIndex(), 0);
  EXPECT_TRUE(prompts().Finished());

  // The step is gone; the next undo takes the one before it.
  EXPECT_EQ(Caption(), U"Undo Enter: Blue.mp3");
  Undo();
  ExpectBack(a, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UndoRefused,
    ::testing::Values(Tamper{"TagBytesChanged",
                             [](const fs::path& f) {
                               std::string bytes = ReadFile(f);
                               // The file is 428 bytes long, so index 426 lies in the tag that
                               // starts at 300. The length and the letters TAG stay as they were.
                               bytes[bytes.size() - 2] = 'x';
                               WriteFile(f, bytes);
                             }},
                      Tamper{"AudioAppended", [](const fs::path& f) { WriteFile(f, ReadFile(f) + "more audio"); }},
                      Tamper{"MovedAway", [](const fs::path& f) { fs::rename(f, f.parent_path() / "elsewhere.mp3"); }},
                      Tamper{"ReplacedBySameBytes",
                             [](const fs::path& f) {
                               // The bytes are equal but belong to a new file, so comparing
                               // contents alone would not notice the exchange.
                               WriteFile(f.parent_path() / "new.mp3", ReadFile(f));
                               fs::rename(f.parent_path() / "new.mp3", f);
                             }},
                      Tamper{"ModeChanged",
                             [](const fs::path& f) {
                               // Neither the bytes nor the file's identity change here, just its
                               // permissions; even that counts as a change after the Enter.
                               fs::permissions(f, fs::perms::owner_read, fs::perm_options::remove);
                             }},
                      Tamper{"ReplacedByLinkToIt",
                             [](const fs::path& f) {
                               // Read through the link, the path still gives the same bytes of the
                               // same file, yet the name itself no longer is that file.
                               fs::rename(f, f.parent_path() / "real.mp3");
                               fs::create_symlink("real.mp3", f);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoEnter, ConversionIsRecordedAndUndoneBeforeTheEnterBeforeIt) {
  const fs::path a = AddTrack(work("a.mp3"));
  const std::string aBefore = ReadFile(a);
  const fs::path b = AddTrack(work("b.mp3"));
  const std::string bBefore = ReadFile(b);
  m().Check2.SetValue(1);
  EnterTitle(0, U"Blue");
  // The conversion works on the selected entry, which Enter has just moved on to b.
  ASSERT_EQ(m().List1.ListIndex(), 1);
  const platform::Message done{
      U"RIFF書き込み終了ナリ。\r\nID3TAGもちゃんと読みやすいように入れてね～。\r\n"
      U"以降RIFFに手出しできません。（仕様。次直しとくわ）",
      Buttons::Ok, Icon::None, U"リロードします！！"};
  prompts().ExpectMsgBox(done);
  m().ConvertToRiff();
  ASSERT_EQ(ReadFile(b).substr(0, 4), "RIFF");
  // A conversion is a step in the same history as the Enters and is shown with the same caption.
  EXPECT_EQ(Caption(), U"Undo Enter: b.mp3");

  // Converting the Enter's own file: undone first, then the Enter.
  m().List1.SetListIndex(0);
  m().Check2.SetValue(0);
  const std::string blue = ReadFile(work("Blue.mp3"));
  prompts().ExpectMsgBox(done);
  m().ConvertToRiff();
  ASSERT_EQ(ReadFile(work("Blue.mp3")).substr(0, 4), "RIFF");
  EXPECT_EQ(Caption(), U"Undo Enter: Blue.mp3");
  // Three steps are stacked now: the Enter on a, the conversion of b, and the conversion of Blue.
  // They come off in reverse, so this one gives Blue its bytes from before the conversion and
  // leaves its name alone.
  Undo();
  EXPECT_EQ(ReadFile(work("Blue.mp3")), blue);
  Undo();
  EXPECT_EQ(ReadFile(b), bBefore);
  Undo();
  EXPECT_EQ(ReadFile(a), aBefore);
  EXPECT_FALSE(fs::exists(work("Blue.mp3")));
  ExpectNothingToUndo();
}

// --- what an Enter records at all ---

TEST_F(UndoEnter, EnterThatChangedNothingIsNotRecordedAndSpoilsNoStep) {
  const fs::path a = AddTrack(work("a.mp3"));
  m().List1.SetListIndex(0);
  // KeyDown is used without typing, so the fields hold exactly what was loaded.
  m().KeyDown("Text2", app::keys::Enter, 0);  // the tag as it was, the name as it was
  ASSERT_EQ(ReadFile(a), Track(kOld));
  ExpectNothingToUndo();

  m().Check2.SetValue(1);
  EnterTitle(0, U"Blue");  // the one entry is loaded again under its new name
  const fs::path blue = work("Blue.mp3");
  const std::string entered = ReadFile(blue);
  // The same bytes written again change the file's change time: one clock
  // tick later, so that the step below must learn it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  m().KeyDown("Text2", app::keys::Enter, 0);
  ASSERT_EQ(ReadFile(blue), entered);
  // One step, not two: the repeated Enter adds none, and the undo below still goes all the way
  // back to the old name.
  EXPECT_EQ(Caption(), U"Undo Enter: Blue.mp3");

  Undo();
  ExpectBack(a, 0);
  ExpectNothingToUndo();
}

TEST_F(UndoEnter, NameCollisionRecordsTheTagAloneAndAFailedWriteNothing) {
  const fs::path a = AddTrack(work("a.mp3"));
  // Takes the name that Enter will want. The title is then written but the rename is given up, so
  // the step covers the tag alone and is shown as a.mp3.
  WriteFile(work("Blue.mp3"), "someone else");
  m().Check2.SetValue(1);
  prompts().ExpectMsgBox({U"もうその名前あるジャン。\r\n名前の変更はしないよ？", Buttons::Ok, Icon::None,
                          U"そのファイルはもう存在してるよ。"});
  EnterTitle(0, U"Blue");
  ASSERT_EQ(ReadFile(a).substr(kBody + 3, 4), "Blue");
  EXPECT_EQ(Caption(), U"Undo Enter: a.mp3");

  // A tag write that fails leaves nothing to undo behind.
  const fs::path other = AddTrack(work("other.mp3"));
  m().List1.SetListIndex(1);
  // The track is spoiled after it was loaded, so the fields are filled as usual and it is the
  // write that fails, for want of a TAG block at the end.
  WriteFile(other, std::string(500, 'x'));
  m().Check2.SetValue(0);
  ExpectCritical(U"Cannot write the tag of " + U(other) +
                 U" (it does not end in a TAG block).\r\nThe file was not changed.");
  m().KeyDown("Text2", app::keys::Enter, 0);
  // The failed Enter neither adds a step nor pushes out the one before it.
  EXPECT_EQ(Caption(), U"Undo Enter: a.mp3");

  Undo();
  ExpectBack(a, 0);
  EXPECT_EQ(ReadFile(work("Blue.mp3")), "someone else");
}

// A track that stays selected after an Enter (its new name is taken) is no
// longer the file it was loaded as: the next Enter's step starts from what
// the first one wrote, and each undo gives back its own bytes.
TEST_F(UndoEnter, TwoEntersOnATrackThatStaysSelectedAreUndoneOneByOne) {
  const fs::path a = AddTrack(work("a.mp3"));
  WriteFile(work("Taken.mp3"), "someone else");
  m().Check2.SetValue(1);
  const platform::Message taken{U"もうその名前あるジャン。\r\n名前の変更はしないよ？", Buttons::Ok, Icon::None,
                                U"そのファイルはもう存在してるよ。"};
  prompts().ExpectMsgBox(taken);
  EnterTitle(0, U"Taken");
  const std::string first = ReadFile(a);
  ASSERT_EQ(first.substr(kBody + 3, 5), "Taken");
  // The title is still Taken, so the second Enter runs into the same name and raises the same
  // message again.
  prompts().ExpectMsgBox(taken);
  m().Text3.SetText(U"Other");
  m().KeyDown("Text2", app::keys::Enter, 0);
  // The artist begins 33 bytes into the tag: three letters TAG and 30 bytes of title.
  ASSERT_EQ(ReadFile(a).substr(kBody + 33, 5), "Other");

  Undo();
  // The first undo stops at the bytes between the two Enters: title Taken, artist still the old
  // one.
  EXPECT_EQ(ReadFile(a), first);
  Undo();
  ExpectBack(a, 0);
  EXPECT_EQ(ReadFile(work("Taken.mp3")), "someone else");
}

// --- the entry: found, re-added, numbered, and the import window untouched ---

struct Gone {
  const char* name;
  bool clear;  // List Clear; otherwise Delete on the entry
};

class UndoEntryGone : public UndoEnter, public ::testing::WithParamInterface<Gone> {};

TEST_P(UndoEntryGone, FileFoundByItsPathAndIdentityAndItsEntryAddedBack) {
  AddTrack(work("a.mp3"));
  const fs::path b = AddTrack(work("b.mp3"));
  AddTrack(work("c.mp3"));
  Option4(work("Out"));
  EnterTitle(1, U"夜明け");
  // Enter has moved on to index 2, so the entry it wrote is selected again; Delete would otherwise
  // take c.
  m().List1.SetListIndex(1);
  if (GetParam().clear) m().ClickListClear();
  else m().KeyDown("List1", app::keys::Delete, 0);

  Undo();
  if (GetParam().clear) {
    ExpectBack(b, 0);
    // The undo brings back its own entry alone and does not refill the cleared list.
    EXPECT_EQ(m().List1.ListCount(), 1);
  } else {
    ExpectBack(b, 1);
    // With a and c still there, b returns to its old place between them instead of at the end.
    EXPECT_EQ(m().List1.Entries(), (std::vector<std::u32string>{U(work("a.mp3")), U(b), U(work("c.mp3"))}));
  }
  EXPECT_TRUE(fs::is_empty(work("Out")));
}

INSTANTIATE_TEST_SUITE_P(Ways, UndoEntryGone, ::testing::Values(Gone{"ListCleared", true}, Gone{"EntryDeleted", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoEnter, EntryFoundWhereverItWasMovedInTheList) {
  AddTrack(work("a.mp3"));
  const fs::path b = AddTrack(work("b.mp3"));
  m().Check2.SetValue(1);
  EnterTitle(1, U"Blue");
  m().List1.SetListIndex(1);
  // KeyDown alone swaps the two entries. Blue is now at index 0 while the step was made at index
  // 1, so the undo has to find it by its path.
  m().KeyDown("List1", app::keys::Up, app::keys::Shift);
  ASSERT_EQ(m().List1.List(0), U(work("Blue.mp3")));
  Undo();
  ExpectBack(b, 0);
  EXPECT_EQ(m().List1.ListCount(), 2);
}

TEST_F(UndoEnter, StartFromThisNumberGetsTheNumberTheEnterUsed) {
  AddTrack(work("a.mp3"));
  AddTrack(work("b.mp3"));
  m().Check12.SetValue(1);
  Option4();
  m().List1.SetListIndex(0);
  // Set after the track is selected and before Enter, which is why EnterTitle is not used here.
  m().Text8.SetText(U"05");
  m().Text2.SetText(U"Blue");
  m().KeyDown("Text2", app::keys::Enter, 0);
  ASSERT_TRUE(fs::exists(work("05 Blue.mp3")));
  // Enter counts up and keeps the leading zero, so the undo has a changed number to put back.
  EXPECT_EQ(m().Text8.Text(), U"06");
  Undo();
  ExpectBack(work("a.mp3"), 0);
  EXPECT_EQ(m().Text8.Text(), U"05");
}

TEST_F(UndoEnter, UseTxtFileRoadUndoneWithTheImportListUnchanged) {
  for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) AddTrack(work(n));
  m().Check1.SetValue(1);
  m().Check6.SetValue(1);
  auto& form2 = m().Form2();
  form2.Text1.SetText(U"Imported Artist");
  form2.Text2.SetText(U"Imported Album");
  form2.List1.AddItems({U"T1", U"T2", U"T3"});
  m().List1.SetListIndex(0);
  m().Text2.SetText(U"T1");
  m().KeyDown("Text2", app::keys::Enter, 0);
  ASSERT_EQ(m().Text2.Text(), U"T2");  // the road brought the next title
  m().KeyDown("Text2", app::keys::Enter, 0);
  ASSERT_TRUE(fs::exists(work("(T02)T2.mp3")));
  // Two Enters have used up T1 and T2, leaving the import list at its third title.
  ASSERT_EQ(form2.SelectedIndex(), 2);

  Undo();
  ExpectBack(work("b.mp3"), 1);
  EXPECT_EQ(form2.List1.Entries(), (std::vector<std::u32string>{U"T1", U"T2", U"T3"}));
  // The undo goes back one track in the main list but does not step the import list back with it.
  EXPECT_EQ(form2.SelectedIndex(), 2);
  EXPECT_EQ(form2.Artist(), U"Imported Artist");
  EXPECT_EQ(Caption(), U"Undo Enter: (T01)T1.mp3");
}

// --- the way back blocked or failing half-way ---

TEST_F(UndoEnter, OldNameTakenNowNothingChangedUntilItIsFree) {
  const fs::path a = AddTrack(work("a.mp3"));
  m().Check2.SetValue(1);
  EnterTitle(0, U"Blue");
  const std::string entered = ReadFile(work("Blue.mp3"));
  // Someone else's file now stands at the old path. Moving back over it would destroy it, so the
  // undo has to refuse.
  WriteFile(a, "a newcomer");

  ExpectCritical(U"Cannot undo: the old name " + U(a) + U" is taken by another file now.\r\nNothing was changed; " +
                 U(work("Blue.mp3")) + U" stays as it is.");
  Undo();
  EXPECT_EQ(ReadFile(a), "a newcomer");
  EXPECT_EQ(ReadFile(work("Blue.mp3")), entered);
  EXPECT_EQ(m().List1.List(0), U(work("Blue.mp3")));
  // A taken name can become free again, so this refusal keeps the step, while a file that was
  // changed loses it.
  EXPECT_EQ(Caption(), U"Undo Enter: Blue.mp3");  // kept for another try

  fs::remove(a);
  Undo();
  ExpectBack(a, 0);
}

TEST_F(UndoEnter, OldFolderGoneTheFileStaysWholeWhereItIs) {
  const fs::path a = AddTrack(work("In/a.mp3"));
  Option4(work("Out"));
  EnterTitle(0, U"Blue");
  const fs::path moved = work("Out/01 Blue.mp3");
  const std::string entered = ReadFile(moved);
  fs::remove_all(work("In"));

  ExpectCritical(U"Cannot move " + U(moved) + U" back to " + U(a) +
                 U" (No such file or directory).\r\nNothing was changed; the file stays at " + U(moved) + U".");
  Undo();
  EXPECT_EQ(ReadFile(moved), entered);
  EXPECT_EQ(m().List1.List(0), U(moved));
  EXPECT_EQ(Caption(), U"Undo Enter: 01 Blue.mp3");

  // The undo does not make the old folder again by itself. Once it is there, the step that was
  // kept works.
  fs::create_directory(work("In"));
  Undo();
  ExpectBack(a, 0);
}

TEST_F(UndoEnter, MoveBackFailingHalfWaySaysWhereTheFileIs) {
  const fs::path a = AddTrack(work("a.mp3"));
  Option4(work("Out"));
  EnterTitle(0, U"Blue");
  const fs::path moved = work("Out/01 Blue.mp3");
  const std::string entered = ReadFile(moved);

  // A copy placed at the old name, then the original could not be removed.
  files().move = [](const fs::path& from, const fs::path& to) {
    // The hook leaves a full copy and reports failure, as a move between file systems does when
    // the original cannot be deleted.
    fs::copy_file(from, to);
    return std::make_error_code(std::errc::permission_denied);
  };
  ExpectCritical(U"Cannot move " + U(moved) + U" back to " + U(a) + U" (Permission denied).\r\nThe file stays at " +
                 U(moved) + U"; a copy of it was left at " + U(a) + U".");
  Undo();
  EXPECT_EQ(ReadFile(moved), entered);
  // Both files hold the new tag: the old one is written back after the move, and that point was
  // not reached.
  EXPECT_EQ(ReadFile(a), entered);
  EXPECT_EQ(m().List1.List(0), U(moved));
  EXPECT_EQ(Caption(), U"Undo Enter: 01 Blue.mp3");
}

TEST_F(UndoEnter, MovedBackButTagNotWrittenThenTheTagAloneIsLeftToUndo) {
  const fs::path a = AddTrack(work("a.mp3"));
  AddTrack(work("b.mp3"));
  Option4(work("Out"));
  EnterTitle(0, U"Blue");
  const fs::path moved = work("Out/01 Blue.mp3");

  // Someone writes into the file's end just as it arrives.
  files().move = [this](const fs::path& from, const fs::path& to) {
    // The move itself succeeds and its result is passed on, so the undo goes on to write the tag
    // and fails there, with the file already at its old name.
    auto ec = files().RealMove(from, to);
    std::string bytes = ReadFile(to);
    bytes.back() = '\x01';
    WriteFile(to, bytes);
    return ec;
  };
  ExpectCritical(U(moved) + U" is back at " + U(a) +
                 U", but its old tag could not be written (it does not end in a TAG block).\r\n"
                 U"It still holds the tag that Enter wrote.");
  Undo();
  EXPECT_FALSE(fs::exists(moved));
  EXPECT_EQ(ReadFile(a).substr(kBody + 3, 4), "Blue");
  // The entry follows the file to its old path although the undo did not finish, so the list does
  // not point at a name that is gone.
  EXPECT_EQ(m().List1.List(0), U(a));
  EXPECT_EQ(m().List1.ListIndex(), 0);
  EXPECT_EQ(m().Text1.Text(), U"a.mp3");
  // The step is cut down to what is left of it, which is the tag on the file at its present path.
  EXPECT_EQ(Caption(), U"Undo Enter: a.mp3");

  // What is left is refused too: the file's end is not what Enter wrote.
  files().move = nullptr;
  ExpectCritical(U"Cannot undo: " + U(a) + U" was changed after it was written.\r\nNothing was changed.");
  Undo();
  ExpectNothingToUndo();
}

// --- the history on disk, across sessions ---

/// " (Dec 24)" for today: the day an earlier session's step shows.
std::u32string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // A fixed table keeps the month names in English whatever the locale. tm_mon counts from 0, so
  // December is entry 11, and the day gets no leading zero.
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return platform::FromUtf8(std::string(" (") + months[local.tm_mon] + " " + std::to_string(local.tm_mday) + ")");
}

TEST_F(UndoEnter, EntersOfAnEarlierSessionAreUndoneAfterARestart) {
  const fs::path a = AddTrack(work("In/a.mp3"));
  const fs::path b = AddTrack(work("In/b.mp3"));
  Option4(work("Out"));
  EnterTitle(0, U"夜明け");
  EnterTitle(1, U"Two");
  const fs::path movedA = work("Out") / platform::ToPath(U"01 夜明け.mp3");
  // Read from the list instead of spelled out, so the test does not depend on the number the
  // second track was given.
  const fs::path movedB = platform::ToPath(m().List1.List(1));
  ASSERT_TRUE(fs::exists(movedA));
  ASSERT_EQ(movedB.parent_path(), work("Out"));
  ASSERT_TRUE(fs::exists(movedB));

  Restart();
  // The track list does not survive a restart, so the undo has to add the entry back instead of
  // finding it.
  EXPECT_EQ(m().List1.ListCount(), 0);
  // A step from an earlier session shows its day after the file name, which steps of the running
  // session do not.
  EXPECT_EQ(Caption(), U"Undo Enter: " + U(movedB.filename()) + Today());
  EXPECT_TRUE(Enabled());
  Undo();
  EXPECT_EQ(ReadFile(b), Track(kOld));
  EXPECT_FALSE(fs::exists(movedB));
  // The entry comes back, at its old place when the list holds fewer.
  EXPECT_EQ(m().List1.List(0), U(b));
  EXPECT_EQ(Caption(), U"Undo Enter: 01 夜明け.mp3" + Today());

  // Undone steps stay undone through the next restart.
  Restart();
  EXPECT_EQ(Caption(), U"Undo Enter: 01 夜明け.mp3" + Today());
  Undo();
  EXPECT_EQ(ReadFile(a), Track(kOld));
  EXPECT_FALSE(fs::exists(movedA));
  ExpectNothingToUndo();
  // Also checks that taking back the very last step reached the disk, and not just the window's
  // memory.
  Restart();
  ExpectNothingToUndo();
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(UndoEnter, AnEarlierSessionsStepWhoseFileChangedSinceIsLeftAlone) {
  const fs::path a = AddTrack(work("a.mp3"));
  EnterTitle(0, U"New");
  Restart();
  std::string changed = ReadFile(a);
  // Byte 10 lies in the audio, well before the tag at 300, so the length, name and tag are still
  // as Enter left them.
  changed[10] = 'x';
  WriteFile(a, changed);
  ExpectCritical(U"Cannot undo: " + U(a) + U" was changed after it was written.\r\nNothing was changed.");
  Undo();
  EXPECT_EQ(ReadFile(a), changed);
  ExpectNothingToUndo();
  EXPECT_TRUE(prompts().Finished());
}

TEST_F(UndoEnter, TwoWindowsNeverBothUndoOneStep) {
  const fs::path a = AddTrack(work("a.mp3"));
  Option4();
  EnterTitle(0, U"New");
  const fs::path renamed = work("01 New.mp3");
  FakePrompts otherPrompts;
  // Opened after the Enter, so it learns of the step from the history on disk and shows it with a
  // day, like one from an earlier session.
  auto other = Another(otherPrompts);
  EXPECT_EQ(other->UndoEnterItem.Caption(), U"Undo Enter: 01 New.mp3" + Today());
  other->UndoEnter();
  EXPECT_EQ(ReadFile(a), Track(kOld));
  // The first window's own step was taken back by the other: it does nothing.
  ExpectCritical(U"Cannot undo: the Enter on " + U(renamed) +
                 U" was undone already by another Quillmar.\r\nNothing was changed.");
  // The first window still has the step in memory. It has to find out from the shared history that
  // the step is used up, then say so and drop it without touching the file.
  Undo();
  EXPECT_EQ(ReadFile(a), Track(kOld));
  EXPECT_FALSE(fs::exists(renamed));
  ExpectNothingToUndo();
  EXPECT_TRUE(prompts().Finished());
  EXPECT_TRUE(otherPrompts.Finished());
}

TEST_F(UndoEnter, EveryStepGoesToTheHistoryBeforeItsChangeAndIsMarkedDoneAfter) {
  AddTrack(work("a.mp3"));
  Option4();
  EnterTitle(0, U"New");
  // What the window writes every few seconds.
  m().SyncHistory();
  // A second reader on the same folder sees what is on disk, independent of what the window holds
  // in memory.
  state::UndoHistory h(historyFile().parent_path());
  const auto c = h.Load();
  ASSERT_EQ(c.steps.size(), 1u);
  const state::UndoStep& s = c.steps[0];
  EXPECT_EQ(s.origin, state::StepOrigin::Window);
  EXPECT_EQ(s.before, work("a.mp3"));
  EXPECT_EQ(s.targets, std::vector<std::string>{work("01 New.mp3")});
  EXPECT_EQ(s.after, work("01 New.mp3"));
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.blockBefore, kOld);
  // Everything from the tag's start to the end of the file, so the step holds both tag blocks in
  // full and not just the fields that changed.
  EXPECT_EQ(s.blockAfter, ReadFile(work("01 New.mp3")).substr(kBody));
  struct stat st {};
  ASSERT_EQ(::stat(historyFile().c_str(), &st), 0);
  // The history is readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quillmar::testing
