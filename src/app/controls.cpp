/*
 * Changes the state of the window's controls and tells whoever watches them. The new state is
 * stored before any notification, so an observer that reads the control back sees the new value.
 * Where a control has a reaction of the model's, it runs last, after the observers. Most plain
 * setters return early on an unchanged value, so a view that writes back what it was just told
 * does not start a loop.
 */
#include "app/controls.h"

namespace quillmar::app {

void EditBox::SetText(std::u32string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed.Emit();
  if (OnTextChanged) OnTextChanged();
}

void EditBox::SetToolTip(std::u32string toolTip) {
  if (toolTip == toolTip_) return;
  toolTip_ = std::move(toolTip);
  Changed.Emit();
}

void CheckBox::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  Changed.Emit();
  if (OnValueChanged) OnValueChanged();
}

void Label::SetCaption(std::u32string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed.Emit();
}

void Label::SetToolTip(std::u32string text) {
  if (text == toolTip_) return;
  toolTip_ = std::move(text);
  Changed.Emit();
}

void MenuItem::Set(std::u32string caption, bool enabled) {
  // Both values are compared and stored together, so a change of caption and enabled state gives
  // one notification, not two.
  if (caption == caption_ && enabled == enabled_) return;
  caption_ = std::move(caption);
  enabled_ = enabled;
  Changed.Emit();
}

void ComboBox::SetText(std::u32string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed.Emit();
}

void ComboBox::AddItem(std::u32string item) {
  items_.push_back(std::move(item));
  Changed.Emit();
}

void ListBox::Notify(Change change, int index, int count) const {
  const Event e{change, index, count};
  for (const auto& o : observers_) o(e);
}

void ListBox::AddItem(std::u32string entry) {
  entries_.push_back(std::move(entry));
  Notify(Change::Inserted, ListCount() - 1, 1);
}

void ListBox::AddItems(std::vector<std::u32string> entries) {
  if (entries.empty()) return;
  // Taken before the insertion: adding 2 entries to a list of 3 reports index 3, count 2, in a
  // single event.
  const int first = ListCount();
  const int n = static_cast<int>(entries.size());
  if (entries_.empty()) {
    entries_ = std::move(entries);
  } else {
    entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  }
  Notify(Change::Inserted, first, n);
}

void ListBox::InsertItem(int index, std::u32string entry) {
  if (index < 0 || index > ListCount()) return;
  entries_.insert(entries_.begin() + index, std::move(entry));
  // With entry 2 selected, an insertion at 2 makes the selection 3. With nothing selected, -1 is
  // below every valid index and stays.
  if (selected_ >= index) ++selected_;
  Notify(Change::Inserted, index, 1);
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) return;
  entries_.erase(entries_.begin() + index);
  // With entry 3 selected, removing 1 leaves 2 selected, still the same entry. The index is
  // settled before observers hear of the removal.
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  Notify(Change::Removed, index, 1);
}

void ListBox::Clear() {
  entries_.clear();
  selected_ = -1;
  Notify(Change::Reset);
}

void ListBox::SetList(int index, std::u32string entry) {
  if (index < 0 || index >= ListCount()) return;
  entries_[static_cast<std::size_t>(index)] = std::move(entry);
  Notify(Change::EntryChanged, index, 1);
}

void ListBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) return;
  selected_ = index;
  Notify(Change::Selection, index);
  // Clearing the selection with -1 notifies observers but runs no reaction, as there is no entry
  // to load.
  if (index >= 0 && OnSelected) OnSelected();
}

void ListBox::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Change::Visibility);
}

void ListBox::SetHorizontalExtent(int pixels) {
  extent_ = pixels;
  Notify(Change::Extent);
}

}  // namespace quillmar::app
