#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/context.h"

namespace quillmar::cli {

/// Each command returns the exit status: 0 when every file succeeded, 1 when some failed.

int Show(Context& ctx, const std::vector<std::string>& files, bool json);

struct SetOptions {
  std::optional<std::string> title, artist, album, year, comment, genre;
  bool cut = false, addTag = false, yes = false;
};
int Set(Context& ctx, const std::vector<std::string>& files, const SetOptions& options);

struct RenameOptions {
  int option = 0;
  std::string prefix = "(T", suffix = ")";
  std::optional<std::string> number, name;
  bool startFrom = false, dryRun = false;
};
int Rename(Context& ctx, const std::vector<std::string>& files, const RenameOptions& options);

struct MoveOptions {
  std::string to;
  bool create = false, replace = false;
};
int Move(Context& ctx, const std::vector<std::string>& files, const MoveOptions& options);

int Convert(Context& ctx, const std::vector<std::string>& files, bool yes);
int ConvertToId3(Context& ctx, const std::vector<std::string>& files, bool yes);

struct ImportOptions {
  std::string titleFile;
  bool cut = false, addTag = false, yes = false;
};
int Import(Context& ctx, const std::vector<std::string>& files, const ImportOptions& options);

}  // namespace quillmar::cli
