#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/prompts.h"

namespace quillmar::app {
class MainWindowModel;
}

namespace quillmar::naming {

/// The message shown when a text for the file name holds a forbidden character.
platform::Message ForbiddenCharsMessage();

/// The texts a new name is made of, as the boxes hold them.
struct NameParts {
  std::u32string title, artist, album, prefix, number, suffix, nameBox;
};

/// The ticked naming option that wins (in the order 1, 2, 4, 3, 5); 0 when none is.
int ChosenNamingOption(const app::MainWindowModel& model);
/// The new file name that naming option `option` (1 to 5) gives.
std::u32string NewFileName(int option, const NameParts& parts);
/// `name` in the folder of `path`; just `name` when the path names no folder.
std::u32string InSameFolder(std::u32string_view path, const std::u32string& name);

inline constexpr int kRenameTries = 20;
inline constexpr std::chrono::milliseconds kRenamePause{100};

/// Renames the selected track after the winning naming option and rewrites
/// its entry; false when the command ends here (a collision or a failure,
/// each after its message).
bool RenameSelectedTrack(app::MainWindowModel& model);

/// Selects the entry after the selected one (the first after the last), then
/// refreshes the name box and, with "Use TXT File", takes the imported texts.
void SelectNextTrack(app::MainWindowModel& model);

}  // namespace quillmar::naming
