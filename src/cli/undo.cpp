/*
 * Keeps the undo history of command-line runs and takes such runs back. A RunStep copies what a
 * file is like before its change, enters the history, and is either completed by Done or recorded
 * as gone when it ends; RunSteps does the same for a group of tracks with one history write. Undo
 * loads that history, gathers its steps into runs, picks the latest or the named one, and walks
 * its steps backwards. A step leaves the history once its file is back or found changed by
 * something else, while one that failed for another reason stays for a later try.
 */
#include "cli/undo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <map>
#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/track.h"
#include "id3v2/put_back.h"
#include "riff/info_rewrite.h"
#include "state/state_folder.h"
#include "tag/tag_block.h"

namespace quillmar::cli {
namespace {

using Outcome = id3v2::PutBackResult::Outcome;

// Fills sixteen digits from the right, four bits at a time, so ids line up in the list: 42 gives
// "000000000000002a".
std::string Hex(std::uint64_t id) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, id >>= 4) s[static_cast<std::size_t>(i)] = digits[id & 15];
  return s;
}

// Sixteen digits of four bits fill the 64-bit value exactly, so the length check is also the
// overflow check. Leading zeros may be left out and either case will do: "2A" gives 2 * 16 + 10 =
// 42, the same id as the padded form Hex prints.
std::optional<std::uint64_t> FromHex(const std::string& text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  return v;
}

// Gives "?" when the time cannot be converted or the text does not fit the buffer, so the callers
// can print the result unchecked.
std::string LocalTime(std::int64_t time, const char* format) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  char text[64] = {};
  if (!::localtime_r(&t, &local) || std::strftime(text, sizeof text, format, &local) == 0) return "?";
  return text;
}

/// A run of the command line: its steps not yet undone, in the order they were made.
struct Run {
  std::uint64_t id = 0;
  std::int64_t time = 0;
  std::string command;
  // Points into the vector given to RunsOf, which must outlive the run and must not grow or shrink
  // meanwhile.
  std::vector<state::UndoStep*> steps;
  std::size_t last = 0;  // the place of its latest step in the history
};

/// The runs, the latest last.
std::vector<Run> RunsOf(std::vector<state::UndoStep>& steps) {
  std::vector<Run> runs;
  // Holds places in `runs` rather than pointers, because push_back may move the runs. The places
  // are good only until the sort below.
  std::map<std::uint64_t, std::size_t> at;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    state::UndoStep& s = steps[i];
    if (s.origin != state::StepOrigin::Cli) continue;
    // The size is read before the push, so for a new id it is the place the run is about to get;
    // for a known id emplace keeps the old place. Steps of runs A, B, A give A the last place 2
    // and B 1, so A sorts after B although it began first.
    auto [it, fresh] = at.emplace(s.run, runs.size());
    if (fresh) runs.push_back({s.run, s.time, s.command, {}, 0});
    runs[it->second].steps.push_back(&s);
    runs[it->second].last = i;
  }
  // A run is as late as its latest step.
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.last < b.last; });
  return runs;
}

/// Whether two of a history's paths name the same place, compared as paths
/// ("a//b" is "a/b"), as the steps' own checks compare them.
bool SamePlace(const std::string& a, const std::string& b) {
  return a == b || std::filesystem::path(a) == std::filesystem::path(b);
}

/// Whether the file is still where and as the step left it.
bool Untouched(const state::UndoStep& s) {
  // The identity comes first: a different file under the same name is turned down without reading
  // its tag. A file whose end cannot be read counts as touched.
  if (id3v2::IdentityAt(s.after) != s.identity) return false;
  std::error_code ec;
  return tag::ReadTrackEnd(s.after, ec).block == s.blockAfter && !ec;
}

}  // namespace

RunStep::RunStep(Context& ctx, const std::string& file, const tag::TrackEnd& end, const std::string& blockAfter,
                 const std::string& target)
    : ctx_(ctx) {
  // A refused step keeps begun_ false, which turns Rebuilding, Done and End into no-ops, so the
  // caller need not ask whether there is a history.
  if (!Prepare(file, end, target)) return;
  // Has to follow Prepare, which empties this text.
  step_.blockAfter = blockAfter;
  begun_ = !ctx.history->Begin(step_);
}

RunStep::RunStep(Later, Context& ctx, const std::string& file, const tag::TrackEnd& end, std::string blockAfter)
    : ctx_(ctx) {
  if (Prepare(file, end, {})) step_.blockAfter = std::move(blockAfter);
}

