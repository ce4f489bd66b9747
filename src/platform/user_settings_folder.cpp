/*
 * Picks the per-user settings folder from two base folders; the overload without arguments
 * collects them and leaves the choice to the other.
 */
#include "platform/user_settings_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillmar::platform {

std::filesystem::path UserSettingsFolder(const char* xdgConfigHome, const char* home) {
  // A relative value is not valid here and counts as unset.
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::filesystem::path(xdgConfigHome) / "quillmar";
  if (home && home[0] == '/') return std::filesystem::path(home) / ".config" / "quillmar";
  return {};
}

std::filesystem::path UserSettingsFolder() {
  const char* home = std::getenv("HOME");
  // Only an unset HOME asks the password database; an empty one is passed on and rejected as not
  // absolute.
  if (!home) {
    const passwd* pw = ::getpwuid(::geteuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  return UserSettingsFolder(std::getenv("XDG_CONFIG_HOME"), home);
}

}  // namespace quillmar::platform
