#pragma once

// The window's program names its settings files through app/ still.
#include "settings/settings_files.h"

namespace quillmar::app {
using settings::kSettingsFileNames;
using settings::SettingsFilePath;
}  // namespace quillmar::app
