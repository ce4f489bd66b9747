#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/context.h"
#include "riff/undo_history.h"
#include "tag/tag_file.h"

namespace quillmar::cli {

/// One file step of a command-line run, in the undo history from before its
/// change on (when the run has a history). Unless it is marked done, it is
/// recorded as gone when it ends: it changed nothing.
class RunStep {
 public:
  /// `file` (absolute) as read in `end`, about to end in `blockAfter`.
  RunStep(Context& ctx, const std::string& file, const tag::TrackEnd& end, const std::string& blockAfter);
  ~RunStep();
  RunStep(const RunStep&) = delete;
  RunStep& operator=(const RunStep&) = delete;
  /// About to rename or move the file to `to`.
  void Target(const std::string& to);
  /// The change was made; the file is at `at` now.
  void Done(const std::string& at);

 private:
  Context& ctx_;
  riff::UndoStep step_;
  bool begun_ = false;
};

struct UndoOptions {
  bool list = false, json = false, dryRun = false;
  std::optional<std::string> run;  // the run's id as --list prints it
};
/// Takes back a run of the command line: the latest, or `run`.
int Undo(Context& ctx, const UndoOptions& options);

}  // namespace quillmar::cli
