#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "naming/new_file_name.h"
#include "naming/rename_file.h"
#include "platform/prompts.h"

namespace quillmar::app {

class MainWindowModel;

/// The message shown when a text for the file name holds a forbidden character.
platform::Message ForbiddenCharsMessage();

/// The ticked naming option that wins (in the order 1, 2, 4, 3, 5); 0 when none is.
int ChosenNamingOption(const app::MainWindowModel& model);

/// The texts the new name is made of, as the boxes hold them, or with
/// full-width forms for the characters a name may not hold when
/// "Full-width Characters in Names" is ticked.
naming::NameParts NewNameParts(const app::MainWindowModel& model);
/// The same for the texts `parts` instead of the boxes'.
naming::NameParts NewNameParts(const app::MainWindowModel& model, naming::NameParts parts);

using naming::kRenamePause;
using naming::kRenameTries;

/// Renames the selected track after the winning naming option and rewrites
/// its entry; false when the command ends here (a collision or a failure,
/// each after its message).
bool RenameSelectedTrack(app::MainWindowModel& model);
/// The same with the texts `parts` instead of the boxes'.
bool RenameSelectedTrack(app::MainWindowModel& model, const naming::NameParts& parts);

/// Selects the entry after the selected one (the first after the last), then
/// refreshes the name box and, with "Use TXT File", takes the imported texts.
void SelectNextTrack(app::MainWindowModel& model);

}  // namespace quillmar::app
