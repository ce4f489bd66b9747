#include "platform/uri_list.h"

namespace quillmar::platform {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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
  if (!StartsWithNoCase(uri, "file:")) return false;
  uri.remove_prefix(5);
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const auto slash = uri.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return false;
    uri.remove_prefix(slash);
  }
  if (uri.empty() || uri[0] != '/') return false;
  const auto end = uri.find_first_of("?#");
  path = uri.substr(0, end);
  return true;
}

}  // namespace

std::vector<std::string> LocalPathsOfUriList(std::string_view list) {
  std::vector<std::string> paths;
  while (!list.empty()) {
    auto eol = list.find_first_of("\r\n");
    std::string_view line = list.substr(0, eol);
    list.remove_prefix(eol == std::string_view::npos ? list.size() : eol + 1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::string_view encoded;
    if (!LocalPathPart(line, encoded)) continue;
    std::string path;
    path.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      int hi, lo;
      if (encoded[i] == '%' && i + 2 < encoded.size() && (hi = HexValue(encoded[i + 1])) >= 0 &&
          (lo = HexValue(encoded[i + 2])) >= 0) {
        path.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
      } else {
        path.push_back(encoded[i]);
      }
    }
    if (path.find('\0') != std::string::npos) continue;  // no file has such a name
    paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace quillmar::platform
