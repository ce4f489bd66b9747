#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/controls.h"
#include "platform/codec.h"
#include "platform/prompts.h"

namespace quillmar::import {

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

/// The lines of an import file: artist, album, then one title a line. Lines
/// end at CR LF, CR or LF; a missing line is an empty text.
struct ImportTitleFile {
  std::u32string artist;
  std::u32string album;
  std::vector<std::u32string> titles;
};
/// A final line end does not start another line; UTF-8 or code page 932 as
/// the bytes show; bytes that do not decode become U+30FB.
ImportTitleFile ParseImportTitleFile(const platform::Codec& codec, std::string_view bytes);
/// A title file larger than this, or holding more titles than that, is refused.
inline constexpr std::size_t kTitleFileCap = std::size_t{64} << 20;
inline constexpr std::size_t kMaxTitles = 1000000;
/// The whole content of the file at `path`; sets `ec` when it cannot be read:
/// is_a_directory for a folder, invalid_argument for anything else that is
/// not a regular file, file_too_large past kTitleFileCap, value_too_large
/// past kMaxTitles titles (read no further than one line beyond).
std::string ReadImportTitleBytes(const std::filesystem::path& path, std::error_code& ec);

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

}  // namespace quillmar::import
