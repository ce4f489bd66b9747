#pragma once

#include <string>

#include "app/controls.h"
#include "platform/codec.h"
#include "platform/prompts.h"

namespace quillmar::app {

/// What the import window needs of the main window.
class ImportHost {
 public:
  virtual ~ImportHost() = default;
  /// Sets the main window's artist (Text3), album (Text4) and title (Text2), in that order.
  virtual void TakeImportedFields(const std::u32string& artist, const std::u32string& album,
                                  const std::u32string& title) = 0;
  /// The main window's "Use TXT File" box (Check6).
  virtual app::CheckBox& UseTxtFile() = 0;
  /// The program's current folder, where Load's dialog opens.
  virtual std::u32string CurrentFolder() const = 0;
};

/// The import window Form2 ("Import from TXT") as state plus reactions.
class ImportWindowModel {
 public:
  ImportWindowModel(ImportHost& host, platform::Prompts& prompts, const platform::Codec& codec);
  ImportWindowModel(const ImportWindowModel&) = delete;
  ImportWindowModel& operator=(const ImportWindowModel&) = delete;

  static const app::WindowSpec& Definition();

  app::ListBox List1;  // titles
  app::EditBox Text1;  // artist
  app::EditBox Text2;  // album
  app::Label Label1{U"artist"};
  app::Label Label2{U"album"};
  app::Label Label3{U"title"};

  bool Visible() const { return visible_; }
  void Show();
  void Hide();
  app::Signal VisibilityChanged;

  void ClickLoad();   // Command1
  void ClickClear();  // Command2
  /// Its own close box. Clears the main window's Check6 when ticked; the
  /// owner then destroys this window with its content.
  void QueryClose();

  // What the main window reads.
  int TitleCount() const { return List1.ListCount(); }
  const std::u32string& Title(int index) const { return List1.List(index); }
  int SelectedIndex() const { return List1.ListIndex(); }
  void SetSelectedIndex(int index) { List1.SetListIndex(index); }
  const std::u32string& Artist() const { return Text1.Text(); }
  const std::u32string& Album() const { return Text2.Text(); }

 private:
  ImportHost& host_;
  platform::Prompts& prompts_;
  const platform::Codec& codec_;
  bool visible_ = false;
};

}  // namespace quillmar::app
