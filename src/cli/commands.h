#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/context.h"
#include "cli/file_list.h"

namespace quillmar::cli {

/// Each command returns the exit status: 0 when every file succeeded, 1 when some failed.

int Show(Context& ctx, FileList& files, bool json);

struct SetOptions {
  std::optional<std::string> title, artist, album, year, comment, genre;
  bool cut = false, addTag = false, yes = false, substitute = false, dropTrack = false;
  int fromName = 0;  // a naming option 1 to 4 to read fields from each file's name; 0 for none
  std::string prefix = "(T", suffix = ")";
  bool id3v2 = false;  // the ID3v2 tag too, as "Also write ID3v2" writes it
};
int Set(Context& ctx, FileList& files, const SetOptions& options);

struct RenameOptions {
  int option = 0;
  std::string prefix = "(T", suffix = ")";
  std::optional<std::string> number, name;
  bool startFrom = false, dryRun = false;
  bool fullWidth = false;  // characters a name may not hold become full-width in the name
};
int Rename(Context& ctx, FileList& files, const RenameOptions& options);

struct MoveOptions {
  std::string to;
  bool create = false, replace = false;
};
int Move(Context& ctx, FileList& files, const MoveOptions& options);

int Convert(Context& ctx, FileList& files, bool yes);
int ConvertToId3(Context& ctx, FileList& files, bool yes);

struct ImportOptions {
  std::string titleFile;
  bool cut = false, addTag = false, yes = false, substitute = false;
};
int Import(Context& ctx, FileList& files, const ImportOptions& options);

/// Syncs the run's undo history, in a process of its own when the program
/// exits after the run; with `trim`, keeps it within its bounds after (in
/// that process too). A failure to sync is said on standard error.
void SyncHistory(Context& ctx, state::UndoHistory& history, bool trim = false);

}  // namespace quillmar::cli
