// Placeholders until the import window lands; each goes as it is built.
#include "import/import_window_model.h"

namespace quillmar::import {
ImportTitleFile ParseImportTitleFile(const platform::Codec&, std::string_view) { return {}; }
ImportWindowModel::ImportWindowModel(ImportHost& host, platform::Prompts& prompts, const platform::Codec& codec)
    : host_(host), prompts_(prompts), codec_(codec) {}
const app::WindowSpec& ImportWindowModel::Spec() { static const app::WindowSpec s; return s; }
void ImportWindowModel::Show() { visible_ = true; }
void ImportWindowModel::Hide() { visible_ = false; }
void ImportWindowModel::ClickLoad() {}
void ImportWindowModel::ClickClear() {}
void ImportWindowModel::QueryClose() {}
}  // namespace quillmar::import
