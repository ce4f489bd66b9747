#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/window_spec.h"

namespace quillmar::app {

/// Observers of a control (the toolkit binding). Called after every change,
/// before the model's own reaction runs.
class Signal {
 public:
  using Slot = std::function<void()>;
  void Connect(Slot slot) { slots_.push_back(std::move(slot)); }
  void Emit() const {
    for (const auto& s : slots_) s();
  }

 private:
  std::vector<Slot> slots_;
};

class EditBox {
 public:
  explicit EditBox(std::u32string initial = {}) : text_(std::move(initial)) {}
  const std::u32string& Text() const { return text_; }
  /// A different text notifies and then runs the text-changed reaction.
  void SetText(std::u32string text);
  /// Read-only text shown when the pointer rests on the box; notifies, no reaction.
  const std::u32string& ToolTip() const { return toolTip_; }
  void SetToolTip(std::u32string toolTip);

  /// Asks the view to select the whole text, so that typing replaces it.
  void SelectAll() const { SelectAllRequested.Emit(); }
  /// Asks the view to put the keyboard focus into the box.
  void Focus() const { FocusRequested.Emit(); }

  std::function<void()> OnTextChanged;
  Signal Changed;
  Signal SelectAllRequested;
  Signal FocusRequested;

 private:
  std::u32string text_;
  std::u32string toolTip_;
};

class CheckBox {
 public:
  int Value() const { return value_; }
  /// A different value notifies and then runs the value-changed reaction.
  void SetValue(int value);
  /// 1 when 0, 0 otherwise.
  void Toggle() { SetValue(value_ == 0 ? 1 : 0); }

  std::function<void()> OnValueChanged;
  Signal Changed;

 private:
  int value_ = 0;
};

class Label {
 public:
  explicit Label(std::u32string caption = {}) : caption_(std::move(caption)) {}
  const std::u32string& Caption() const { return caption_; }
  void SetCaption(std::u32string caption);
  /// Shown while the pointer rests on the label; empty: none.
  const std::u32string& ToolTip() const { return toolTip_; }
  void SetToolTip(std::u32string text);
  Signal Changed;  // caption or tooltip

 private:
  std::u32string caption_;
  std::u32string toolTip_;
};

/// A menu item whose caption and enabled state the program changes.
class MenuItem {
 public:
  MenuItem(std::u32string caption, bool enabled) : caption_(std::move(caption)), enabled_(enabled) {}
  const std::u32string& Caption() const { return caption_; }
  bool Enabled() const { return enabled_; }
  void Set(std::u32string caption, bool enabled);
  Signal Changed;

 private:
  std::u32string caption_;
  bool enabled_;
};

/// An editable combo box: a text plus a list to pick from.
class ComboBox {
 public:
  const std::u32string& Text() const { return text_; }
  void SetText(std::u32string text);
  const std::vector<std::u32string>& Items() const { return items_; }
  int ListCount() const { return static_cast<int>(items_.size()); }
  void AddItem(std::u32string item);
  /// Asks the view to select the whole text, so that typing replaces it.
  void SelectAll() const { SelectAllRequested.Emit(); }
  Signal Changed;  // text or list
  Signal SelectAllRequested;

 private:
  std::u32string text_;
  std::vector<std::u32string> items_;
};

/// A single-selection list box that is not sorted. Index shifts follow the
/// platform list box: inserting before the selection moves it down, removing
/// the selected entry leaves nothing selected; neither runs a reaction.
class ListBox {
 public:
  enum class Change { Reset, Inserted, Removed, EntryChanged, Selection, Visibility, Extent };
  struct Event {
    Change change;
    int index = 0;
    int count = 0;
  };
  using Observer = std::function<void(const Event&)>;

  int ListCount() const { return static_cast<int>(entries_.size()); }
  const std::u32string& List(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
  const std::vector<std::u32string>& Entries() const { return entries_; }
  int ListIndex() const { return selected_; }
  bool Visible() const { return visible_; }

  void AddItem(std::u32string entry);
  void AddItems(std::vector<std::u32string> entries);
  void InsertItem(int index, std::u32string entry);
  void RemoveItem(int index);
  void Clear();
  /// Rewrites one entry; the selection stays.
  void SetList(int index, std::u32string entry);
  /// -1 selects nothing; an index selects that entry and runs the selection
  /// reaction, even when it was selected already. Out of range: no change.
  void SetListIndex(int index);
  void SetVisible(bool visible);
  /// Horizontal scroll range in pixels (0: the list box's default).
  int HorizontalExtent() const { return extent_; }
  void SetHorizontalExtent(int pixels);

  std::function<void()> OnSelected;
  void Observe(Observer observer) { observers_.push_back(std::move(observer)); }

 private:
  void Notify(Change change, int index = 0, int count = 0) const;
  std::vector<std::u32string> entries_;
  int selected_ = -1;
  bool visible_ = true;
  int extent_ = 0;
  std::vector<Observer> observers_;
};

}  // namespace quillmar::app
