/*
 * Builds the genre table from two settings files, names first and then numbers. Each falls back to
 * its built-in list on its own, so a failed read of one does not discard the other.
 */
#include "app/genre_files.h"

#include "app/settings_files.h"
#include "platform/text_file.h"

namespace quillmar::app {
namespace {

std::vector<std::u32string> GenreLines(const platform::Codec& codec, const std::filesystem::path& path,
                                       std::vector<std::u32string> (*fallback)(), const UnreadableSetting& unreadable) {
  std::error_code ec;
  const std::string bytes = ReadSettingsFile(path, ec, tag::GenreTable::kEntries);
  if (ec) {
    unreadable(path, ec);
    return fallback();
  }
  return platform::DecodeTextLines(codec, bytes, tag::GenreTable::kEntries);
}

}  // namespace

tag::GenreTable ReadGenreFiles(const platform::Codec& codec, const std::filesystem::path& userFolder,
                               const std::filesystem::path& programFolder, const UnreadableSetting& unreadable) {
  const auto names = GenreLines(codec, SettingsFilePath("genrestr.txt", userFolder, programFolder),
                                &tag::DefaultGenreNameLines, unreadable);
  const auto numbers = GenreLines(codec, SettingsFilePath("genrenum.txt", userFolder, programFolder),
                                  &tag::DefaultGenreNumberLines, unreadable);
  // The two lists may come from different places, for example names from the user's file and
  // numbers from the built-in lines, and they are combined only here.
  return tag::GenreTableFromLines(names, numbers);
}

}  // namespace quillmar::app
