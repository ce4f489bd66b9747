#pragma once

#include <string>

#include "platform/prompts.h"

namespace quillmar::app {

/// Titles of the folder dialog, as each caller passes them.
inline const std::u32string kAddFolderTitle = U"ﾌｫﾙﾀﾞを選択してください";
inline const std::u32string kDestinationTitle = U"フォルダを選択してください";

std::u32string BrowseForFolder(platform::Prompts& prompts, const std::u32string& title);

namespace modCmOpen {

/// Filter texts: pairs of description and pattern, each item followed by U+0000.
inline const std::u32string kMp3Filter{U"mp3(*.mp3)\0*.mp3\0", 17};
inline const std::u32string kTextFilter{U"ﾃｷｽﾄﾌｧｲﾙ(*.TXT)\0*.txt\0", 22};
/// The import window's: the title file first, then cue sheets, CDDB files (freedb names them by the
/// disc id alone) and all files; the content decides how a file is read.
inline const std::u32string kImportFilter =
    kTextFilter +
    std::u32string(U"Cue sheets(*.cue)\0*.cue\0CDDB files(*.cddb *.xmcd)\0*.cddb;*.xmcd\0All files(*)\0*\0", 79);

std::u32string ShowOpenFileDialog(platform::Prompts& prompts, platform::Window owner, const std::u32string& filter,
                                  const std::u32string& initialFolder);

}  // namespace modCmOpen

}  // namespace quillmar::app
