#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace quillmar::riff {

/// The hidden name beside `to` that a move across file systems copies into
/// before renaming it into place (platform::PosixFiles); a stop during such a
/// move leaves it behind.
std::filesystem::path PartialCopyOf(const std::filesystem::path& to);

/// The fixed names of a conversion's files in one temporary folder.
struct TempFiles {
  std::filesystem::path folder;

  std::filesystem::path Head() const { return folder / "temphead.bin"; }
  std::filesystem::path Body() const { return folder / "temp1.tmp"; }
  std::filesystem::path Joined() const { return folder / "temp2.tmp"; }
  std::filesystem::path Journal() const { return folder / "quillmar-convert.journal"; }
  /// Every name a conversion leaves here while it runs, the journal last.
  std::vector<std::filesystem::path> All() const {
    return {Head(), Body(), PartialCopyOf(Body()), Joined(), Journal()};
  }
};

/// $XDG_STATE_HOME/quillmar, or ~/.local/state/quillmar; empty when there is no home.
std::filesystem::path UserStateFolder();

/// A folder (not a link) whose owner write bit is set and that this process may write into.
bool IsWritableFolder(const std::filesystem::path& folder);

/// The program folder when it is writable; otherwise the per-user state
/// folder, created with mode 0700 when missing. Sets `ec` when neither will do.
std::filesystem::path ChooseTempFolder(const std::filesystem::path& programFolder, std::error_code& ec);

/// The first of `temp.All()` that exists in any form (a link included); empty when none.
std::filesystem::path FirstLeftover(const TempFiles& temp);

}  // namespace quillmar::riff
