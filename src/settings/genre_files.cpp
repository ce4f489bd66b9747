/*
 * Reads the genre name and number files and gives their lines as text, one at a time or all at
 * once. Each file is found through SettingsFilePath and read into a GenreFileLines, which falls
 * back to a built-in list when reading fails. ReadGenreFiles decodes both files whole to make the
 * genre table, while ReadGenreFileLines leaves the decoding to the caller's requests.
 */
#include "settings/genre_files.h"

#include <algorithm>

#include "settings/settings_files.h"

namespace quillmar::settings {
namespace {

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool IsAscii(std::u32string_view s) {
  for (char32_t c : s)
    if (c >= 0x80) return false;
  return true;
}

// The fallback is passed as a function, so the built-in list is made only when the file cannot be
// read.
GenreFileLines GenreLines(const platform::Codec& codec, const std::filesystem::path& path,
                          std::vector<std::u32string> (*fallback)(), const UnreadableSetting& unreadable) {
  std::error_code ec;
  std::string bytes = ReadSettingsFile(path, ec, tag::GenreTable::kEntries);
  if (ec) {
    unreadable(path, ec);
    return GenreFileLines(fallback());
  }
  return GenreFileLines(codec, std::move(bytes));
}

}  // namespace

// The lines point into the string on the heap, so moving this object leaves them valid; a short
// string held directly could take its characters along to a new address. The codec is kept by
// pointer and must outlive the object.
GenreFileLines::GenreFileLines(const platform::Codec& codec, std::string bytes)
    : codec_(&codec), bytes_(std::make_unique<const std::string>(std::move(bytes))), fromFile_(true) {
  lines_ = platform::SplitTextLines(*bytes_, tag::GenreTable::kEntries);
}

GenreFileLines::GenreFileLines(std::vector<std::u32string> builtIn) : builtIn_(std::move(builtIn)) {}

std::u32string GenreFileLines::Entry(std::size_t n) const {
  // Entries count from 1; without this test n - 1 would wrap round to a huge index.
  if (n == 0) return {};
  if (!fromFile_) return n <= builtIn_.size() ? builtIn_[n - 1] : std::u32string();
  if (n > lines_.lines.size()) return {};
  return platform::DecodeTextLine(*codec_, lines_.encoding, lines_.lines[n - 1]);
}

bool GenreFileLines::EntryIs(std::size_t n, std::u32string_view text) const {
  if (fromFile_ && n >= 1 && n <= lines_.lines.size()) {
    // ASCII bytes decode to the same characters in code page 932 and in UTF-8.
    const std::string_view line = lines_.lines[n - 1];
    // Both sides must be ASCII for the bytes to decide; otherwise the entry is decoded and
    // compared below.
    if (IsAscii(line) && IsAscii(text))
      return line.size() == text.size() && std::equal(line.begin(), line.end(), text.begin());
  }
  return Entry(n) == text;
}

std::vector<std::u32string> GenreFileLines::All() const {
  if (!fromFile_) return builtIn_;
  std::vector<std::u32string> all;
  all.reserve(lines_.lines.size());
  for (std::string_view line : lines_.lines) all.push_back(platform::DecodeTextLine(*codec_, lines_.encoding, line));
  return all;
}

GenreFiles ReadGenreFileLines(const platform::Codec& codec, const std::filesystem::path& userFolder,
                              const std::filesystem::path& programFolder, const UnreadableSetting& unreadable) {
  // Braces evaluate their items from left to right, so trouble with the names file is reported
  // before trouble with the numbers file.
  return {GenreLines(codec, SettingsFilePath("genrestr.txt", userFolder, programFolder), &tag::DefaultGenreNameLines,
                     unreadable),
          GenreLines(codec, SettingsFilePath("genrenum.txt", userFolder, programFolder), &tag::DefaultGenreNumberLines,
                     unreadable)};
}

tag::GenreTable ReadGenreFiles(const platform::Codec& codec, const std::filesystem::path& userFolder,
                               const std::filesystem::path& programFolder, const UnreadableSetting& unreadable) {
  const GenreFiles files = ReadGenreFileLines(codec, userFolder, programFolder, unreadable);
  return tag::GenreTableFromLines(files.names.All(), files.numbers.All());
}

}  // namespace quillmar::settings
