#include "app/folder_entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>
#include <unordered_map>

#include "platform/utf8.h"

namespace quillmar::app {
namespace {

enum class Kind { Keep, Folder, Skip };

Kind KindOf(const std::string& path) {
  struct stat st {};
  // A path that cannot be looked at stays: selecting it says why.
  if (::stat(path.c_str(), &st) != 0) return Kind::Keep;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return S_ISREG(st.st_mode) ? Kind::Keep : Kind::Skip;
}

/// From this many paths in one folder on, one listing of the folder is
/// cheaper than a look at each path.
constexpr std::size_t kListingRun = 256;

/// The entry types of `folder`, when it holds no more than `most` entries.
bool ListTypes(const std::string& folder, std::size_t most, std::unordered_map<std::string, unsigned char>& types) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool whole = true;
  while (const dirent* e = ::readdir(dir)) {
    if (types.size() == most) {
      whole = false;
      break;
    }
    types.emplace(e->d_name, e->d_type);
  }
  ::closedir(dir);
  return whole;
}

/// The kind of each path, in order.
std::vector<Kind> KindsOf(const std::vector<std::u32string>& paths) {
  std::vector<Kind> kinds(paths.size(), Kind::Keep);
  std::vector<std::string> bytes;
  bytes.reserve(paths.size());
  for (const auto& p : paths) bytes.push_back(platform::ToUtf8(p));
  // The folder part of a path that names something inside a folder; empty otherwise.
  const auto folderOf = [&](std::size_t i) {
    const std::size_t slash = bytes[i].rfind('/');
    return slash == std::string::npos || slash == 0 || slash + 1 == bytes[i].size()
               ? std::string_view()
               : std::string_view(bytes[i]).substr(0, slash);
  };
  for (std::size_t i = 0; i < paths.size();) {
    const std::string_view folder = folderOf(i);
    std::size_t end = i + 1;
    while (!folder.empty() && end < paths.size() && folderOf(end) == folder) ++end;
    std::unordered_map<std::string, unsigned char> types;
    const bool listed = end - i >= kListingRun && ListTypes(std::string(folder), 4 * (end - i), types);
    for (; i < end; ++i) {
      if (listed) {
        // What the listing cannot tell (a link, a type it does not give, a
        // name it did not hold) is looked at on its own.
        const auto t = types.find(bytes[i].substr(folder.size() + 1));
        if (t != types.end() && t->second == DT_REG) continue;
        if (t != types.end() && t->second == DT_DIR) {
          kinds[i] = Kind::Folder;
          continue;
        }
      }
      kinds[i] = KindOf(bytes[i]);
    }
  }
  return kinds;
}

}  // namespace

std::vector<std::u32string> FolderEntries(const std::u32string& folder, const std::vector<std::string>& names) {
  // A root folder already ends in the separator; no second one is added.
  const std::u32string prefix = !folder.empty() && folder.back() == U'/' ? folder : folder + U'/';
  std::vector<std::u32string> entries;
  entries.reserve(names.size());
  for (const auto& name : names) entries.push_back(prefix + platform::FromUtf8(name));
  return entries;
}

std::vector<std::u32string> ExpandFolders(std::vector<std::u32string> paths, platform::Files& files,
                                          std::ostream& err) {
  const std::vector<Kind> kinds = KindsOf(paths);
  std::size_t i = 0;
  while (i < paths.size() && kinds[i] == Kind::Keep) ++i;
  if (i == paths.size()) return paths;  // only files: the usual case, nothing copied

  std::vector<std::u32string> entries(std::make_move_iterator(paths.begin()),
                                      std::make_move_iterator(paths.begin() + static_cast<std::ptrdiff_t>(i)));
  for (; i < paths.size(); ++i) {
    std::u32string& path = paths[i];
    if (kinds[i] == Kind::Keep) {
      entries.push_back(std::move(path));
    } else if (kinds[i] == Kind::Skip) {
      err << "Quillmar: " << platform::ToUtf8(path) << " is neither a file nor a folder; it was not added.\n";
    } else {
      std::error_code ec;
      const auto names = files.ListMp3Files(platform::ToPath(path), ec);
      if (ec)
        err << "Quillmar: cannot list the folder " << platform::ToUtf8(path) << " (" << ec.message()
            << "); it was not added.\n";
      else
        for (auto& entry : FolderEntries(path, names)) entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace quillmar::app
