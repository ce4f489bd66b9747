/*
 * Joins the text boxes into a new file name and puts that name into an existing path's folder. The
 * texts go in unchecked, so barred characters must be dealt with beforehand.
 */
#include "naming/new_file_name.h"

#include "naming/path_parts.h"

namespace quillmar::naming {
namespace {

std::u32string WithoutTrailingSpaces(std::u32string text) {
  // Half-width spaces only: a full-width one is part of the title.
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return text;
}

}  // namespace

std::u32string NewFileName(int option, const NameParts& p) {
  switch (option) {
    case 1: return p.title + U".mp3";
    case 2: return U"(" + p.artist + U")" + WithoutTrailingSpaces(p.title) + U".mp3";
    // Album "Hits", prefix "-", number "07", no suffix and title "Song " give "(Hits-07)Song.mp3".
    case 3: return U"(" + p.album + p.prefix + p.number + p.suffix + U")" + WithoutTrailingSpaces(p.title) + U".mp3";
    case 4: return p.prefix + p.number + p.suffix + p.title + U".mp3";
    case 5: return p.nameBox;
    default: return {};
  }
}

std::u32string InSameFolder(std::u32string_view path, const std::u32string& name) {
  if (path.find(kSeparator) == std::u32string_view::npos) return name;
  // For "/a.mp3" the folder part is empty, and the separator added here keeps the result in the
  // root.
  return FolderPart(path) + kSeparator + name;
}

}  // namespace quillmar::naming
