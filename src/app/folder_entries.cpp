#include "app/folder_entries.h"

#include <sys/stat.h>

#include "platform/utf8.h"

namespace quillmar::app {
namespace {

enum class Kind { Keep, Folder, Skip };

Kind KindOf(const std::u32string& path) {
  struct stat st {};
  // A path that cannot be looked at stays: selecting it says why.
  if (::stat(platform::ToUtf8(path).c_str(), &st) != 0) return Kind::Keep;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return S_ISREG(st.st_mode) ? Kind::Keep : Kind::Skip;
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
  std::size_t i = 0;
  Kind kind = Kind::Keep;
  while (i < paths.size() && (kind = KindOf(paths[i])) == Kind::Keep) ++i;
  if (i == paths.size()) return paths;  // only files: the usual case, nothing copied

  std::vector<std::u32string> entries(std::make_move_iterator(paths.begin()),
                                      std::make_move_iterator(paths.begin() + static_cast<std::ptrdiff_t>(i)));
  // paths[i] is the first that is not kept as it is; its kind is known.
  for (bool known = true; i < paths.size(); ++i, known = false) {
    if (!known) kind = KindOf(paths[i]);
    std::u32string& path = paths[i];
    if (kind == Kind::Keep) {
      entries.push_back(std::move(path));
    } else if (kind == Kind::Skip) {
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
