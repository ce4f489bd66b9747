// Placeholders until the RIFF conversion lands; each goes as it is built.
#include "app/main_window_model.h"
#include "riff/conversion.h"

namespace quillmar::riff {
bool CanConvertSelectedTrack(app::MainWindowModel&) { return false; }
bool ConvertSelectedTrack(app::MainWindowModel&, const std::string&) { return false; }
void RecoverInterruptedConversion(app::MainWindowModel&) {}
}  // namespace quillmar::riff

namespace quillmar::app {
void MainWindowModel::ConvertToRiff() {}
void MainWindowModel::ConvertToId3() {}
}  // namespace quillmar::app
