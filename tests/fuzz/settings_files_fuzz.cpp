// Any bytes as config.txt, Move2.txt and the two genre files: the lines are
// the bytes cut at CR LF, CR and LF and nothing else, read as UTF-8 or code
// page 932 as the lines used show, each position of
// config.txt ticks its box exactly when it holds "1", and every genre
// number reads as a decimal number would.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/cp932_codec.h"
#include "settings/settings_files.h"
#include "tag/genre_table.h"
#include "text_lines_reference.h"

namespace {

#define Check(ok) \
  ((ok) ? (void)0 : (std::fprintf(stderr, "invariant broken: %s (line %d)\n", #ok, __LINE__), std::abort()))

namespace settings = quillmar::settings;
namespace tag = quillmar::tag;

/// The lines put back together: each followed by the end that stood there.
void CheckLinesRebuildBytes(std::string_view bytes, const std::vector<std::string>& lines) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    Check(line.find_first_of("\r\n") == std::string::npos);
    Check(bytes.substr(pos, line.size()) == line);
    pos += line.size();
    if (pos == bytes.size()) {
      Check(i + 1 == lines.size());
      break;
    }
    Check(bytes[pos] == '\r' || bytes[pos] == '\n');
    pos += bytes.substr(pos, 2) == "\r\n" ? 2 : 1;
  }
  Check(pos == bytes.size());
}

/// The number at the start of `text` with spaces and tabs taken out, by strtod.
double DecimalValue(std::u32string_view text) {
  std::string s;
  for (char32_t c : text)
    if (c != U' ' && c != U'\t') s.push_back(c < 0x80 ? static_cast<char>(c) : '#');
  std::size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) number.push_back(s[i++]), ++digits;
  if (i < s.size() && s[i] == '.') {
    number.push_back(s[i++]);
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) number.push_back(s[i++]), ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && std::string_view("eEdD").find(s[i]) != std::string_view::npos) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
    const std::size_t first = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) exponent.push_back(s[j++]);
    if (j > first) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

bool SameValue(double a, double b) {
  if (std::fabs(a) < 1e-300 && std::fabs(b) < 1e-300) return true;  // underflow reads as 0 either way
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quillmar::platform::Cp932Codec codec;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> lines = settings::SplitLines(bytes);
  CheckLinesRebuildBytes(bytes, lines);
  for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{156}}) {
    const auto some = settings::SplitLines(bytes, limit);
    Check(some.size() == std::min(limit, lines.size()));
    Check(std::equal(some.begin(), some.end(), lines.begin()));
  }

  // config.txt: the first line alone decides.
  const settings::ConfigTicks ticks = settings::ParseConfig(codec, bytes);
  const auto firstLines = quillmar::fuzz::ReferenceLines(codec, bytes, 1);
  const std::u32string first = firstLines.empty() ? std::u32string() : firstLines.front();
  for (std::size_t i = 0; i < settings::kConfigPositions; ++i)
    Check(ticks[i] == (i < first.size() && first[i] == U'1'));
  const std::size_t end = bytes.find_first_of("\r\n");
  if (end != std::string_view::npos) {
    std::string changed(bytes.substr(0, end + 1));
    changed += "11111111111111\r\n";
    Check(settings::ParseConfig(codec, changed) == ticks);
  }

  // Move2.txt: one entry a line, empty ones too, in file order.
  const auto folders = settings::ParseMove2(codec, bytes);
  Check(folders == quillmar::fuzz::ReferenceLines(codec, bytes));

  // The genre files: the first half of the input names, the second numbers.
  const std::string_view names = bytes.substr(0, size / 2), numbers = bytes.substr(size / 2);
  const tag::GenreTable table = tag::ParseGenreTable(codec, names, numbers);
  // Only the 156 lines used decide how a genre file reads.
  const auto nameLines = quillmar::fuzz::ReferenceLines(codec, names, tag::GenreTable::kEntries);
  const auto numberLines = quillmar::fuzz::ReferenceLines(codec, numbers, tag::GenreTable::kEntries);
  Check(table.GenreNames[0].empty() && table.GenreNumbers[0].empty());
  for (std::size_t n = 1; n <= tag::GenreTable::kEntries; ++n) {
    Check(table.GenreNames[n] == (n <= nameLines.size() ? nameLines[n - 1] : std::u32string()));
    Check(table.GenreNumbers[n] == (n <= numberLines.size() ? numberLines[n - 1] : std::u32string()));
    const std::u32string& number = table.GenreNumbers[n];
    const double value = tag::GenreNumberValue(number);
    Check(SameValue(value, DecimalValue(number)));
    const auto byte = tag::GenreByteFromNumber(number);
    Check(byte.has_value() == (value >= 0 && value <= 255 && value == std::floor(value)));
    if (byte) Check(*byte == value);
  }
  // The two lookups agree with the table they read: a name found for a
  // byte stands in an entry whose number has that value.
  std::vector<double> values(tag::GenreTable::kEntries + 1);
  std::vector<int> genres = {0, 1, 255};
  for (std::size_t n = 1; n <= tag::GenreTable::kEntries; ++n) {
    values[n] = tag::GenreNumberValue(table.GenreNumbers[n]);
    if (auto b = tag::GenreByteFromNumber(table.GenreNumbers[n]); b && genres.size() < 8) genres.push_back(*b);
  }
  for (int g : genres) {
    const std::u32string name = tag::GenreNameOf(table, static_cast<std::uint8_t>(g));
    std::u32string last;
    for (std::size_t n = 1; n <= tag::GenreTable::kEntries; ++n)
      if (values[n] == g) last = table.GenreNames[n];
    Check(name == last);
  }
  for (const std::u32string& name : {first, table.GenreNames[1], table.GenreNames[155]}) {
    const auto found = tag::GenreByteOf(table, name);
    std::optional<std::uint8_t> last;
    for (std::size_t n = 1; n < tag::GenreTable::kEntries; ++n)
      if (table.GenreNames[n] == name)
        if (auto b = tag::GenreByteFromNumber(table.GenreNumbers[n])) last = b;
    Check(found == last);
  }
  return 0;
}
