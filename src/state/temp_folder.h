#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace quillmar::state {

/// The hidden name beside `to` that an earlier build's move across file
/// systems copied into before renaming it into place; a stop during such a
/// move left it behind.
std::filesystem::path PartialCopyOf(const std::filesystem::path& to);

/// The fixed names an earlier build's conversion used in its temporary folder.
struct TempFiles {
  std::filesystem::path folder;

  std::filesystem::path Head() const { return folder / "temphead.bin"; }
  std::filesystem::path Body() const { return folder / "temp1.tmp"; }
  std::filesystem::path Joined() const { return folder / "temp2.tmp"; }
  std::filesystem::path Journal() const { return folder / "quillmar-convert.journal"; }
};

/// $XDG_STATE_HOME/quillmar, or ~/.local/state/quillmar; empty when there is no home.
std::filesystem::path UserStateFolder();

/// Creates each missing level of `folder` with mode 0700.
std::error_code MakeFolders(const std::filesystem::path& folder);

/// A folder (not a link) whose owner write bit is set and that this process may write into.
bool IsWritableFolder(const std::filesystem::path& folder);

/// The program folder when it is writable; otherwise the per-user state
/// folder, created with mode 0700 when missing. Sets `ec` when neither will do.
std::filesystem::path ChooseTempFolder(const std::filesystem::path& programFolder, std::error_code& ec);

}  // namespace quillmar::state
