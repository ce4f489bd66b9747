#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"

namespace quillmar::tag {

/// Genre names and numbers as the genre files give them, line n -> entry n.
/// Entry 0 is never used; there is room for entries 1 to 156 and no more.
struct GenreTable {
  static constexpr int kEntries = 156;
  std::array<std::u32string, kEntries + 1> GenreNames;
  std::array<std::u32string, kEntries + 1> GenreNumbers;  // as written in the file
  /// For each genre byte, the entry whose name GenreNameOf gives (0: none),
  /// worked out once by GenreTableFromLines, which fills every table read:
  /// a track shown would otherwise read the numbers again.
  std::array<std::uint8_t, 256> NameEntryOf{};
  bool Indexed = false;

  bool operator==(const GenreTable&) const = default;
};

/// Shown when no entry carries the genre byte; also what an empty box gives.
inline constexpr std::u32string_view kNoGenreText = U"[No Genre]";
inline constexpr std::u32string_view kNoSuchGenreMessage = U"そんなジャンル無いぞ。";
/// The name that always stands for genre 255.
inline constexpr std::u32string_view kDefaultGenreName = U"Anime(J)";
inline constexpr std::uint8_t kDefaultGenreByte = 255;

struct GenreEntry {
  std::u32string_view name;
  std::uint8_t number;
};
/// The genre box's fixed list, in its order, with the number the shipped
/// genre files give each name.
const std::array<GenreEntry, GenreTable::kEntries>& BuiltInGenres();
/// The names of the genre box, in order.
std::vector<std::u32string> GenreBoxNames();

/// Lines 1..156 of the two files into the table; later lines are not read.
GenreTable GenreTableFromLines(const std::vector<std::u32string>& names, const std::vector<std::u32string>& numbers);
/// The same, taking the lines over.
GenreTable GenreTableFromLines(std::vector<std::u32string>&& names, std::vector<std::u32string>&& numbers);
/// The table from the bytes of genrestr.txt and genrenum.txt (UTF-8 or code page 932).
GenreTable ParseGenreTable(const platform::Codec& codec, std::string_view namesBytes, std::string_view numbersBytes);
/// What the shipped genre files parse to.
GenreTable DefaultGenreTable();
std::vector<std::u32string> DefaultGenreNameLines();
std::vector<std::u32string> DefaultGenreNumberLines();

/// A number text read as a decimal number: spaces and tabs are skipped,
/// reading stops at the first character that cannot continue the number, and
/// a text without a leading number reads as 0.
double GenreNumberValue(std::u32string_view text);
/// The number text as a genre byte, when its value is a whole number from 0 to 255.
std::optional<std::uint8_t> GenreByteFromNumber(std::u32string_view text);

/// Name of the last entry 1..156 whose number equals `genre`; empty when none does.
std::u32string GenreNameOf(const GenreTable& table, std::uint8_t genre);
/// Number of the last entry 1..155 named exactly `name` whose number is a
/// genre byte; nothing when no such entry exists. Entry 156 is never compared.
std::optional<std::uint8_t> GenreByteOf(const GenreTable& table, std::u32string_view name);

}  // namespace quillmar::tag
