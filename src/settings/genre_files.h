#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/codec.h"
#include "platform/text_file.h"
#include "tag/genre_table.h"

namespace quillmar::settings {

/// Called for a genre file that cannot be read; the built-in list stands in for it.
using UnreadableSetting = std::function<void(const std::filesystem::path&, const std::error_code&)>;

/// The genre table from genrestr.txt and genrenum.txt, each taken from the
/// user's settings folder when it is there, else from the program folder.
tag::GenreTable ReadGenreFiles(const platform::Codec& codec, const std::filesystem::path& userFolder,
                               const std::filesystem::path& programFolder, const UnreadableSetting& unreadable);

/// The lines of one genre file as read (or the built-in lines standing in for
/// it), decoded only when asked: a short run needs one or two names, not all.
class GenreFileLines {
 public:
  GenreFileLines(const platform::Codec& codec, std::string bytes);
  explicit GenreFileLines(std::vector<std::u32string> builtIn);
  GenreFileLines(GenreFileLines&&) noexcept = default;
  GenreFileLines& operator=(GenreFileLines&&) noexcept = default;

  /// Entry n (1 for the first line) as text; empty past the last line.
  std::u32string Entry(std::size_t n) const;
  /// Whether Entry(n) == text, without decoding where the bytes decide it.
  bool EntryIs(std::size_t n, std::u32string_view text) const;
  /// All entries 1..kEntries as text, as the genre table holds them.
  std::vector<std::u32string> All() const;

 private:
  const platform::Codec* codec_ = nullptr;
  std::unique_ptr<const std::string> bytes_;  // where lines_ points: it never moves
  platform::TextLines lines_;
  std::vector<std::u32string> builtIn_;
  bool fromFile_ = false;
};

/// The two genre files read as ReadGenreFiles reads them, with the same
/// messages in the same order.
struct GenreFiles {
  GenreFileLines names, numbers;
};
GenreFiles ReadGenreFileLines(const platform::Codec& codec, const std::filesystem::path& userFolder,
                              const std::filesystem::path& programFolder, const UnreadableSetting& unreadable);

}  // namespace quillmar::settings
