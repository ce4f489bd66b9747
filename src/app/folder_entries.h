#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quillmar::app {

/// The track-list entries of the MP3 files `names` listed in `folder`.
std::vector<std::u32string> FolderEntries(const std::u32string& folder, const std::vector<std::string>& names);

/// Paths from the command line or a drop as track-list entries: a folder
/// gives the MP3 files in it as Add Folder does (not those of its
/// subfolders); a path that exists but is neither a regular file nor a
/// folder, or a folder that cannot be listed, is left out after one line on
/// `err`; every other path stays as it is, in its place.
std::vector<std::u32string> ExpandFolders(std::vector<std::u32string> paths, platform::Files& files, std::ostream& err);

}  // namespace quillmar::app
