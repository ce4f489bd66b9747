// Placeholders until the apply road lands; each goes as it is built.
#include "app/main_window_model.h"
#include "naming/cls_file.h"

namespace quillmar::naming {
FileNotFound::FileNotFound(std::u32string path) : std::runtime_error("file not found"), path_(std::move(path)) {}
clsFile::clsFile(platform::Files& files, platform::Prompts& prompts) : files_(files), prompts_(prompts) {}
}  // namespace quillmar::naming

namespace quillmar::app {
void MainWindowModel::ApplyTrack() {}
void MainWindowModel::ClickTo() {}
}  // namespace quillmar::app
