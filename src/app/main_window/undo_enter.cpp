#include "app/main_window/undo_enter.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/main_window/main_window_model.h"
#include "app/main_window/rename_stage.h"
#include "id3v2/id3v2_write.h"
#include "naming/new_file_name.h"
#include "naming/path_parts.h"
#include "naming/rename_file.h"
#include "platform/utf8.h"
#include "state/state_folder.h"
#include "tag/tag_file.h"

namespace quillmar::app {
namespace {

using Outcome = id3v2::PutBackResult::Outcome;

}  // namespace

state::UndoStep ToStep(const EnterRecord& r) {
  state::UndoStep s;
  s.id = r.id;
  s.time = r.time;
  s.origin = state::StepOrigin::Window;
  s.before = platform::ToUtf8(r.before);
  s.after = platform::ToUtf8(r.after);
  s.identityBefore = r.identityBefore;
  s.identity = r.identity;
  s.blockBefore = r.blockBefore;
  s.blockAfter = r.blockAfter;
  s.id3v2Before = r.id3v2Before;
  s.id3v2After = r.id3v2After;
  s.wasRiff = r.wasRiff;
  s.listIndex = r.listIndex;
  s.number = platform::ToUtf8(r.number);
  s.envelope = r.envelope;
  s.done = true;
  return s;
}

EnterRecord FromStep(const state::UndoStep& s, bool earlier) {
  EnterRecord r;
  r.id = s.id;
  r.time = s.time;
  r.earlier = earlier;
  r.before = platform::FromUtf8(s.before);
  r.after = platform::FromUtf8(s.after);
  r.identityBefore = s.identityBefore;
  r.identity = s.identity;
  r.blockBefore = s.blockBefore;
  r.blockAfter = s.blockAfter;
  r.id3v2Before = s.id3v2Before;
  r.id3v2After = s.id3v2After;
  r.wasRiff = s.wasRiff;
  r.listIndex = s.listIndex;
  r.number = platform::FromUtf8(s.number);
  r.envelope = s.envelope;
  return r;
}

EnterRecorder::EnterRecorder(MainWindowModel& model, int index, const std::string& block, const tag::TrackEnd* seen)
    : model_(model) {
  record_.listIndex = index;
  record_.before = model.TrackList().List(index);
  record_.number = model.NumberBox().Text();
  const std::filesystem::path file = platform::ToPath(record_.before);
  std::optional<platform::FileIdentity> identity;
  std::error_code ec;
  tag::TrackEnd end;
  if (seen) {
    identity = seen->loaded.identity;
    end = *seen;
  } else {
    identity = id3v2::IdentityAt(file);
    end = tag::ReadTrackEnd(file, ec);
  }
  if (!identity || ec || end.block.size() != static_cast<std::size_t>(tag::kBlockSize)) return;
  record_.identityBefore = *identity;
  record_.blockBefore = std::move(end.block);
  // Only this option rewrites the ID3v2 tag; without it nothing more is read.
  // A file without an ID3v2 tag may get one: its absence is recorded too.
  id3v2Watched_ = model.AlsoWriteId3v2.Value() != 0;
  if (id3v2Watched_) record_.id3v2Before = id3v2::ReadId3v2Bytes(file);
  record_.wasRiff = end.signature == "RIFF";
  record_.blockAfter = block;
  known_ = true;
  if (state::UndoHistory* history = model.History()) {
    state::UndoStep step = ToStep(record_);
    step.run = model.session_;
    step.done = false;
    // Where the rename and the move will take the file, as far as the boxes
    // tell now: recorded with the step, in the same write. A stage that
    // goes elsewhere records its own target.
    std::u32string at = record_.before;
    if (const int option = ChosenNamingOption(model); option != 0) {
      const std::u32string name = naming::NewFileName(
          option, {model.TitleBox().Text(), model.ArtistBox().Text(), model.AlbumBox().Text(), model.PrefixBox().Text(),
                   model.NumberBox().Text(), model.SuffixBox().Text(), model.NameBox().Text()});
      if (naming::IsOneName(name)) at = naming::InSameFolder(at, name);
      if (at != record_.before) step.targets.push_back(platform::ToUtf8(at));
    }
    if (const std::u32string destination = model.DestinationBox().Text();
        model.MoveToFolder().Value() == 1 && !destination.empty())
      step.targets.push_back(platform::ToUtf8(destination + (destination.back() == naming::kSeparator ? U"" : U"/") +
                                              naming::FileNamePart(at)));
    // Recorded before anything changes: after a crash the history knows
    // what may have happened, and looks at the file to tell.
    if (!history->Begin(step)) {
      record_.id = step.id;
      record_.time = step.time;
      model.enterStep_ = step.id;
      begun_ = true;
    }
    model.enterTargets_ = std::move(step.targets);
  }
}

EnterRecorder::~EnterRecorder() {
  model_.enterStep_ = 0;
  model_.enterTargets_.clear();
  if (begun_ && model_.History()) model_.History()->Gone(record_.id);
}

void EnterRecorder::NoteRebuild(MainWindowModel& model, const riff::Envelope& envelope) {
  if (model.enterStep_ != 0 && model.history_) (void)model.history_->Rebuild(model.enterStep_, envelope);
}

void MainWindowModel::NoteEnterTarget(const std::u32string& to) {
  if (enterStep_ == 0 || !history_) return;
  const std::string target = platform::ToUtf8(to);
  for (const auto& known : enterTargets_)
    if (known == target) return;
  (void)history_->Target(enterStep_, target);
  enterTargets_.push_back(target);
}

void MainWindowModel::SyncHistory() {
  if (history_) (void)history_->Sync();
}

void MainWindowModel::KeepIdentities(const std::vector<std::size_t>& changed) {
  if (!history_) return;
  for (const std::size_t i : changed)
    if (enters_.At(i).id != 0) history_->Done(ToStep(enters_.At(i)));
}

void MainWindowModel::OpenHistory() {
  const std::filesystem::path folder = state::UndoHistory::DefaultFolder();
  if (folder.empty()) return;
  history_ = std::make_unique<state::UndoHistory>(folder);
  state::UndoHistory::Contents contents = history_->Load(state::StepOrigin::Window);
  for (state::UndoStep& s : contents.steps) {
    if (s.origin != state::StepOrigin::Window) continue;
    // Never marked done: the program ended inside it; the file tells how far it got.
    if (!s.done && state::ResolveUnfinished(s) != state::Unfinished::Found) continue;
    enters_.Push(FromStep(s, true));
  }
  ShowUndoState(enters_, UndoEnterItem);
  if (!contents.damage.empty())
    services_.prompts.MsgBox(
        {platform::FromUtf8(contents.damage), platform::Buttons::Ok, platform::Icon::Critical, U""});
}

void EnterRecorder::Record(const std::string& block) {
  if (!known_ || record_.listIndex >= model_.TrackList().ListCount()) return;
  record_.after = model_.TrackList().List(record_.listIndex);
  record_.blockAfter = block;
  const auto identity = id3v2::IdentityAt(platform::ToPath(record_.after));
  if (!identity) return;
  record_.identity = *identity;
  if (id3v2Watched_) {
    record_.id3v2After = id3v2::ReadId3v2Bytes(platform::ToPath(record_.after));
    if (record_.id3v2After == record_.id3v2Before) {
      record_.id3v2Before.clear();
      record_.id3v2After.clear();
    }
  }
  EnterHistory& history = model_.Enters();
  // An Enter that left the file as it was has nothing to undo; it still
  // wrote, so earlier steps learn the file's new change time.
  if (record_.blockAfter == record_.blockBefore && record_.after == record_.before && record_.id3v2After.empty() &&
      record_.envelope.Empty()) {
    model_.KeepIdentities(history.Reidentify(record_.after, record_.identityBefore, record_.identity));
    return;
  }
  if (begun_) {
    model_.History()->Done(ToStep(record_));
    begun_ = false;
  }
  history.Push(std::move(record_));
  known_ = false;
  ShowUndoState(history, model_.UndoEnterItem);
}

ConversionRecorder::ConversionRecorder(MainWindowModel& model, int index, const std::u32string& path,
                                       const std::string& blockBefore, const platform::FileIdentity& before,
                                       riff::Envelope envelope)
    : model_(model) {
  record_.before = record_.after = path;
  record_.listIndex = index;
  record_.number = model.NumberBox().Text();
  record_.identityBefore = before;
  record_.blockBefore = blockBefore;
  record_.wasRiff = true;  // the step itself is the conversion
  record_.envelope = std::move(envelope);
  const std::size_t block = static_cast<std::size_t>(tag::kBlockSize);
  record_.blockAfter = record_.envelope.tailAfter.size() >= block
                           ? record_.envelope.tailAfter.substr(record_.envelope.tailAfter.size() - block)
                           : blockBefore;
  state::UndoHistory* history = model.History();
  if (!history || blockBefore.size() != block) return;
  state::UndoStep step = ToStep(record_);
  step.run = model.session_;
  step.done = false;
  // Recorded before anything changes: after a crash the file tells whether it was converted.
  if (!history->Begin(step)) {
    record_.id = step.id;
    record_.time = step.time;
    begun_ = true;
  }
}

ConversionRecorder::~ConversionRecorder() {
  if (begun_ && model_.History()) model_.History()->Gone(record_.id);
}

void ConversionRecorder::Rebuilding(const riff::Envelope& envelope) {
  if (begun_ && model_.History()) (void)model_.History()->Rebuild(record_.id, envelope);
}

void ConversionRecorder::Record(const platform::FileIdentity& after, riff::Envelope envelope) {
  if (envelope.Empty() || record_.blockBefore.size() != static_cast<std::size_t>(tag::kBlockSize)) return;
  record_.identity = after;
  std::error_code ec;
  record_.blockAfter = tag::ReadTrackEnd(platform::ToPath(record_.after), ec).block;
  record_.envelope = std::move(envelope);
  if (ec) return;
  if (begun_) {
    model_.History()->Done(ToStep(record_));
    begun_ = false;
  }
  model_.Enters().Push(std::move(record_));
  ShowUndoState(model_.Enters(), model_.UndoEnterItem);
}

MenuItem* MainWindowModel::FindMenuItem(std::string_view routine) {
  if (routine == "UndoEnter") return &UndoEnterItem;
  return nullptr;
}

namespace {

void Tell(MainWindowModel& m, std::u32string text) {
  m.services().prompts.MsgBox({std::move(text), platform::Buttons::Ok, platform::Icon::Critical, U""});
}

/// The file was rebuilt: its old bytes around the audio go back before the
/// move back. False after a message when the undo stops there.
bool UndoRebuild(MainWindowModel& m, EnterRecord& step, bool locked) {
  const std::u32string p = step.after;
  const std::u32string q = step.before;
  // A rebuilt file that cannot go back to its old name keeps its new bytes too.
  std::error_code taken;
  if (p != q && std::filesystem::exists(std::filesystem::symlink_status(platform::ToPath(q), taken))) {
    Tell(m, U"Cannot undo: the old name " + q + U" is taken by another file now.\r\nNothing was changed; " + p +
                U" stays as it is.");
    return false;
  }
  platform::FileIdentity back;
  std::error_code ec;
  {
    const platform::BusyScope busy(m.services().prompts);
    const riff::ReplaceContext ctx{m.services().files, m.State.StateHold ? m.State.StateHold.get() : nullptr,
                                   &platform::CloseOffThread};
    ec = riff::PutEnvelopeBack(ctx, platform::ToPath(p), step.identity, step.envelope, back);
  }
  if (ec == platform::NotExpectedFile()) {
    if (locked) m.History()->Gone(step.id);
    m.Enters().DropLatest();
    ShowUndoState(m.Enters(), m.UndoEnterItem);
    Tell(m, U"Cannot undo: " + p + U" was changed after it was written.\r\nNothing was changed.");
    return false;
  }
  if (ec) {
    Tell(m, U"Cannot undo: cannot write the old file in place of " + p + U" (" + platform::ErrorText(ec) +
                U").\r\nNothing was changed.");
    return false;
  }
  // What is left is the move back, if any: the file already ends as it did.
  m.Enters().SettleLatestEnvelope(back);
  if (locked) m.History()->Done(ToStep(step));
  return true;
}

/// The file back to its old path, with its old tag.
id3v2::PutBackResult MoveBack(MainWindowModel& m, const EnterRecord& step) {
  // Across file systems the move back copies the whole file.
  const platform::BusyScope busy(m.services().prompts);
  return id3v2::PutBack(m.services().files,
                        {platform::ToPath(step.after), step.identity, step.blockAfter, platform::ToPath(step.before),
                         step.blockBefore, step.wasRiff, step.id3v2After, step.id3v2Before});
}

/// The history learns how far the move back got.
void RecordMoveBack(state::UndoHistory& history, const EnterRecord& step, const id3v2::PutBackResult& result) {
  if (result.outcome == Outcome::Done || result.outcome == Outcome::Changed) history.Gone(step.id);
  if (result.outcome == Outcome::TagNotRestored && result.moved) {
    state::UndoStep left = ToStep(step);
    left.after = platform::ToUtf8(step.before);
    left.identity = result.identity;
    history.Done(left);
  }
}

/// The file is at its old path: every entry that named it follows, the
/// step's own (re-added when it was removed) is selected and loaded.
void ShowAtOldPlace(MainWindowModel& m, const EnterRecord& r) {
  int chosen = -1;
  for (int i = 0; i < m.TrackList().ListCount(); ++i) {
    if (m.TrackList().List(i) != r.after) continue;
    m.TrackList().SetList(i, r.before);
    if (chosen < 0 || i == r.listIndex) chosen = i;
  }
  if (chosen < 0) {
    chosen = std::min(r.listIndex, m.TrackList().ListCount());
    m.TrackList().InsertItem(chosen, r.before);
  }
  m.TrackList().SetListIndex(chosen);
  // Loading counted on from the number shown; the track gets its own again.
  if (m.StartFromNumber().Value() == 1) m.NumberBox().SetText(r.number);
}

}  // namespace

void MainWindowModel::UndoEnter() {
  if (enters_.Empty()) return;
  EnterRecord& step = enters_.Latest();
  // Held from the check to the record: two undos of one step never both act.
  std::optional<state::UndoHistory::Lock> lock;
  if (history_ && step.id != 0) {
    lock.emplace(*history_);
    if (!history_->StillThere(step.id)) {
      const std::u32string p = step.after;
      lock.reset();
      enters_.DropLatest();
      ShowUndoState(enters_, UndoEnterItem);
      Tell(*this,
           U"Cannot undo: the Enter on " + p + U" was undone already by another Quillmar.\r\nNothing was changed.");
      return;
    }
  }
  if (!step.envelope.Empty() && !UndoRebuild(*this, step, lock.has_value())) return;

  const id3v2::PutBackResult result = MoveBack(*this, step);
  // Recorded before the lock is let go, and before any message waits on the user.
  if (lock) {
    RecordMoveBack(*history_, step, result);
    lock.reset();
  }
  AfterMoveBack(step, result);
}

void MainWindowModel::AfterMoveBack(EnterRecord& step, const id3v2::PutBackResult& result) {
  const std::u32string p = step.after;
  const std::u32string q = step.before;
  switch (result.outcome) {
    case Outcome::Done: {
      const EnterRecord done = std::move(step);
      enters_.DropLatest();
      KeepIdentities(enters_.Reidentify(q, done.identityBefore, result.identity));
      ShowUndoState(enters_, UndoEnterItem);
      ShowAtOldPlace(*this, done);
      return;
    }
    case Outcome::Changed:
      // The recorded state is gone for good: the step cannot come back.
      enters_.DropLatest();
      ShowUndoState(enters_, UndoEnterItem);
      Tell(*this,
           U"Cannot undo: " + p + U" was changed after it was written.\r\nNothing was changed." +
               (result.converted ? U"\r\nIts conversion to a RIFF MP3 is not recorded and cannot be undone." : U""));
      return;
    case Outcome::Unwritable:
      Tell(*this, U"Cannot undo: " + p + U" cannot be opened for writing (" + platform::ErrorText(result.error) +
                      U").\r\nNothing was changed.");
      return;
    case Outcome::NameTaken:
      Tell(*this, U"Cannot undo: the old name " + q + U" is taken by another file now.\r\nNothing was changed; " + p +
                      U" stays as it is.");
      return;
    case Outcome::MoveFailed:
      Tell(*this, U"Cannot move " + p + U" back to " + q + U" (" + platform::ErrorText(result.error) + U").\r\n" +
                      (result.copyLeft ? U"The file stays at " + p + U"; a copy of it was left at " + q + U"."
                                       : U"Nothing was changed; the file stays at " + p + U"."));
      return;
    case Outcome::TagNotRestored: {
      const std::u32string partly = result.error == tag::TagFileError::ShortWrite
                                        ? U"Its tag block may be only partly written."
                                        : U"It still holds the tag that Enter wrote.";
      if (!result.moved) {
        Tell(*this, U"Cannot write the old tag back into " + p + U" (" + platform::ErrorText(result.error) + U").\r\n" +
                        partly);
        return;
      }
      // Half done: what is left of the step is its tag, at the old place.
      KeepIdentities(enters_.Reidentify(q, step.identityBefore, result.identity));
      step.after = q;
      step.identity = result.identity;
      EnterRecord shown = step;
      shown.after = p;
      ShowUndoState(enters_, UndoEnterItem);
      ShowAtOldPlace(*this, shown);
      Tell(*this, p + U" is back at " + q + U", but its old tag could not be written (" +
                      platform::ErrorText(result.error) + U").\r\n" + partly);
      return;
    }
  }
}

}  // namespace quillmar::app
