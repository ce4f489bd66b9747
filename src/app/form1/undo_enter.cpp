#include "app/form1/undo_enter.h"

#include <algorithm>

#include "app/form1/main_window_model.h"
#include "platform/utf8.h"
#include "riff/state_folder.h"
#include "tag/id3v2_write.h"
#include "tag/tag_file.h"

namespace quillmar::app {
namespace {

using Outcome = tag::PutBackResult::Outcome;

std::u32string Reason(const std::error_code& ec) { return platform::FromUtf8(ec.message()); }

}  // namespace

EnterRecorder::EnterRecorder(MainWindowModel& model, int index) : model_(model) {
  record_.listIndex = index;
  record_.before = model.List1.List(index);
  record_.number = model.Text8.Text();
  const std::filesystem::path file = platform::ToPath(record_.before);
  const auto identity = tag::IdentityAt(file);
  std::error_code ec;
  tag::TrackEnd end = tag::ReadTrackEnd(file, ec);
  if (!identity || ec || end.block.size() != static_cast<std::size_t>(tag::kBlockSize)) return;
  record_.identityBefore = *identity;
  record_.blockBefore = std::move(end.block);
  // Only this option rewrites the ID3v2 tag; without it nothing more is read.
  // A file without an ID3v2 tag may get one: its absence is recorded too.
  id3v2Watched_ = model.AlsoWriteId3v2.Value() != 0;
  if (id3v2Watched_) record_.id3v2Before = tag::ReadId3v2Bytes(file);
  record_.wasRiff = end.signature == "RIFF";
  known_ = true;
}

void EnterRecorder::Record(const std::string& block) {
  if (!known_ || record_.listIndex >= model_.List1.ListCount()) return;
  record_.after = model_.List1.List(record_.listIndex);
  record_.blockAfter = block;
  const auto identity = tag::IdentityAt(platform::ToPath(record_.after));
  if (!identity) return;
  record_.identity = *identity;
  if (id3v2Watched_) {
    record_.id3v2After = tag::ReadId3v2Bytes(platform::ToPath(record_.after));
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
    history.Reidentify(record_.after, record_.identityBefore, record_.identity);
    return;
  }
  history.Push(std::move(record_));
  known_ = false;
  ShowUndoState(history, model_.UndoEnterItem);
}

void RecordConversion(MainWindowModel& model, int index, const std::u32string& path, const std::string& blockBefore,
                      const platform::FileIdentity& before, const platform::FileIdentity& after,
                      riff::Envelope envelope) {
  if (envelope.Empty() || blockBefore.size() != static_cast<std::size_t>(tag::kBlockSize)) return;
  EnterRecord r;
  r.before = r.after = path;
  r.listIndex = index;
  r.number = model.Text8.Text();
  r.identityBefore = before;
  r.identity = after;
  r.blockBefore = blockBefore;
  std::error_code ec;
  r.blockAfter = tag::ReadTrackEnd(platform::ToPath(path), ec).block;
  r.wasRiff = true;  // the step itself is the conversion
  r.envelope = std::move(envelope);
  if (ec) return;
  model.Enters().Push(std::move(r));
  ShowUndoState(model.Enters(), model.UndoEnterItem);
}

MenuItem* MainWindowModel::FindMenuItem(std::string_view routine) {
  if (routine == "UndoEnter") return &UndoEnterItem;
  return nullptr;
}

void MainWindowModel::UndoEnter() {
  if (enters_.Empty()) return;
  EnterRecord& step = enters_.Latest();
  const std::u32string p = step.after;
  const std::u32string q = step.before;
  auto tell = [this](std::u32string text) {
    services_.prompts.MsgBox({std::move(text), platform::Buttons::Ok, platform::Icon::Critical, U""});
  };

  if (!step.envelope.Empty()) {
    // The file was rebuilt: its old bytes around the audio go back first.
    platform::FileIdentity back;
    std::error_code ec;
    {
      const platform::BusyScope busy(services_.prompts);
      const riff::ReplaceContext ctx{services_.files, State.StateHold ? State.StateHold.get() : nullptr,
                                     &platform::CloseOffThread};
      ec = riff::PutEnvelopeBack(ctx, platform::ToPath(p), step.identity, step.envelope, back);
    }
    if (ec == platform::NotExpectedFile()) {
      enters_.DropLatest();
      ShowUndoState(enters_, UndoEnterItem);
      tell(U"Cannot undo: " + p + U" was changed after it was written.\r\nNothing was changed.");
      return;
    }
    if (ec) {
      tell(U"Cannot undo: cannot write the old file in place of " + p + U" (" + Reason(ec) +
           U").\r\nNothing was changed.");
      return;
    }
    // What is left is the move back, if any: the file already ends as it did.
    enters_.SettleLatestEnvelope(back);
  }

  tag::PutBackResult result;
  {
    // Across file systems the move back copies the whole file.
    const platform::BusyScope busy(services_.prompts);
    result = tag::PutBack(services_.files, {platform::ToPath(p), step.identity, step.blockAfter, platform::ToPath(q),
                                            step.blockBefore, step.wasRiff, step.id3v2After, step.id3v2Before});
  }

  // The file is at its old path: every entry that named it follows, the
  // step's own (re-added when it was removed) is selected and loaded.
  auto showAtOldPlace = [&](const EnterRecord& r) {
    int chosen = -1;
    for (int i = 0; i < List1.ListCount(); ++i) {
      if (List1.List(i) != r.after) continue;
      List1.SetList(i, r.before);
      if (chosen < 0 || i == r.listIndex) chosen = i;
    }
    if (chosen < 0) {
      chosen = std::min(r.listIndex, List1.ListCount());
      List1.InsertItem(chosen, r.before);
    }
    List1.SetListIndex(chosen);
    // Loading counted on from the number shown; the track gets its own again.
    if (Check12.Value() == 1) Text8.SetText(r.number);
  };

  switch (result.outcome) {
    case Outcome::Done: {
      const EnterRecord done = std::move(step);
      enters_.DropLatest();
      enters_.Reidentify(q, done.identityBefore, result.identity);
      ShowUndoState(enters_, UndoEnterItem);
      showAtOldPlace(done);
      return;
    }
    case Outcome::Changed:
      // The recorded state is gone for good: the step cannot come back.
      enters_.DropLatest();
      ShowUndoState(enters_, UndoEnterItem);
      tell(U"Cannot undo: " + p + U" was changed after it was written.\r\nNothing was changed." +
           (result.converted ? U"\r\nIts conversion to a RIFF MP3 is not recorded and cannot be undone." : U""));
      return;
    case Outcome::Unwritable:
      tell(U"Cannot undo: " + p + U" cannot be opened for writing (" + Reason(result.error) +
           U").\r\nNothing was changed.");
      return;
    case Outcome::NameTaken:
      tell(U"Cannot undo: the old name " + q + U" is taken by another file now.\r\nNothing was changed; " + p +
           U" stays as it is.");
      return;
    case Outcome::MoveFailed:
      tell(U"Cannot move " + p + U" back to " + q + U" (" + Reason(result.error) + U").\r\n" +
           (result.copyLeft ? U"The file stays at " + p + U"; a copy of it was left at " + q + U"."
                            : U"Nothing was changed; the file stays at " + p + U"."));
      return;
    case Outcome::TagNotRestored: {
      const std::u32string partly = result.error == tag::TagFileError::ShortWrite
                                        ? U"Its tag block may be only partly written."
                                        : U"It still holds the tag that Enter wrote.";
      if (!result.moved) {
        tell(U"Cannot write the old tag back into " + p + U" (" + Reason(result.error) + U").\r\n" + partly);
        return;
      }
      // Half done: what is left of the step is its tag, at the old place.
      enters_.Reidentify(q, step.identityBefore, result.identity);
      step.after = q;
      step.identity = result.identity;
      EnterRecord shown = step;
      shown.after = p;
      ShowUndoState(enters_, UndoEnterItem);
      showAtOldPlace(shown);
      tell(p + U" is back at " + q + U", but its old tag could not be written (" + Reason(result.error) + U").\r\n" +
           partly);
      return;
    }
  }
}

}  // namespace quillmar::app
