/*
 * Turns a dropped URI list into local paths in one pass: a line is cut, trimmed and tested for
 * naming a local file, then its path part is percent-decoded into a reused buffer and handed to a
 * callback. Both public functions run that same pass and differ in whether they keep the raw bytes
 * or convert them with FromUtf8. A line that fails a test is skipped without an error, so the
 * result can be shorter than the list.
 */
#include "platform/uri_list.h"

#include "platform/utf8.h"

namespace quillmar::platform {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A plain scan: find_first_of calls memchr once per character here.
std::size_t FindEither(std::string_view s, char a, char b) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == a || s[i] == b) return i;
  return std::string_view::npos;
}

// `prefix` must be lower case, because only `s` is folded, and only its ASCII letters.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// "file:///p", "file://localhost/p" and "file:/p" name local files; another
// host does not.
bool LocalPathPart(std::string_view uri, std::string_view& path) {
  // What file managers send: file:///path.
  if (uri.substr(0, 8) == "file:///") {
    uri.remove_prefix(7);
    path = uri.substr(0, FindEither(uri, '?', '#'));
    return true;
  }
  if (!StartsWithNoCase(uri, "file:")) return false;
  uri.remove_prefix(5);
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const auto slash = uri.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = uri.substr(0, slash);
    // The length is tested as well, since localhost2 also starts with localhost.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return false;
    uri.remove_prefix(slash);
  }
  if (uri.empty() || uri[0] != '/') return false;
  const auto end = FindEither(uri, '?', '#');
  path = uri.substr(0, end);
  return true;
}

template <typename Take>
void ForEachLocalPath(std::string_view list, Take take) {
  std::string path;
  while (!list.empty()) {
    // A line ends at LF or CR; the LF is looked for first so that the search
    // for a CR stays within the line.
    auto eol = list.find('\n');
    if (const auto cr = list.substr(0, eol).find('\r'); cr != std::string_view::npos) eol = cr;
    std::string_view line = list.substr(0, eol);
    list.remove_prefix(eol == std::string_view::npos ? list.size() : eol + 1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // After CR LF the cut falls at the CR, and the LF left over makes an empty line that is
    // dropped here.
    if (line.empty() || line[0] == '#') continue;
    std::string_view encoded;
    if (!LocalPathPart(line, encoded)) continue;
    path.clear();
    while (!encoded.empty()) {
      const auto pct = encoded.find('%');
      path.append(encoded.substr(0, pct));
      if (pct == std::string_view::npos) break;
      encoded.remove_prefix(pct);
      int hi, lo;
      // The size test comes first so that a '%' near the end reads nothing past it. %41 gives 4 *
      // 16 + 1 = 65, an 'A'; a '%' without two hex digits is kept as a plain character.
      if (encoded.size() >= 3 && (hi = HexValue(encoded[1])) >= 0 && (lo = HexValue(encoded[2])) >= 0) {
        path.push_back(static_cast<char>(hi * 16 + lo));
        encoded.remove_prefix(3);
      } else {
        path.push_back('%');
        encoded.remove_prefix(1);
      }
    }
    if (path.find('\0') != std::string::npos) continue;  // no file has such a name
    take(path);
  }
}

}  // namespace

std::vector<std::string> LocalPathsOfUriList(std::string_view list) {
  std::vector<std::string> paths;
  ForEachLocalPath(list, [&](const std::string& p) { paths.push_back(p); });
  return paths;
}

std::vector<std::u32string> LocalFilePathsOfUriList(std::string_view list) {
  std::vector<std::u32string> paths;
  ForEachLocalPath(list, [&](const std::string& p) { paths.push_back(FromUtf8(p)); });
  return paths;
}

}  // namespace quillmar::platform
