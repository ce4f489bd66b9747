/*
 * Runs the import window's reactions: a title file chosen in a dialog is read, parsed into artist,
 * album and titles, put into the window's own controls and then handed to the main window through
 * ImportHost. The read is finished before a control is touched, so a cancelled dialog or a failed
 * read leaves the earlier content in place. Closing goes through the main window's check box first
 * and hides this window last.
 */
#include "app/import_window/import_window_model.h"

#include "app/dialogs.h"
#include "import/import_file.h"
#include "platform/utf8.h"

namespace quillmar::app {
namespace {

// Completes the sentence that ClickLoad starts, so each listed text is a clause without a full
// stop. Other codes fall back to the error code's own message.
std::u32string Reason(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory) return U"it does not exist";
  if (ec == std::errc::permission_denied) return U"permission was denied";
  if (ec == std::errc::is_a_directory) return U"it is a folder";
  if (ec == std::errc::invalid_argument) return U"it is not a regular file";
  if (ec == std::errc::file_too_large) return U"it is larger than 64 MiB";
  if (ec == std::errc::value_too_large) return U"it holds more than 1,000,000 titles";
  return platform::FromUtf8(ec.message());
}

}  // namespace

ImportWindowModel::ImportWindowModel(ImportHost& host, platform::Prompts& prompts, const platform::Codec& codec)
    : host_(host), prompts_(prompts), codec_(codec) {}

void ImportWindowModel::Show() {
  if (visible_) return;
  // Set before the signal, so a listener that asks Visible() gets the new state.
  visible_ = true;
  VisibilityChanged.Emit();
}

void ImportWindowModel::Hide() {
  if (!visible_) return;
  visible_ = false;
  VisibilityChanged.Emit();
}

void ImportWindowModel::ClickLoad() {
  const std::u32string path = app::modCmOpen::ShowOpenFileDialog(prompts_, platform::Window::Import,
                                                                 app::modCmOpen::kImportFilter, host_.CurrentFolder());
  if (path.empty()) return;

  std::error_code ec;
  const std::string bytes = import::ReadImportTitleBytes(platform::ToPath(path), ec);
  if (ec) {
    prompts_.MsgBox({U"Cannot read the title file \"" + path + U"\": " + Reason(ec) + U". Nothing was changed.",
                     platform::Buttons::Ok, platform::Icon::Critical, U""});
    return;
  }
  import::ImportTitleFile file = import::ParseImportFile(codec_, bytes);

  Text1.SetText(std::move(file.artist));
  Text2.SetText(std::move(file.album));
  List1.AddItems(std::move(file.titles));
  // Copies: the main window's reactions run while these are in use.
  const std::u32string artist = Text1.Text();
  const std::u32string album = Text2.Text();
  // A file without titles hands over an empty title; entry 0 is read only when it exists.
  const std::u32string title = List1.ListCount() > 0 ? List1.List(0) : std::u32string();
  host_.TakeImportedFields(artist, album, title);
}

void ImportWindowModel::ClickClear() {
  List1.Clear();
  Text1.SetText({});
  Text2.SetText({});
}

void ImportWindowModel::QueryClose() {
  app::CheckBox& useTxtFile = host_.UseTxtFile();
  if (useTxtFile.Value() != 0) useTxtFile.SetValue(0);
  // A closed window is not on screen, whatever the box's reaction did.
  Hide();
}

}  // namespace quillmar::app