bool RunStep::Prepare(const std::string& file, const tag::TrackEnd& end, const std::string& target) {
  // A fresh step, its texts written into the room the last one took.
  state::UndoStep fresh;
  // Moving the texts out and back resets every other field to its default while their buffers can
  // be used again.
  fresh.before = std::move(step_.before);
  fresh.blockBefore = std::move(step_.blockBefore);
  fresh.blockAfter = std::move(step_.blockAfter);
  fresh.after = std::move(step_.after);
  step_ = std::move(fresh);
  // Emptied before the checks below, so a refused step is left with an empty `before`. Begin and
  // Plan take that as the mark of a step not to be recorded.
  step_.before.clear();
  step_.blockBefore.clear();
  step_.blockAfter.clear();
  step_.after.clear();
  // A step that undo could not check is not recorded: no tag-sized end, or a path through a link.
  if (!ctx_.history || end.block.size() != static_cast<std::size_t>(tag::kBlockSize) || end.loaded.throughLink)
    return false;
  step_.origin = state::StepOrigin::Cli;
  step_.run = ctx_.run;
  step_.command = ctx_.command;
  step_.before = file;
  step_.identityBefore = end.loaded.identity;
  step_.blockBefore = end.block;
  step_.wasRiff = end.signature == "RIFF";
  if (!target.empty()) step_.targets.emplace_back(ctx_.Absolute(target));
  return true;
}

void RunSteps::Plan(std::vector<std::optional<Track>>& tracks, const std::vector<TagEdit>& edits) {
  // The kept steps are about to be filled anew; one still open must be recorded as gone while it
  // has its old id.
  EndGroup();
  std::vector<state::UndoStep*> group;
  std::size_t used = 0;
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    Track* t = tracks[k] ? &*tracks[k] : nullptr;
    // One entry for each track, null included, keeps At(k) in line with `tracks`. If only tracks 0
    // and 2 have a tag, they take kept steps 0 and 1, and group_ holds step 0, null, step 1.
    group_.push_back(nullptr);
    if (!ctx_.history || !t || !t->hasTag) continue;
    // The steps sit behind pointers so that group_ and `group` stay valid when kept_ grows. The
    // constructor is private, so make_unique could not call it.
    if (used == kept_.size()) kept_.push_back(std::unique_ptr<RunStep>(new RunStep(ctx_)));
    RunStep& step = *kept_[used++];
    group_.back() = &step;
    // A refused step stays in group_ but not in `group`: At(k) still returns it, with Planned()
    // false.
    if (!step.Prepare(t->file, t->End(), {})) continue;
    TagBlockInto(ctx_, *t, edits[k], step.step_.blockAfter);
    group.push_back(&step.step_);
  }
  // When the history cannot take the group, no step is marked begun, and ending or completing them
  // later records nothing.
  if (group.empty() || ctx_.history->Begin(group)) return;
  // A file that ends up refused or written otherwise takes its step back as gone.
  for (RunStep* s : group_)
    if (s && !s->step_.before.empty()) s->begun_ = true;
}

void RunSteps::EndGroup() {
  for (RunStep* s : group_)
    if (s) s->End();
  group_.clear();
}

void RunStep::Begin(riff::Envelope envelope) {
  // Does nothing for a step already in the history or one that Prepare refused.
  if (begun_ || step_.before.empty()) return;
  const auto block = static_cast<std::size_t>(tag::kBlockSize);
  // The rebuilt file ends in the block it gets.
  if (envelope.tailAfter.size() >= block)
    step_.blockAfter = envelope.tailAfter.substr(envelope.tailAfter.size() - block);
  // Moved only now, since the block above is cut from its tail: with a block of 128 bytes, a tail
  // of 200 gives its bytes 72 to 199.
  step_.envelope = std::move(envelope);
  begun_ = !ctx_.history->Begin(step_);
}

void RunStep::Rebuilding(const riff::Envelope& envelope) {
  if (begun_) (void)ctx_.history->Rebuild(step_.id, envelope);
}

RunStep::~RunStep() { End(); }

void RunStep::End() {
  if (begun_) ctx_.history->Gone(step_.id);
  // Makes a second End harmless, as when the destructor follows EndGroup.
  begun_ = false;
}

void RunStep::Done(const std::string& at, const platform::FileIdentity& known) {
  if (!begun_) return;
  ctx_.Absolute(at, step_.after);
  // An inode of 0 means the caller does not know the identity, so it is read from the file at its
  // new place.
  const auto identity = known.inode != 0 ? std::optional(known) : id3v2::IdentityAt(step_.after);
  if (!identity) return;
  step_.identity = *identity;
  step_.done = true;
  ctx_.history->Done(step_);
  // The step is complete; without this its end would record it as gone.
  begun_ = false;
}

