// Placeholders until the window model lands; each goes as it is built.
#include "app/main_window_model.h"

namespace quillmar::app {
void MainWindowModel::WireReactions() {}
// The static is built on the first call and lives until the program ends, so the returned
// reference stays valid and each call gives the same object.
const WindowSpec& MainWindowModel::Spec() { static const WindowSpec s; return s; }
void MainWindowModel::Startup(const std::vector<std::u32string>&) {}
void MainWindowModel::Shutdown() {}
void MainWindowModel::Drop(const std::vector<std::u32string>&) {}
void MainWindowModel::ClickAddFile() {}
void MainWindowModel::ClickAddFolder() {}
void MainWindowModel::ClickListClear() {}
void MainWindowModel::KeyDown(std::string_view, int, int) {}
// The argument is taken by value and left unread; the result is an empty string.
std::u32string MainWindowModel::AddCommandLineFiles(std::u32string) { return {}; }
void MainWindowModel::LoadSelectedTrack() {}
void MainWindowModel::ShowGenreName() {}
void MainWindowModel::SetGenreFromName() {}
void MainWindowModel::RemoveSelectedEntry() {}
void MainWindowModel::MoveEntryUp() {}
void MainWindowModel::MoveEntryDown() {}
}  // namespace quillmar::app
