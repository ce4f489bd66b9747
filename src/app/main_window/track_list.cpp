/*
 * Fills and reorders the track list. Dropped paths, a picked file and a picked folder are made
 * absolute before they become entries, and dropped folders are expanded. Removing and moving work
 * on the selected entry's index and do nothing without a selection.
 */
#include <iostream>

#include "app/dialogs.h"
#include "app/folder_entries.h"
#include "app/main_window/main_window_model.h"
#include "platform/absolute_path.h"
#include "platform/utf8.h"

namespace quillmar::app {

void MainWindowModel::Drop(std::vector<std::u32string> paths) {
  // Hidden while the entries go in, so that the list is redrawn once.
  TrackList().SetVisible(false);
  platform::MakeAbsoluteNow(paths);
  TrackList().AddItems(ExpandFolders(std::move(paths), services_.files, std::cerr));
  if (TrackList().ListCount() > 0) TrackList().SetListIndex(0);
  TrackList().SetVisible(true);
}

void MainWindowModel::ClickAddFile() {
  // The program's current folder stands for the drive the original opened on.
  std::u32string path =
      modCmOpen::ShowOpenFileDialog(services_.prompts, platform::Window::Main, modCmOpen::kMp3Filter, CurrentFolder());
  if (!path.empty()) TrackList().AddItem(platform::AbsoluteNow(path));
}

void MainWindowModel::ClickAddFolder() {
  const std::u32string folder = platform::AbsoluteNow(BrowseForFolder(services_.prompts, kAddFolderTitle));
  if (folder.empty()) return;
  // Set before the listing, so it stays the current folder even when the listing fails.
  SetCurrentFolder(folder);

  std::error_code ec;
  const std::vector<std::string> names = services_.files.ListMp3Files(platform::ToPath(folder), ec);
  if (ec) {
    services_.prompts.MsgBox({U"Cannot list the folder " + folder + U" (" + platform::FromUtf8(ec.message()) +
                                  U").\r\nThe track list was left unchanged.",
                              platform::Buttons::Ok, platform::Icon::Critical, U""});
    return;
  }
  TrackList().AddItems(FolderEntries(folder, names));
}

void MainWindowModel::ClickListClear() { TrackList().Clear(); }

void MainWindowModel::RemoveSelectedEntry() {
  const int i = TrackList().ListIndex();
  if (i < 0) return;
  TrackList().RemoveItem(i);
  if (TrackList().ListCount() == 0) return;
  // Removing the last of three entries (i = 2) leaves a count of 2, so index 1 is selected;
  // otherwise the entry that moved into position i is.
  TrackList().SetListIndex(i == TrackList().ListCount() ? i - 1 : i);
}

void MainWindowModel::MoveEntryUp() {
  const int i = TrackList().ListIndex();
  if (i <= 0) return;
  std::u32string entry = TrackList().List(i);
  // With i = 2 the copy goes in at 1 and pushes the original to 3, hence the removal at i + 1.
  TrackList().InsertItem(i - 1, std::move(entry));
  TrackList().RemoveItem(i + 1);
  TrackList().SetListIndex(i);
}

void MainWindowModel::MoveEntryDown() {
  const int i = TrackList().ListIndex();
  if (i < 0 || i >= TrackList().ListCount() - 1) return;
  std::u32string entry = TrackList().List(i);
  // With i = 2 the copy goes in at 4 and drops to 3 once the original goes; the check above keeps
  // i + 2 within the count.
  TrackList().InsertItem(i + 2, std::move(entry));
  TrackList().RemoveItem(i);
  TrackList().SetListIndex(i);
}

}  // namespace quillmar::app
