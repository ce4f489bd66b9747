/*
 * Holds the built-in genre list and turns lines of names and numbers, from files or from that
 * list, into a GenreTable that is searched by byte or by name. Tables are filled through
 * GenreTableFromLines, which indexes the numbers last, so that GenreNameOf can answer by one array
 * access. Both directions rest on GenreNumberValue, which reads number texts leniently, and
 * GenreByteFromNumber, which lets through only whole values that fit a byte.
 */
#include "tag/genre_table.h"

#include <cmath>

#include "platform/decimal.h"
#include "platform/text_file.h"

namespace quillmar::tag {
namespace {

// Order matters: position i here becomes line i + 1 of the default lines and so entry i + 1 of the
// default table, as well as the position in the genre box.
constexpr std::array<GenreEntry, GenreTable::kEntries> kBuiltIn{{
    {U"A Cappella", 123},
    {U"Acid", 34},
    {U"Acid Juzz", 74},
    {U"Acid Punk", 73},
    {U"Acoustic", 99},
    {U"ALt.Rock", 40},
    {U"ALternative", 20},
    {U"Ambient", 26},
    {U"Anime", 145},
    {U"Avantgarda", 90},
    {U"Ballad", 116},
    {U"Bass", 41},
    {U"Beat", 135},
    {U"Bebob", 85},
    {U"Big Band", 96},
    {U"Black Metal", 138},
    {U"Bluegrass", 89},
    {U"Blues", 0},
    {U"Booty Bass", 107},
    {U"BritPop", 132},
    {U"Cabaret", 65},
    {U"Celtic", 88},
    {U"Chamber Music", 104},
    {U"Chanson", 102},
    {U"Chorus", 97},
    {U"Christian Gangsta Rap", 136},
    {U"Christian Rap", 61},
    {U"Christian Rock", 141},
    {U"Classic Rock", 1},
    {U"Classical", 32},
    {U"Club", 112},
    {U"Club-House", 128},
    {U"Comedy", 57},
    {U"Contemporary Christian", 140},
    {U"Country", 2},
    {U"Crossover", 139},
    {U"Cult", 58},
    {U"Dance", 3},
    {U"Dance Hall", 125},
    {U"Darkwave", 50},
    {U"Death Metal", 22},
    {U"Disco", 4},
    {U"Dream", 55},
    {U"Drum & Bass", 127},
    {U"Drum Solo", 122},
    {U"Duet", 120},
    {U"Easy Listening", 98},
    {U"Electronic", 52},
    {U"Ethnic", 48},
    {U"Eurodance", 54},
    {U"Euro-House", 124},
    {U"Euro-Techno", 25},
    {U"Fast-Fusion", 84},
    {U"Folk", 80},
    {U"Folk/Rock", 81},
    {U"Folklore", 115},
    {U"Freestyle", 119},
    {U"Funk", 5},
    {U"Fusion", 30},
    {U"Game", 36},
    {U"Gangsta", 59},
    {U"Goa", 126},
    {U"Gospel", 38},
    {U"Gothic", 49},
    {U"Gothic Rock", 91},
    {U"Grunge", 6},
    {U"Hard Rock", 79},
    {U"Hardcore", 129},
    {U"Heavy Metal", 137},
    {U"Hip-Hop", 7},
    {U"House", 35},
    {U"Humour", 100},
    {U"Indie", 131},
    {U"Industrial", 19},
    {U"Instrumental", 33},
    {U"Instrumental Pop", 46},
    {U"Instrumental Rock", 47},
    {U"Jazz", 8},
    {U"Jazz+Funk", 29},
    {U"JPop", 146},
    {U"Jungle", 63},
    {U"Latin", 86},
    {U"Lo-Fi", 71},
    {U"Meditative", 45},
    {U"Merengue", 142},
    {U"Metal", 9},
    {U"Musical", 77},
    {U"National Folk", 82},
    {U"Native American", 64},
    {U"Negerpunk", 133},
    {U"New Age", 10},
    {U"New Wave", 66},
    {U"Noise", 39},
    {U"Oldies", 11},
    {U"Opera", 103},
    {U"Other", 12},
    {U"Phythmic Soul", 118},
    {U"Polka", 75},
    {U"Polsk Punk", 134},
    {U"Pop", 13},
    {U"Pop/Funk", 62},
    {U"Pop-Folk", 53},
    {U"Porn Groove", 109},
    {U"Power Ballad", 117},
    {U"Pranks", 23},
    {U"Primus", 108},
    {U"Progressive Rock", 92},
    {U"Psychadelic", 67},
    {U"Psychedelic Rock", 93},
    {U"Punk", 43},
    {U"Punk Rock", 121},
    {U"R&B", 14},
    {U"Rap", 15},
    {U"Rave", 68},
    {U"Reggae", 16},
    {U"Retro", 76},
    {U"Revival", 87},
    {U"Rock", 17},
    {U"Rock & Roll", 78},
    {U"Salsa", 143},
    {U"Samba", 114},
    {U"Satire", 110},
    {U"Showtunes", 69},
    {U"Ska", 21},
    {U"Slow Jam", 111},
    {U"Slow Rock", 95},
    {U"Sonata", 105},
    {U"Soul", 42},
    {U"Sound Clip", 37},
    {U"SoundTrack", 24},
    {U"Southern Rock", 56},
    {U"Space", 44},
    {U"Speech", 101},
    {U"Swing", 83},
    {U"Symphonic Rock", 94},
    {U"Symphony", 106},
    {U"Synthpop", 147},
    {U"Tango", 113},
    {U"Techno", 18},
    {U"Techno-Industrial", 51},
    {U"Terror", 130},
    {U"Thrash Metal", 144},
    {U"Top 40", 60},
    {U"Trailer", 70},
    {U"Trance", 31},
    {U"Tribal", 72},
    {U"Trip-Hop", 27},
    {U"Vocal", 28},
    {U"Heavy Rock(J)", 248},
    {U"Doom Rock(J)", 249},
    {U"J-POP(J)", 250},
    {U"Seiyu(J)", 251},
    {U"Tecno Ambient(J)", 252},
    {U"Moemoe(J)", 253},
    {U"Tokusatsu(J)", 254},
    {U"Anime(J)", 255},
}};

std::u32string Decimal(int n) {
  std::u32string s;
  for (char c : std::to_string(n)) s.push_back(static_cast<char32_t>(c));
  return s;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

const std::array<GenreEntry, GenreTable::kEntries>& BuiltInGenres() { return kBuiltIn; }

std::vector<std::u32string> GenreBoxNames() {
  std::vector<std::u32string> names;
  names.reserve(kBuiltIn.size());
  for (const auto& e : kBuiltIn) names.emplace_back(e.name);
  return names;
}

namespace {

// Must run after GenreNumbers is filled, and again if the numbers change, since GenreNameOf trusts
// the index once Indexed is set. A byte that no entry carries keeps 0 and so leads to the empty
// entry 0. With entries 3 and 9 both numbered "17", NameEntryOf[17] ends as 9.
void IndexNames(GenreTable& t) {
  // Later entries overwrite earlier ones: the last match wins.
  for (std::size_t n = 1; n <= GenreTable::kEntries; ++n)
    if (const auto b = GenreByteFromNumber(t.GenreNumbers[n])) t.NameEntryOf[*b] = static_cast<std::uint8_t>(n);
  t.Indexed = true;
}

}  // namespace

// Line n - 1 of each vector goes to entry n. The two lists may differ in length: an entry without
// a line keeps an empty name or number text.
GenreTable GenreTableFromLines(const std::vector<std::u32string>& names, const std::vector<std::u32string>& numbers) {
  GenreTable t;
  for (std::size_t n = 1; n <= GenreTable::kEntries && n <= names.size(); ++n) t.GenreNames[n] = names[n - 1];
  for (std::size_t n = 1; n <= GenreTable::kEntries && n <= numbers.size(); ++n) t.GenreNumbers[n] = numbers[n - 1];
  IndexNames(t);
  return t;
}

// Leaves the lines moved from, so the caller must not rely on their contents afterwards.
// ParseGenreTable and DefaultGenreTable pass temporaries and land here.
GenreTable GenreTableFromLines(std::vector<std::u32string>&& names, std::vector<std::u32string>&& numbers) {
  GenreTable t;
  for (std::size_t n = 1; n <= GenreTable::kEntries && n <= names.size(); ++n)
    t.GenreNames[n] = std::move(names[n - 1]);
  for (std::size_t n = 1; n <= GenreTable::kEntries && n <= numbers.size(); ++n)
    t.GenreNumbers[n] = std::move(numbers[n - 1]);
  IndexNames(t);
  return t;
}

// The line limit handed to the decoder is the table's capacity, as further lines would have no
// entry to go to.
GenreTable ParseGenreTable(const platform::Codec& codec, std::string_view namesBytes, std::string_view numbersBytes) {
  return GenreTableFromLines(platform::DecodeTextLines(codec, namesBytes, GenreTable::kEntries),
                             platform::DecodeTextLines(codec, numbersBytes, GenreTable::kEntries));
}

std::vector<std::u32string> DefaultGenreNameLines() { return GenreBoxNames(); }

std::vector<std::u32string> DefaultGenreNumberLines() {
  std::vector<std::u32string> numbers;
  numbers.reserve(kBuiltIn.size());
  for (const auto& e : kBuiltIn) numbers.push_back(Decimal(e.number));
  return numbers;
}

GenreTable DefaultGenreTable() { return GenreTableFromLines(DefaultGenreNameLines(), DefaultGenreNumberLines()); }

double GenreNumberValue(std::u32string_view text) {
  // Plain digits, the usual case, without building a copy: every track
  // shown reads all 156 numbers.
  if (!text.empty() && text.size() <= 9) {
    // Nine digits at most reach this loop, so the largest value, 999999999, fits an int. Leading
    // zeros do no harm: "017" gives 0, 1, 17.
    int plain = 0;
    bool onlyDigits = true;
    for (char32_t c : text) {
      if (!IsDigit(c)) {
        onlyDigits = false;
        break;
      }
      plain = plain * 10 + static_cast<int>(c - U'0');
    }
    if (onlyDigits) return plain;
  }
  // Only characters a decimal number can hold are copied, so the ASCII copy
  // is exact.
  std::string mantissa, exponent;
  // The flags mark how far the number has got: a sign counts only before anything else in its
  // part, and one point only in the mantissa. So "5-3" stops at the minus and reads as 5, while "1
  // 2" reads as 12 because the space is skipped.
  bool started = false, point = false, inExponent = false, exponentStarted = false;
  for (char32_t c : text) {
    if (c == U' ' || c == U'\t') continue;
    std::string& part = inExponent ? exponent : mantissa;
    bool& partStarted = inExponent ? exponentStarted : started;
    if (IsDigit(c)) {
      part.push_back(static_cast<char>(c));
      partStarted = true;
    } else if ((c == U'-' || c == U'+') && !partStarted) {
      if (c == U'-') part.push_back('-');
      partStarted = true;
    } else if (c == U'.' && !point && !inExponent) {
      // A point also counts as a start, so a sign right after it ends the number.
      mantissa.push_back('.');
      point = started = true;
    } else if ((c == U'e' || c == U'E' || c == U'd' || c == U'D') && !inExponent &&
               mantissa.find_first_of("0123456789") != std::string::npos) {
      // Reached only when the mantissa has a digit. The letter itself is not stored; a plain 'e'
      // is put in later, so "1d2" becomes "1e2" and reads as 100.
      inExponent = true;
    } else {
      break;
    }
  }
  // A lone sign or point is no number and must not reach the decimal parser.
  if (mantissa.find_first_of("0123456789") == std::string::npos) return 0;
  std::string number = mantissa;
  // An exponent without digits does not count.
  if (exponent.find_first_of("0123456789") != std::string::npos) number += "e" + exponent;
  const std::optional<double> value = platform::DecimalValue(number);
  if (!value) {
    // The text is well formed by now, so a missing value is taken as one out of double's range:
    // too small with a negative exponent, giving 0, otherwise too large, giving an infinity with
    // the mantissa's sign. GenreByteFromNumber then rejects the infinity.
    if (!exponent.empty() && exponent.front() == '-') return 0;
    return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  return *value;
}

// An empty text or one without a leading number has the value 0 and therefore gives byte 0, not
// nothing.
std::optional<std::uint8_t> GenreByteFromNumber(std::u32string_view text) {
  const double v = GenreNumberValue(text);
  // The range test is written negated so that a NaN fails it too, and it comes before the cast,
  // which is undefined for values outside the byte's range. "1.7e1" gives 17; "17.5" and "256"
  // give nothing.
  if (!(v >= 0 && v <= 255) || v != std::floor(v)) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

// The index and the search below give the same entry; the search serves a table filled without
// GenreTableFromLines.
std::u32string GenreNameOf(const GenreTable& table, std::uint8_t genre) {
  if (table.Indexed) return table.GenreNames[table.NameEntryOf[genre]];  // entry 0 is always empty
  // The last match wins, so the search runs from the end and stops at the first.
  for (int n = GenreTable::kEntries; n >= 1; --n)
    if (GenreNumberValue(table.GenreNumbers[static_cast<std::size_t>(n)]) == genre)
      return table.GenreNames[static_cast<std::size_t>(n)];
  return {};
}

// Runs forward to the end instead of stopping at a match, so a later usable duplicate replaces an
// earlier one. If entry 3 and entry 9 share a name and hold "17" and "300", entry 9 is passed over
// and the answer stays 17.
std::optional<std::uint8_t> GenreByteOf(const GenreTable& table, std::u32string_view name) {
  std::optional<std::uint8_t> found;
  for (int n = 1; n <= GenreTable::kEntries - 1; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (table.GenreNames[i] != name) continue;
    // A number that is no genre byte would write a wrong byte: no match.
    if (auto b = GenreByteFromNumber(table.GenreNumbers[i])) found = b;
  }
  return found;
}

}  // namespace quillmar::tag
