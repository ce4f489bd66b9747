#include "app/form1/enter_history.h"

#include "naming/path_parts.h"

namespace quillmar::app {

void EnterHistory::Push(EnterRecord record) {
  records_.push_back(std::move(record));
  if (records_.size() > kMaxSteps) records_.pop_front();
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
