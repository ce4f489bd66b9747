#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/file_identity.h"
#include "platform/unique_fd.h"

namespace quillmar::tag {

/// "P changed on disk since it was loaded.\r\nThe file was not changed."
std::u32string ChangedOnDiskMessage(const std::u32string& path);

/// Identity of the file `path` names now, looked at as it was loaded: through
/// a final link only when it was a link then.
platform::FileIdentity CurrentIdentity(const std::filesystem::path& path, bool throughLink, std::error_code& ec);

/// platform::NotExpectedFile() when `path` names another inode than the one
/// `loaded` describes, a link that was not there, or nothing was loaded;
/// nothing otherwise (a file that is gone, a folder or a change of content
/// is left to the write's own checks, which name it). With `now`, the
/// identity looked at goes there when the look succeeded (all zero otherwise).
std::error_code CheckStillLoaded(const std::filesystem::path& path, const std::optional<platform::LoadedFile>& loaded,
                                 platform::FileIdentity* now = nullptr);

/// As CheckStillLoaded, for a file about to be written: a file that was no
/// link when loaded is opened for writing (no link followed) into `open` and
/// looked at through it, so that the write needs neither a look by name nor
/// an open of its own. `open` stays closed when the file cannot be opened so
/// (read-only, gone): the look by name then tells as CheckStillLoaded does.
std::error_code CheckStillLoadedForWrite(const std::filesystem::path& path,
                                         const std::optional<platform::LoadedFile>& loaded, platform::FileIdentity& now,
                                         platform::UniqueFd& open);

/// After the program's own change of the loaded file (its mode, say): the
/// identity it has now, when it is still the same inode of the same length.
void TakeOwnChange(const std::filesystem::path& path, std::optional<platform::LoadedFile>& loaded);

}  // namespace quillmar::tag