// Returns 1 when there was nothing to undo or when any file could not be put back, else 0. One
// file's failure does not stop the others.
int Undo(Context& ctx, const UndoOptions& o) {
  const std::filesystem::path folder = state::UndoHistory::DefaultFolder();
  if (folder.empty()) {
    ctx.err << "quillmar-cli undo: there is no home folder to keep the undo history in; nothing was changed.\n";
    return 1;
  }
  state::UndoHistory history(folder);
  state::UndoHistory::Contents contents = history.Load();
  // Damage is only reported; the steps that could be loaded are still used.
  if (!contents.damage.empty()) ctx.err << "quillmar-cli undo: " << contents.damage << '\n';
  std::vector<Run> runs = RunsOf(contents.steps);

  if (o.list) {
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
      if (o.json) {
        nlohmann::json files = nlohmann::json::array();
        for (const state::UndoStep* s : it->steps) files.push_back(s->before);
        const nlohmann::json line = {{"run", Hex(it->id)},
                                     {"time", LocalTime(it->time, "%Y-%m-%dT%H:%M:%S%z")},
                                     {"command", it->command},
                                     {"files", std::move(files)}};
        // File names need not be valid UTF-8, on which dump would throw by default; the replace
        // handler writes a substitute character instead. The indent of -1 keeps each run on one
        // line.
        ctx.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        continue;
      }
      ctx.out << Hex(it->id) << "  " << LocalTime(it->time, "%Y-%m-%d %H:%M:%S") << "  " << it->command << "  "
              << it->steps.size() << (it->steps.size() == 1 ? " file\n" : " files\n");
      for (const state::UndoStep* s : it->steps) ctx.out << "  " << s->before << '\n';
    }
    return 0;
  }

  Run* run = runs.empty() ? nullptr : &runs.back();
  if (o.run) {
    run = nullptr;
    // Text that is no id matches no run, and so ends in the same message as an unknown id.
    const auto id = FromHex(*o.run);
    for (Run& r : runs)
      if (id && r.id == *id) run = &r;
    if (!run) {
      ctx.err << "quillmar-cli undo: no run " << *o.run
              << " is left to undo (undo --list shows the runs); nothing was changed.\n";
      return 1;
    }
  }
  if (!run) {
    ctx.err << "quillmar-cli undo: no run of the command line is left to undo; nothing was changed.\n";
    return 1;
  }

  const std::string what =
      " of run " + Hex(run->id) + " (" + run->command + ", " + LocalTime(run->time, "%Y-%m-%d %H:%M:%S") + ")";
  int status = 0;
  std::size_t back = 0, total = 0;
  std::optional<state::StateFolder> state;  // for putting back a rebuilt file, taken when one is
  // Latest step first: when a run changed one file twice, the earlier step can only find its
  // result again after the later one is undone.
  for (auto it = run->steps.rbegin(); it != run->steps.rend(); ++it) {
    state::UndoStep& s = **it;
    const std::string shown = (s.done ? s.after : s.before);
    if (o.dryRun) {
      // Works on a copy, so nothing that resolving fills in reaches the loaded step.
      state::UndoStep look = s;
      const bool found = look.done ? Untouched(look) : state::ResolveUnfinished(look) == state::Unfinished::Found;
      // A change that never took place is left out of the total too, as in the real undo.
      if (!look.done && !found && state::ResolveUnfinished(look) == state::Unfinished::NeverHappened) continue;
      ++total;
      std::error_code ec;
      // symlink_status looks at the name itself, so a link that leads nowhere also counts as
      // taking it.
      if (found && !SamePlace(look.after, look.before) &&
          std::filesystem::exists(std::filesystem::symlink_status(look.before, ec))) {
        ctx.Fail(look.after,
                 "its old name " + look.before + " is taken by another file now; it would be left as it is.");
        status = 1;
      } else if (found) {
        ++back;
        ctx.out << "would put back " << look.after;
        if (!SamePlace(look.after, look.before)) ctx.out << " \u2192 " << look.before;
        ctx.out << '\n';
      } else {
        ctx.Fail(shown, "it was changed after the run; it would be left as it is.");
        status = 1;
      }
      continue;
    }

    // Held from the check to the record: two undos of one step never both act.
    const state::UndoHistory::Lock lock(history);
    // Another undo may have taken this step back between the loading and the lock; it is then not
    // counted here.
    if (!history.StillThere(s.id)) continue;
    if (!s.envelope.Empty() && !state) {
      // A new file that a killed rebuild left beside its track goes first.
      state.emplace(ctx.programFolder);
      if (state->held()) state::RemoveReplaceLeftover(*state);
    }
    if (!s.done) {
      // The run ended inside this step: the file tells how far it got.
      const state::Unfinished found = state::ResolveUnfinished(s);
      if (found != state::Unfinished::Found) {
        // Dropped in both cases, as there is nothing this step could put back; only a file that
        // was changed counts as a failure.
        history.Gone(s.id);
        if (found == state::Unfinished::NeverHappened) continue;
        ++total;
        ctx.Fail(shown, "it is not as the run left it; it is left as it is.");
        status = 1;
        continue;
      }
    }
    ++total;
    // Copied for the messages, because `s` may be rewritten below.
    const std::string after = s.after, before = s.before;
    id3v2::PutBackResult r;
    if (!s.envelope.Empty()) {
      // The file was rebuilt: its old bytes around the audio go back first.
      const riff::ReplaceContext replace{ctx.files, &*state, ctx.OldFileTaker()};
      platform::FileIdentity rebuilt;
      const std::error_code ec = riff::PutEnvelopeBack(replace, s.after, s.identity, s.envelope, rebuilt);
      if (ec == platform::NotExpectedFile()) {
        history.Gone(s.id);
        ctx.Fail(after, "it was changed after the run; it is left as it is.");
        status = 1;
        continue;
      }
      // The step stays in the history, so the undo can be tried again once the cause is gone.
      if (ec) {
        ctx.Fail(after, "cannot write the old file in its place (" + ec.message() + "); it is left as it is.");
        status = 1;
        continue;
      }
      // What is left is the move back, if any: the file already ends as it did.
      s.envelope = {};
      s.identity = rebuilt;
      s.blockAfter = s.blockBefore;
      // Recorded before the move: if that fails, the next undo finds no envelope and does not put
      // the old bytes back a second time.
      history.Done(s);
      r.outcome = Outcome::Done;
      r.identity = rebuilt;
    }
    // A rebuilt file already at its old name is finished; one that was also renamed still has to
    // move.
    if (!SamePlace(s.after, s.before) || r.outcome != Outcome::Done)
      r = id3v2::PutBack(ctx.files, {s.after, s.identity, s.blockAfter, s.before, s.blockBefore, s.wasRiff,
                                     s.id3v2After, s.id3v2Before});
    switch (r.outcome) {
      case Outcome::Done: {
        history.Gone(s.id);
        ++back;
        // Earlier steps on the same file look for it as it is now.
        for (state::UndoStep& other : contents.steps) {
          // Putting a file back can change its identity. If an earlier step left it as A and this
          // one made it B, it may now be C; the earlier step still looks for A and is told C here,
          // or it would take the file for a changed one.
          if (&other == &s || !SamePlace(other.after, s.before) || other.identity != s.identityBefore) continue;
          other.identity = r.identity;
          if (other.done) history.Done(other);
        }
        break;
      }
      case Outcome::Changed:
        history.Gone(s.id);
        ctx.Fail(after, "it was changed after the run; it is left as it is.");
        status = 1;
        break;
      case Outcome::Unwritable:
        ctx.Fail(after, "cannot open it for writing (" + r.error.message() + "); it is left as it is.");
        status = 1;
        break;
      case Outcome::NameTaken:
        ctx.Fail(after, "its old name " + before + " is taken by another file now; it is left as it is.");
        status = 1;
        break;
      case Outcome::MoveFailed:
        ctx.Fail(after, "cannot move it back to " + before + " (" + r.error.message() + "); it stays where it is" +
                            (r.copyLeft ? ", and a copy of it was left at " + before + "." : "."));
        status = 1;
        break;
      case Outcome::TagNotRestored: {
        const std::string partly =
            r.error == tag::TagFileError::ShortWrite ? "; its tag block may be only partly written." : ".";
        if (r.moved) {
          // The move worked and only the tag failed, so the step is recorded at its old name and a
          // later undo has just the tag left to write.
          s.after = s.before;
          s.identity = r.identity;
          history.Done(s);
          ctx.Fail(after, "it is back at " + before + ", but its old tag could not be written (" + r.error.message() +
                              ")" + partly);
        } else {
          ctx.Fail(after, "cannot write its old tag back (" + r.error.message() + ")" + partly);
        }
        status = 1;
        break;
      }
    }
  }
  SyncHistory(ctx, history);
  if (o.dryRun)
    ctx.out << "would put back " << back << " of " << total << (total == 1 ? " file" : " files") << what << '\n';
  else ctx.out << "put back " << back << " of " << total << (total == 1 ? " file" : " files") << what << '\n';
  return status;
}

}  // namespace quillmar::cli
