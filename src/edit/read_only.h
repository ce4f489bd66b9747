#pragma once

#include <cstdint>

#include "naming/track_file.h"

namespace quillmar::edit {

/// Read-only as the command line asks about it: no owner write bit, or no
/// right to write.
bool IsReadOnly(std::uint32_t attributes, bool writable);

/// Puts back the attribute that was cleared only for a write that did not
/// happen; a file gone meanwhile has nothing left to protect.
void RestoreReadOnly(naming::TrackFile& control);

}  // namespace quillmar::edit
