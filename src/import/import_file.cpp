#include "import/import_file.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "platform/text_file.h"

namespace quillmar::import {
namespace {

using platform::TextEncoding;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool Blank(char32_t c) { return c == U' ' || c == U'\t'; }
bool Blank(char c) { return c == ' ' || c == '\t'; }

template <typename View>
View TrimFront(View s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  return s;
}
template <typename View>
View Trim(View s) {
  s = TrimFront(s);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// The first word of a line (blanks before it skipped), in capitals; only
/// ASCII letters count, so a word of another script is never a command.
std::string FirstWord(std::string_view line) {
  line = TrimFront(line);
  std::string word;
  for (char c : line) {
    if (Blank(c)) break;
    word.push_back(Upper(c));
  }
  return word;
}

bool IsCueCommand(std::string_view word) {
  for (std::string_view c : {"REM", "FILE", "PERFORMER", "TITLE", "SONGWRITER", "CATALOG", "CDTEXTFILE", "TRACK",
                             "INDEX", "PREGAP", "POSTGAP", "FLAGS", "ISRC"})
    if (word == c) return true;
  return false;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The CDDB keyword of a line "KEYWORD=value", empty for any other line.
std::string_view CddbKeyword(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return Trim(line.substr(0, eq));
}

/// The track index of a TTITLEn keyword.
std::optional<std::size_t> TrackTitleIndex(std::string_view keyword) {
  if (!keyword.starts_with("TTITLE")) return std::nullopt;
  const std::string_view digits = keyword.substr(6);
  // Seven digits are past any cap and cannot overflow.
  if (!AllDigits(digits) || digits.size() > 7) return std::nullopt;
  std::size_t n = 0;
  for (char c : digits) n = n * 10 + static_cast<std::size_t>(c - '0');
  return n;
}

bool IsCddbKeyword(std::string_view keyword) {
  for (std::string_view k : {"DISCID", "DTITLE", "DYEAR", "DGENRE", "EXTD", "PLAYORDER"})
    if (keyword == k) return true;
  if (TrackTitleIndex(keyword)) return true;
  return keyword.starts_with("EXTT") && AllDigits(keyword.substr(4));
}

bool IsCddbTitleLine(std::string_view line) {
  const std::string_view k = CddbKeyword(line);
  return k == "DTITLE" || TrackTitleIndex(k).has_value();
}

bool IsCddb(const std::vector<std::string_view>& lines) {
  auto first = std::find_if(lines.begin(), lines.end(), [](std::string_view l) { return !Trim(l).empty(); });
  if (first == lines.end()) return false;
  const std::string_view head = TrimFront(*first);
  if (!head.starts_with('#') && !IsCddbKeyword(CddbKeyword(head))) return false;
  return std::any_of(first, lines.end(), IsCddbTitleLine);
}

/// "TRACK 01 AUDIO": a band called Track on a title file's first line is not one.
bool IsTrackLine(std::string_view line) {
  line = TrimFront(line).substr(5);
  line = TrimFront(line);
  const auto end = std::find_if(line.begin(), line.end(), [](char c) { return Blank(c); });
  const std::string_view number(line.data(), static_cast<std::size_t>(end - line.begin()));
  return AllDigits(number) && !Trim(line.substr(number.size())).empty();
}

/// A command some ripper added ("ARRANGER", "UPC_EAN ..."): a word in
/// capitals as written, with a value after it.
bool IsOtherCueCommand(std::string_view line) {
  line = TrimFront(line);
  std::size_t n = 0;
  while (n < line.size() && ((line[n] >= 'A' && line[n] <= 'Z') || line[n] == '_')) ++n;
  return n >= 2 && n < line.size() && Blank(line[n]) && !Trim(line.substr(n)).empty();
}

bool IsCueSheet(const std::vector<std::string_view>& lines) {
  // Commands of other programs are taken only once a FILE line shows that
  // this is a cue sheet, so that no title file's first lines pass for one.
  bool other = false, file = false;
  for (std::string_view line : lines) {
    if (Trim(line).empty()) continue;
    const std::string word = FirstWord(line);
    if (word == "FILE") file = true;
    if (!IsCueCommand(word)) {
      if (!IsOtherCueCommand(line)) return false;
      other = true;
      continue;
    }
    if (word == "TRACK") return IsTrackLine(line) && (!other || file);
  }
  return false;
}

/// The value after a cue command: the text inside its quotes (up to the last
/// quote of the line, so that a quote inside a title survives), or the rest
/// of the line without blanks around it.
std::u32string CueValue(std::u32string_view line) {
  line = TrimFront(line);
  while (!line.empty() && !Blank(line.front())) line.remove_prefix(1);
  line = Trim(line);
  if (!line.empty() && line.front() == U'"') {
    const auto last = line.rfind(U'"');
    if (last > 0) return std::u32string(line.substr(1, last - 1));
    return std::u32string(line.substr(1));
  }
  return std::u32string(line);
}

/// CDDB's escapes: "\n" and "\t" become a space (a title holds neither), "\\" a backslash.
std::u32string Unescape(std::u32string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'\\' && i + 1 < s.size()) {
      const char32_t next = s[i + 1];
      if (next == U'n' || next == U't') {
        out.push_back(U' ');
        ++i;
        continue;
      }
      if (next == U'\\') {
        out.push_back(U'\\');
        ++i;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace

ImportKind DetectImportKind(std::string_view bytes) {
  const platform::TextLines text = platform::SplitTextLines(bytes);
  if (IsCddb(text.lines)) return ImportKind::Cddb;
  if (IsCueSheet(text.lines)) return ImportKind::CueSheet;
  return ImportKind::TitleFile;
}

ImportTitleFile ParseCueSheet(const platform::Codec& codec, std::string_view bytes) {
  const platform::TextLines text = platform::SplitTextLines(bytes);
  ImportTitleFile file;
  std::optional<std::u32string> discPerformer, discTitle;
  std::vector<std::optional<std::u32string>> performers;
  std::vector<std::optional<std::u32string>> titles;
  for (std::string_view raw : text.lines) {
    const std::string word = FirstWord(raw);
    const bool inTrack = !titles.empty();
    if (word == "TRACK") {
      titles.emplace_back();
      performers.emplace_back();
    } else if (word == "TITLE" || word == "PERFORMER") {
      const bool title = word == "TITLE";
      std::optional<std::u32string>& slot =
          inTrack ? (title ? titles.back() : performers.back()) : (title ? discTitle : discPerformer);
      // The first of a kind counts.
      if (!slot) slot = CueValue(platform::DecodeTextLine(codec, text.encoding, raw));
    }
  }
  if (discPerformer) {
    file.artist = std::move(*discPerformer);
  } else {
    // Without one for the disc, the tracks' own when they agree.
    std::optional<std::u32string> shared;
    bool differ = false;
    for (const auto& p : performers) {
      if (!p) continue;
      if (shared && *shared != *p) differ = true;
      if (!shared) shared = p;
    }
    if (shared && !differ) file.artist = std::move(*shared);
  }
  if (discTitle) file.album = std::move(*discTitle);
  file.titles.reserve(titles.size());
  for (auto& t : titles) file.titles.push_back(t ? std::move(*t) : std::u32string());
  return file;
}

ImportTitleFile ParseCddb(const platform::Codec& codec, std::string_view bytes) {
  const platform::TextLines text = platform::SplitTextLines(bytes);
  // Joined on the bytes: a long value may be cut inside a double-byte character.
  std::string discTitle;
  std::vector<std::string> titles;
  for (std::string_view line : text.lines) {
    if (TrimFront(line).starts_with('#')) continue;
    const std::string_view keyword = CddbKeyword(line);
    if (keyword.empty()) continue;
    const std::string_view value = line.substr(line.find('=') + 1);
    if (keyword == "DTITLE") {
      discTitle.append(value);
    } else if (auto n = TrackTitleIndex(keyword); n && *n < kMaxCddbTracks) {
      if (titles.size() <= *n) titles.resize(*n + 1);
      titles[*n].append(value);
    }
  }
  // The encoding of the joined values, as a cut character would mislead it.
  TextEncoding encoding = TextEncoding::Utf8;
  if (!bytes.starts_with(kByteOrderMark)) {
    std::string all = discTitle;
    for (const auto& t : titles) (all += '\n') += t;
    encoding = platform::DetectTextEncoding(all);
  }
  ImportTitleFile file;
  const std::u32string disc = Unescape(platform::DecodeTextLine(codec, encoding, discTitle));
  const auto cut = disc.find(U" / ");
  if (cut == std::u32string::npos) {
    file.artist = std::u32string(Trim(std::u32string_view(disc)));
    file.album = file.artist;
  } else {
    file.artist = std::u32string(Trim(std::u32string_view(disc).substr(0, cut)));
    file.album = std::u32string(Trim(std::u32string_view(disc).substr(cut + 3)));
  }
  file.titles.reserve(titles.size());
  for (const auto& t : titles) file.titles.push_back(Unescape(platform::DecodeTextLine(codec, encoding, t)));
  return file;
}

ImportTitleFile ParseImportFile(const platform::Codec& codec, std::string_view bytes) {
  switch (DetectImportKind(bytes)) {
    case ImportKind::CueSheet: return ParseCueSheet(codec, bytes);
    case ImportKind::Cddb: return ParseCddb(codec, bytes);
    case ImportKind::TitleFile: break;
  }
  return ParseImportTitleFile(codec, bytes);
}

}  // namespace quillmar::import
