#include "app/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/utf8.h"

namespace quillmar::app {
namespace {

enum class Kind { Keep, Folder, Skip };

Kind KindOfType(mode_t type) {
  if (S_ISDIR(type)) return Kind::Folder;
  return S_ISREG(type) ? Kind::Keep : Kind::Skip;
}

/// The kind from the file's type alone, links followed.
Kind KindOf(const char* path) {
  struct statx st {};
  // A path that cannot be looked at stays: selecting it says why.
  if (::statx(AT_FDCWD, path, 0, STATX_TYPE, &st) != 0 || !(st.stx_mask & STATX_TYPE)) return Kind::Keep;
  return KindOfType(st.stx_mode);
}

/// From this many paths in one folder on, one listing of the folder is
/// cheaper than a look at each path.
constexpr std::size_t kListingRun = 8;

/// A folder's listing reads at most this many entries per path asked
/// about: a few tracks picked from a huge folder are looked at one by one.
constexpr std::size_t kListingPerPath = 16;

/// One folder that paths name entries of: its entry types as far as listed.
struct Folder {
  std::size_t paths = 0;
  std::string store;  // the listed names, each ended by a zero byte
  std::unordered_map<std::string_view, unsigned char> types;
};

/// Lists `folder` into `f`, at most `most` entries.
void ListTypes(const std::string& folder, std::size_t most, Folder& f) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::pair<std::size_t, unsigned char>> at;
  while (at.size() < most) {
    const dirent* e = ::readdir(dir);
    if (!e) break;
    at.emplace_back(f.store.size(), e->d_type);
    f.store.append(e->d_name).push_back('\0');
  }
  ::closedir(dir);
  // The views are taken once the store no longer grows.
  f.types.reserve(at.size());
  for (const auto& [offset, type] : at) f.types.emplace(std::string_view(f.store.data() + offset), type);
}

/// Where the folder part of `path` ends (its last separator), when the path
/// names something inside a folder; npos otherwise.
std::size_t FolderEnd(std::u32string_view path) {
  const std::size_t slash = path.rfind(U'/');
  return slash == std::u32string_view::npos || slash == 0 || slash + 1 == path.size() ? std::u32string_view::npos
                                                                                      : slash;
}

/// The kind of each path, in order: one listing for each folder that many
/// paths name entries of, a look at the type of every other path.
std::vector<Kind> KindsOf(const std::vector<std::u32string>& paths) {
  std::vector<Kind> kinds(paths.size(), Kind::Keep);
  std::unordered_map<std::u32string_view, Folder> folders;
  // Paths of one folder mostly come together: the last folder found is
  // tried before the map.
  std::u32string_view lastName;
  Folder* last = nullptr;
  const auto folderOf = [&](std::u32string_view folder) -> Folder& {
    if (!last || folder != lastName) {
      lastName = folder;
      last = &folders[folder];
    }
    return *last;
  };
  for (const auto& p : paths)
    if (const std::size_t end = FolderEnd(p); end != std::u32string_view::npos)
      ++folderOf(std::u32string_view(p).substr(0, end)).paths;
  std::string bytes;
  for (auto& [folder, f] : folders) {
    if (f.paths < kListingRun) continue;
    bytes.clear();
    platform::AppendUtf8(folder, bytes);
    ListTypes(bytes, std::max<std::size_t>(4096, kListingPerPath * f.paths), f);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::u32string_view path = paths[i];
    const std::size_t end = FolderEnd(path);
    if (end != std::u32string_view::npos) {
      const Folder& f = folderOf(path.substr(0, end));
      if (!f.types.empty()) {
        bytes.clear();
        platform::AppendUtf8(path.substr(end + 1), bytes);
        // What the listing cannot tell (a link, a type it does not give, a
        // name it did not reach) is looked at on its own.
        const auto t = f.types.find(bytes);
        if (t != f.types.end() && t->second == DT_REG) continue;
        if (t != f.types.end() && t->second == DT_DIR) {
          kinds[i] = Kind::Folder;
          continue;
        }
      }
    }
    bytes.clear();
    platform::AppendUtf8(path, bytes);
    kinds[i] = KindOf(bytes.c_str());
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
