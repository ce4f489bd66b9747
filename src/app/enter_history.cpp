/*
 * Keeps a bounded run of Enter records, oldest dropped first, and words the undo menu item from
 * the latest.
 */
#include "app/enter_history.h"

#include "naming/path_parts.h"

namespace quillmar::app {

void EnterHistory::Push(EnterRecord record) {
  records_.push_back(std::move(record));
  if (records_.size() > kMaxSteps) records_.pop_front();
}

void EnterHistory::Reidentify(const std::u32string& path, tag::FileId was, tag::FileId now) {
  if (records_.empty() || was == now) return;
  // Stops before the last record: of 3 records only 0 and 1 are compared, and a lone record is
  // left alone.
  for (std::size_t i = 0; i + 1 < records_.size(); ++i) {
    EnterRecord& r = records_[i];
    if (r.after == path && r.identity == was) r.identity = now;
  }
}

void ShowUndoState(const EnterHistory& history, MenuItem& item) {
  if (history.Empty()) {
    item.Set(U"Undo Enter", false);
    return;
  }
  item.Set(U"Undo Enter: " + naming::Module2::FileNamePart(history.Latest().after), true);
}

}  // namespace quillmar::app
