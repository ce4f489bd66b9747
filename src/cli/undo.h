#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/context.h"
#include "state/undo_history.h"
#include "tag/tag_file.h"

namespace quillmar::cli {

/// One file step of a command-line run, in the undo history from before its
/// change on (when the run has a history). Unless it is marked done, it is
/// recorded as gone when it ends: it changed nothing.
struct Track;
struct TagEdit;

class RunStep {
 public:
  struct Later {};
  /// As below, but not in the history yet: RunSteps puts it there.
  RunStep(Later, Context& ctx, const std::string& file, const tag::TrackEnd& end, std::string blockAfter);
  /// `file` (absolute) as read in `end`, about to end in `blockAfter` and,
  /// unless `target` is empty, to be renamed or moved there.
  RunStep(Context& ctx, const std::string& file, const tag::TrackEnd& end, const std::string& blockAfter,
          const std::string& target = {});
  ~RunStep();
  RunStep(const RunStep&) = delete;
  RunStep& operator=(const RunStep&) = delete;
  /// The change was made; the file is at `at` now (as `identity`, when known).
  void Done(const std::string& at, const platform::FileIdentity& identity = {});
  /// A step made Later puts itself into the history, rebuilding the file as
  /// `envelope` tells when that is known already.
  void Begin(state::Envelope envelope = {});
  /// The file is about to be rebuilt as `envelope` tells.
  void Rebuilding(const state::Envelope& envelope);
  /// The file was rebuilt: Done records how to put it back.
  void SetEnvelope(state::Envelope envelope) { step_.envelope = std::move(envelope); }
  /// In the history, about to write Block().
  bool Planned() const { return begun_; }
  const std::string& Block() const { return step_.blockAfter; }

 private:
  friend class RunSteps;
  /// Neither filled nor in the history: RunSteps does both.
  explicit RunStep(Context& ctx) : ctx_(ctx) {}
  /// Fills the step afresh, all but its block after; false when it is not to be recorded.
  bool Prepare(const std::string& file, const tag::TrackEnd& end, const std::string& target);
  /// What the end of a step does: not marked done, it is recorded as gone.
  void End();
  Context& ctx_;
  state::UndoStep step_;
  bool begun_ = false;
};

/// The steps of groups of tracks about to get the blocks their edits make,
/// each group put into the history in one write. The steps of one group are
/// used again for the next, with the room their texts took.
class RunSteps {
 public:
  explicit RunSteps(Context& ctx) : ctx_(ctx) {}
  /// The steps of `tracks`, after the group before them ended.
  void Plan(std::vector<std::optional<Track>>& tracks, const std::vector<TagEdit>& edits);
  /// The group's steps end, as their destruction would end them.
  void EndGroup();
  RunStep* At(std::size_t k) { return group_[k]; }

 private:
  Context& ctx_;
  std::vector<std::unique_ptr<RunStep>> kept_;
  std::vector<RunStep*> group_;  // by track; none for a track without a step
};

struct UndoOptions {
  bool list = false, json = false, dryRun = false;
  std::optional<std::string> run;  // the run's id as --list prints it
};
/// Takes back a run of the command line: the latest, or `run`.
int Undo(Context& ctx, const UndoOptions& options);

}  // namespace quillmar::cli
