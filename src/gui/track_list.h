#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>
#include <memory>

#include "app/controls.h"

namespace quillmar::gui {

/// A list box widget mirroring an app::ListBox. Entries are applied in bulk
/// and share one item size, so a drop of many files stays quick; the
/// horizontal scroll range is the model's horizontal extent. Each item reads
/// its text from the model's entry when asked, so that a list of 100,000
/// paths is not held a second time.
class TrackList final : public QListWidget {
  Q_OBJECT
 public:
  TrackList(app::ListBox& box, std::weak_ptr<const bool> alive, QWidget* parent);

  /// Nothing more reaches the model.
  void Detach() { box_ = nullptr; }

 protected:
  void updateGeometries() override;
  bool viewportEvent(QEvent* event) override;

 private:
  class ExtentDelegate final : public QStyledItemDelegate {
   public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int extent = 0;
  };

  /// An item whose text is the model's entry at its row.
  class Entry final : public QListWidgetItem {
   public:
    explicit Entry(int row) : row_(row) {}
    QVariant data(int role) const override;
    int row_;
  };

  /// The model's entry `row` as the list shows it; empty once detached.
  QString EntryText(int row) const;
  /// Items for the model's entries from `first` on, `count` of them.
  void AddEntries(int first, int count);
  void InsertEntries(int first, int count);
  /// Each item from `first` on reads the model's entry at its row plus `shift`.
  void Renumber(int first, int shift);
  void Apply(const app::ListBox::Event& event);
  void Reload();
  void SyncSelection();
  void ShowEndOfCurrent();
  void UserSelected(int row);

  app::ListBox* box_;
  ExtentDelegate* delegate_;
  bool refocus_ = false;
  bool hidden_ = false;  // hidden for the model, not only kept from drawing
  std::weak_ptr<const bool> alive_;
};

}  // namespace quillmar::gui
