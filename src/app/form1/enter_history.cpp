/*
 * Holds the undo steps of Enter, oldest first, bounded both by their number and by the bytes of
 * tags and file ends they carry. UndoEnter takes back the latest step, while Reidentify may touch
 * older ones of the same file.
 */
#include "app/form1/enter_history.h"

#include "naming/path_parts.h"

namespace quillmar::app {

namespace {

/// What a step keeps beyond its two blocks: ID3v2 tags, a rebuilt file's ends.
std::size_t Id3v2Bytes(const EnterRecord& r) {
  const riff::Envelope& e = r.envelope;
  return r.id3v2Before.size() + r.id3v2After.size() + e.frontBefore.size() + e.tailBefore.size() + e.frontAfter.size() +
         e.tailAfter.size();
}

}  // namespace

void EnterHistory::Push(EnterRecord record) {
  id3v2Bytes_ += Id3v2Bytes(record);
  records_.push_back(std::move(record));
  // The byte limit spares the newest step: a single record above it stays, so that Enter can still
  // be undone.
  while (records_.size() > kMaxSteps || (id3v2Bytes_ > kMaxId3v2Bytes && records_.size() > 1)) {
    id3v2Bytes_ -= Id3v2Bytes(records_.front());
    records_.pop_front();
  }
}

void EnterHistory::DropLatest() {
  id3v2Bytes_ -= Id3v2Bytes(records_.back());
  records_.pop_back();
}

void EnterHistory::SettleLatestEnvelope(platform::FileIdentity identity) {
  EnterRecord& r = records_.back();
  id3v2Bytes_ -= Id3v2Bytes(r);
  r.envelope = {};
  r.identity = identity;
  // UndoEnter hands blockAfter to PutBack next, and by now the file ends with the old block.
  r.blockAfter = r.blockBefore;
  id3v2Bytes_ += Id3v2Bytes(r);
}

void EnterHistory::Reidentify(const std::u32string& path, platform::FileIdentity was, platform::FileIdentity now) {
  if (was == now) return;
  for (EnterRecord& r : records_)
    if (r.after == path && r.identity == was) r.identity = now;
}

void ShowUndoState(const EnterHistory& history, MenuItem& item) {
  if (history.Empty()) {
    item.Set(U"Undo Enter", false);
    return;
  }
  item.Set(U"Undo Enter: " + naming::Module2::FileNamePart(history.Latest().after), true);
}

}  // namespace quillmar::app
