#include "gui/track_list.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "gui/qt_text.h"

namespace quillmar::gui {

QVariant TrackList::Entry::data(int role) const {
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    if (const auto* list = static_cast<const TrackList*>(listWidget())) return list->EntryText(row_);
  }
  return QListWidgetItem::data(role);
}

QString TrackList::EntryText(int row) const {
  if (!box_ || row < 0 || row >= box_->ListCount()) return QString();
  return ToQString(box_->List(row));
}

void TrackList::Renumber(int first, int shift) {
  for (int j = first; j < count(); ++j) static_cast<Entry*>(item(j))->row_ = j + shift;
}

void TrackList::AddEntries(int first, int n) {
  if (n <= 0) return;
  {
    // One notice for all the rows, as insertItems gives: item by item the
    // views would hear of each row on its own.
    const QSignalBlocker quiet(model());
    for (int i = first; i < first + n; ++i) insertItem(i, new Entry(i));
  }
  const int last = first + n - 1;
  rowsInserted(QModelIndex(), first, last);
#if QT_CONFIG(accessibility)
  if (QAccessible::isActive()) {
    QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::RowsInserted);
    event.setFirstRow(first);
    event.setLastRow(last);
    QAccessible::updateAccessibility(&event);
  }
#endif
  if (sizeAdjustPolicy() != QAbstractScrollArea::AdjustIgnored) updateGeometry();
}

void TrackList::InsertEntries(int first, int n) {
  // The items after them now show the entries further on.
  Renumber(first, n);
  for (int i = first; i < first + n; ++i) insertItem(i, new Entry(i));
}

QSize TrackList::ExtentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Every entry is as wide as the extent, so that long ones can be scrolled to.
  size.setWidth(extent);
  return size;
}

TrackList::TrackList(app::ListBox& box, std::weak_ptr<const bool> alive, QWidget* parent)
    : QListWidget(parent), box_(&box), delegate_(new ExtentDelegate(this)), alive_(alive) {
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A path longer than the extent loses its start, never its file name.
  setTextElideMode(Qt::ElideLeft);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setAcceptDrops(false);  // drops go to the window, which reacts the same way
  delegate_->extent = box.HorizontalExtent();
  Reload();
  box.Observe([this, alive](const app::ListBox::Event& e) {
    if (!alive.expired() && box_) Apply(e);
  });
  connect(this, &QListWidget::currentRowChanged, this, &TrackList::UserSelected);
}

void TrackList::updateGeometries() {
  if (count() > 0 || delegate_->extent <= 0) {
    // Every entry is as wide as the extent: the list view's own range is it.
    QListWidget::updateGeometries();
  } else {
    // An empty list still scrolls over its extent. The list view would set
    // both ranges to nothing and hide the bar, and setting the range back
    // here would show it again: a layout that never settles.
    QAbstractItemView::updateGeometries();
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, std::max(0, delegate_->extent - viewport()->width()));
  }
}

void TrackList::ShowEndOfCurrent() {
  const QListWidgetItem* current = currentItem();
  QScrollBar* bar = horizontalScrollBar();
  if (!current || bar->maximum() <= 0) return;
  // Sideways so that the selected entry's end, its file name, is in view.
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const int textEnd = fontMetrics().horizontalAdvance(current->text()) + margins;
  bar->setValue(std::clamp(textEnd - viewport()->width(), 0, bar->maximum()));
}

bool TrackList::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // The whole path, however much of it the list shows.
    auto* help = static_cast<QHelpEvent*>(event);
    if (const QListWidgetItem* entry = itemAt(help->pos()))
      QToolTip::showText(help->globalPos(), entry->text(), viewport());
    else QToolTip::hideText();
    return true;
  }
  return QListWidget::viewportEvent(event);
}

void TrackList::Reload() {
  const QSignalBlocker block(this);
  clear();
  AddEntries(0, box_->ListCount());
  SyncSelection();
}

void TrackList::Apply(const app::ListBox::Event& e) {
  using Change = app::ListBox::Change;
  {
    const QSignalBlocker block(this);
    switch (e.change) {
      case Change::Reset:
        clear();
        AddEntries(0, box_->ListCount());
        break;
      case Change::Inserted:
        if (e.index == count()) AddEntries(e.index, e.count);
        else InsertEntries(e.index, e.count);
        break;
      case Change::Removed:
        // The entries are gone from the model already: the removed items
        // show nothing, the ones after them the entries they moved to.
        for (int i = e.index; i < e.index + e.count; ++i) static_cast<Entry*>(item(i))->row_ = -1;
        Renumber(e.index + e.count, -e.count);
        for (int i = 0; i < e.count; ++i) delete takeItem(e.index);
        break;
      case Change::EntryChanged:
        // What setText would tell the views, the text being the model's.
        emit model()->dataChanged(model()->index(e.index, 0), model()->index(e.index + e.count - 1, 0),
                                  {Qt::DisplayRole, Qt::EditRole});
        break;
      case Change::Selection: break;
      case Change::Visibility:
        if (!box_->Visible()) {
          // Mostly hidden only while entries go in and shown again before
          // the window draws: the widget then only stops drawing, since a
          // real hide and show would lay out the whole list a second time.
          setUpdatesEnabled(false);
          QTimer::singleShot(0, this, [this, alive = alive_] {
            if (!alive.expired() && box_ && !box_->Visible() && isVisible()) {
              // Hiding a focused list would hand the focus on for good.
              refocus_ = hasFocus();
              hidden_ = true;
              setVisible(false);
            }
          });
        } else {
          if (hidden_) setVisible(true);
          hidden_ = false;
          setUpdatesEnabled(true);
          if (refocus_) {
            setFocus();
            refocus_ = false;
          }
        }
        break;
      case Change::Extent:
        delegate_->extent = box_->HorizontalExtent();
        doItemsLayout();
        break;
    }
  }
  SyncSelection();
}

void TrackList::SyncSelection() {
  const QSignalBlocker block(this);
  const int index = box_->ListIndex();
  if (index < 0) {
    setCurrentRow(-1);
    clearSelection();
  } else if (currentRow() != index || !item(index)->isSelected()) {
    setCurrentRow(index);
  }
  ShowEndOfCurrent();
}

void TrackList::UserSelected(int row) {
  if (!box_) return;
  box_->SetListIndex(row);
  if (box_) SyncSelection();
}

}  // namespace quillmar::gui
