/*
 * Decides whether a track counts as read-only and sets that attribute again, ignoring a file that
 * no longer exists.
 */
#include "edit/read_only.h"

#include "platform/files.h"

namespace quillmar::edit {

bool IsReadOnly(std::uint32_t attributes, bool writable) {
  return (attributes & platform::attr::ReadOnly) != 0 || !writable;
}

void RestoreReadOnly(naming::TrackFile& control) {
  try {
    (void)control.SetReadOnly(true);
  } catch (const naming::FileNotFound&) {
  }
}

}  // namespace quillmar::edit
