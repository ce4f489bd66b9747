#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/codec.h"
#include "tag/genre_table.h"

namespace quillmar::app {

/// Called for a genre file that cannot be read; the built-in list stands in for it.
using UnreadableSetting = std::function<void(const std::filesystem::path&, const std::error_code&)>;

/// The genre table from genrestr.txt and genrenum.txt, each taken from the
/// user's settings folder when it is there, else from the program folder.
tag::GenreTable ReadGenreFiles(const platform::Codec& codec, const std::filesystem::path& userFolder,
                               const std::filesystem::path& programFolder, const UnreadableSetting& unreadable);

}  // namespace quillmar::app
