#pragma once

#include <filesystem>

namespace quillmar::platform {

/// The per-user settings folder: $XDG_CONFIG_HOME/quillmar, or
/// `home`/.config/quillmar when that is unset, empty or not absolute; empty
/// when there is no absolute home either. Either argument may be null.
std::filesystem::path UserSettingsFolder(const char* xdgConfigHome, const char* home);

/// The same for this process: its environment, and the password entry's home
/// when HOME is unset.
std::filesystem::path UserSettingsFolder();

}  // namespace quillmar::platform
