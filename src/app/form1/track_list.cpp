/*
 * Fills, empties and reorders the track list. Paths from drops and dialogs are made absolute on
 * the way in, so an entry still names the same file after the current folder changes. A drop
 * reports unusable paths on the error stream, whereas Add Folder shows a message.
 */
#include <iostream>

#include "app/dialogs.h"
#include "app/folder_entries.h"
#include "app/form1/main_window_model.h"
#include "platform/absolute_path.h"
#include "platform/utf8.h"

namespace quillmar::app {

void MainWindowModel::Drop(std::vector<std::u32string> paths) {
  // Hidden while the entries go in, so that the list is redrawn once.
  List1.SetVisible(false);
  platform::MakeAbsoluteNow(paths);
  List1.AddItems(ExpandFolders(std::move(paths), services_.files, std::cerr));
  if (List1.ListCount() > 0) List1.SetListIndex(0);
  List1.SetVisible(true);
}

void MainWindowModel::ClickAddFile() {
  // The program's current folder stands for the drive the original opened on.
  std::u32string path =
      modCmOpen::ShowOpenFileDialog(services_.prompts, platform::Window::Main, modCmOpen::kMp3Filter, CurrentFolder());
  if (!path.empty()) List1.AddItem(platform::AbsoluteNow(path));
}

void MainWindowModel::ClickAddFolder() {
  const std::u32string folder = platform::AbsoluteNow(BrowseForFolder(services_.prompts, kAddFolderTitle));
  if (folder.empty()) return;
  // Set before the listing, so the choice is kept even when the folder cannot be listed;
  // ClickAddFile opens its dialog there.
  SetCurrentFolder(folder);

  std::error_code ec;
  const std::vector<std::string> names = services_.files.ListMp3Files(platform::ToPath(folder), ec);
  if (ec) {
    services_.prompts.MsgBox({U"Cannot list the folder " + folder + U" (" + platform::FromUtf8(ec.message()) +
                                  U").\r\nThe track list was left unchanged.",
                              platform::Buttons::Ok, platform::Icon::Critical, U""});
    return;
  }
  List1.AddItems(FolderEntries(folder, names));
}

void MainWindowModel::ClickListClear() { List1.Clear(); }

void MainWindowModel::RemoveSelectedEntry() {
  const int i = List1.ListIndex();
  if (i < 0) return;
  List1.RemoveItem(i);
  if (List1.ListCount() == 0) return;
  // The entry that moved up into the gap is selected, or the new last one: removing index 2 of
  // three leaves two, so 1 is chosen.
  List1.SetListIndex(i == List1.ListCount() ? i - 1 : i);
}

void MainWindowModel::MoveEntryUp() {
  const int i = List1.ListIndex();
  if (i <= 0) return;
  std::u32string entry = List1.List(i);
  // The old copy slips to i + 1: A B C with i = 2 becomes A C B C, and removing index 3 leaves A C
  // B.
  List1.InsertItem(i - 1, std::move(entry));
  List1.RemoveItem(i + 1);
  List1.SetListIndex(i);
}

void MainWindowModel::MoveEntryDown() {
  const int i = List1.ListIndex();
  if (i < 0 || i >= List1.ListCount() - 1) return;
  std::u32string entry = List1.List(i);
  // Past the next entry, and at most at the list's end thanks to the check above: A B C with i = 0
  // becomes A B A C, then B A C.
  List1.InsertItem(i + 2, std::move(entry));
  List1.RemoveItem(i);
  List1.SetListIndex(i);
}

}  // namespace quillmar::app
