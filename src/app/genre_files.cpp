#include "app/genre_files.h"

#include "app/settings_files.h"

namespace quillmar::app {
namespace {

std::vector<std::u32string> GenreLines(const platform::Codec& codec, const std::filesystem::path& path,
                                       std::vector<std::u32string> (*fallback)(), const UnreadableSetting& unreadable) {
  std::error_code ec;
  const std::string bytes = ReadSettingsFile(path, ec);
  if (ec) {
    unreadable(path, ec);
    return fallback();
  }
  std::vector<std::u32string> lines;
  for (const auto& line : SplitLines(bytes, tag::GenreTable::kEntries)) lines.push_back(codec.Decode(line));
  return lines;
}

}  // namespace

tag::GenreTable ReadGenreFiles(const platform::Codec& codec, const std::filesystem::path& folder,
                               const UnreadableSetting& unreadable) {
  const auto names = GenreLines(codec, folder / "genrestr.txt", &tag::DefaultGenreNameLines, unreadable);
  const auto numbers = GenreLines(codec, folder / "genrenum.txt", &tag::DefaultGenreNumberLines, unreadable);
  return tag::GenreTableFromLines(names, numbers);
}

}  // namespace quillmar::app
