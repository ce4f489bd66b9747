#include "gui/form_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "gui/fonts.h"
#include "gui/key_codes.h"
#include "gui/qt_text.h"
#include "gui/track_list.h"
#include "platform/uri_list.h"
#include "platform/utf8.h"

namespace quillmar::gui {
namespace {

int Px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

/// A one-pixel line of the window's text colour.
class LineWidget final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::WindowText));
  }
};

/// A check box whose caption wraps at spaces within its width, and which
/// toggles on a click anywhere in it, as the platform's check boxes do.
class WrappingCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this) +
                          style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
    opt.text = Wrapped(opt.text, width() - indicator - 2);
    p.drawControl(QStyle::CE_CheckBox, opt);
  }

 private:
  QString Wrapped(const QString& text, int room) const {
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(text) <= room) return text;
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '))) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (!line.isEmpty() && fm.horizontalAdvance(longer) > room) {
        lines << line;
        line = word;
      } else {
        line = longer;
      }
    }
    lines << line;
    return lines.join(QLatin1Char('\n'));
  }
};

/// The font a label was given, before any fitting.
constexpr const char* kLabelFont = "quillmarLabelFont";

/// Wraps only a caption that does not fit on one line. The IPA fonts are
/// wider and taller than the ones the places were made for: a caption that
/// does not fit its label even wrapped is drawn in a smaller size of its
/// font, rather than running into its neighbour or losing its second line.
void SetLabelText(QLabel* w, const QString& text) {
  const QVariant base = w->property(kLabelFont);
  if (!base.isValid()) {  // not at its place yet
    w->setText(text);
    return;
  }
  QFont font = base.value<QFont>();
  if (text.isEmpty()) {
    // Nothing to fit: measuring would load the font of a label that shows
    // nothing yet.
    w->setFont(font);
    w->setWordWrap(false);
    w->setText(text);
    return;
  }
  const auto fits = [&](const QFont& f, bool wrap) {
    const QRect need =
        QFontMetrics(f).boundingRect(QRect(0, 0, w->width(), 1 << 20), wrap ? Qt::TextWordWrap : 0, text);
    // A single line may stand taller than a label made for a smaller font.
    return need.width() <= w->width() && (!wrap || need.height() <= w->height());
  };
  bool wrap = !fits(font, false);
  for (int tries = 0; wrap && !fits(font, true) && tries < 12; ++tries) {
    font.setPointSizeF(font.pointSizeF() * 0.92);
    wrap = !fits(font, false);
  }
  w->setFont(font);
  w->setWordWrap(wrap);
  w->setText(text);
}

QRect LineRect(const app::ControlSpec& c) {
  const int x = Px(std::min(c.x1, c.x2)), y = Px(std::min(c.y1, c.y2));
  return QRect(x, y, Px(std::abs(c.x2 - c.x1)) + 1, Px(std::abs(c.y2 - c.y1)) + 1);
}

std::vector<std::u32string> DroppedFiles(const QMimeData* data) {
  std::vector<std::u32string> paths;
  if (!data) return paths;
  static const QString kUriList = QStringLiteral("text/uri-list");
  if (data->hasFormat(kUriList)) {
    // A file manager's drop arrives as these bytes; reading them directly
    // spares a URL object per file, which a drop of a whole collection feels.
    const QByteArray list = data->data(kUriList);
    return platform::LocalFilePathsOfUriList(std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
  }
  if (!data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    // The path's own bytes, so a name that is not UTF-8 still reaches the file.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.isEmpty()) paths.push_back(FromLocalPath(bytes));
  }
  return paths;
}

}  // namespace

template <typename Slot>
void FormView::OnModel(app::Signal& signal, Slot slot) {
  signal.Connect([alive = std::weak_ptr<bool>(alive_), this, slot]() {
    if (!alive.expired() && !detached_) slot();
  });
}

FormView::FormView(const app::WindowSpec& table, Wiring wiring, QWidget* parent)
    : QWidget(parent), wiring_(std::move(wiring)) {
  setFont(MakeFont(table.font));
  int right = 0, bottom = 0, left = INT32_MAX, top = INT32_MAX;
  for (const auto& c : table.controls) {
    QWidget* w = Build(c, wiring_.find ? wiring_.find(c.name) : ControlRef{});
    if (!w) continue;
    w->setObjectName(QString::fromStdString(c.name));
    if (c.kind == app::ControlKind::Line) {
      w->setGeometry(LineRect(c));
    } else {
      w->setGeometry(Px(c.left), Px(c.top), Px(c.width), Px(c.height));
      if (c.font) w->setFont(MakeFont(*c.font));
      if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setProperty(kLabelFont, label->font());
        SetLabelText(label, label->text());
      }
    }
    right = std::max(right, w->geometry().right() + 1);
    bottom = std::max(bottom, w->geometry().bottom() + 1);
    left = std::min(left, w->geometry().left());
    top = std::min(top, w->geometry().top());
    controls_[c.name] = w;
  }
  // The same margin on the far sides as on the near ones.
  if (!controls_.empty()) clientSize_ = QSize(right + left, bottom + top);
  setFixedSize(clientSize_);

  QWidget* previous = nullptr;
  for (const auto& name : table.focusOrder) {
    QWidget* w = Control(name);
    if (!w) continue;
    if (previous) setTabOrder(previous, w);
    previous = w;
  }

  for (const auto& name : wiring_.keyControls) {
    QWidget* w = Control(name);
    if (!w) continue;
    // An editable combo box keeps the focus itself and hands keys on to its
    // line edit by a direct call, past any filter there: its keys are seen
    // here, once, and nowhere else.
    w->installEventFilter(this);
    keyNames_[w] = name;
  }
  setAcceptDrops(static_cast<bool>(wiring_.drop));
}

FormView::~FormView() { alive_.reset(); }

QWidget* FormView::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void FormView::Detach() {
  detached_ = true;
  for (TrackList* list : lists_) list->Detach();
}

QWidget* FormView::Build(const app::ControlSpec& c, const ControlRef& ref) {
  using app::ControlKind;
  switch (c.kind) {
    case ControlKind::Line: return new LineWidget(this);
    case ControlKind::Button: {
      auto* w = new QPushButton(ToQString(c.caption), this);
      w->setAutoDefault(false);
      auto it = wiring_.clicks.find(c.name);
      if (it != wiring_.clicks.end()) {
        connect(w, &QPushButton::clicked, this, [this, click = it->second] {
          if (!detached_) click();
        });
      }
      return w;
    }
    case ControlKind::Label: {
      auto* w = new QLabel(this);
      w->setTextFormat(Qt::PlainText);
      w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      if (auto* const* p = std::get_if<app::Label*>(&ref)) {
        app::Label* label = *p;
        auto sync = [w, label] {
          SetLabelText(w, ToQString(label->Caption()));
          w->setToolTip(ToQString(label->ToolTip()));
        };
        sync();
        OnModel(label->Changed, sync);
      } else {
        SetLabelText(w, ToQString(c.caption));
      }
      return w;
    }
    case ControlKind::CheckBox: {
      auto* w = new WrappingCheckBox(ToQString(c.caption), this);
      auto* const* p = std::get_if<app::CheckBox*>(&ref);
      if (!p) return w;
      app::CheckBox* box = *p;
      auto sync = [w, box] {
        const QSignalBlocker block(w);
        w->setChecked(box->Value() != 0);
      };
      sync();
      OnModel(box->Changed, sync);
      connect(w, &QCheckBox::clicked, this, [this, box, sync](bool checked) {
        if (detached_) return;
        box->SetValue(checked ? 1 : 0);
        if (!detached_) sync();
      });
      return w;
    }
    case ControlKind::EditBox:
      if (auto* const* p = std::get_if<app::EditBox*>(&ref)) return BuildEdit(**p);
      return new QLineEdit(ToQString(c.caption), this);
    case ControlKind::ComboBox:
      if (auto* const* p = std::get_if<app::ComboBox*>(&ref)) return BuildCombo(c, **p);
      return NewCombo(c, true);
    case ControlKind::ListBox: {
      auto* const* p = std::get_if<app::ListBox*>(&ref);
      if (!p) return new QListWidget(this);
      auto* w = new TrackList(**p, alive_, this);
      lists_.push_back(w);
      return w;
    }
  }
  return nullptr;
}

QWidget* FormView::BuildEdit(app::EditBox& box) {
  auto* w = new QLineEdit(ToQString(box.Text()), this);
  w->setAcceptDrops(false);  // a drop anywhere on the window adds files
  w->setToolTip(ToQString(box.ToolTip()));
  OnModel(box.SelectAllRequested, [this, w] { SelectAll(w); });
  OnModel(box.FocusRequested, [w] { w->setFocus(Qt::OtherFocusReason); });
  auto sync = [w, &box] {
    if (const QString tip = ToQString(box.ToolTip()); w->toolTip() != tip) w->setToolTip(tip);
    const QString text = ToQString(box.Text());
    if (w->text() == text) return;
    const QSignalBlocker block(w);
    w->setText(text);
  };
  OnModel(box.Changed, sync);
  connect(w, &QLineEdit::textEdited, this, [this, &box, sync](const QString& text) {
    if (detached_) return;
    box.SetText(FromQString(text));
    if (!detached_) sync();
  });
  return w;
}

QComboBox* FormView::NewCombo(const app::ControlSpec& c, bool withItems) {
  auto* w = new QComboBox(this);
  w->setEditable(true);
  w->setInsertPolicy(QComboBox::NoInsert);
  // The default completer is inline and folds case: it would show, and on
  // leaving the box put, a listed text the user never typed ("rock" becomes
  // "Rock", another genre byte or another folder). The box shows what the
  // model holds.
  w->setCompleter(nullptr);
  w->lineEdit()->setAcceptDrops(false);
  const QSignalBlocker block(w);
  if (withItems) {
    QStringList items;
    items.reserve(static_cast<qsizetype>(c.items.size()));
    for (const auto& item : c.items) items << ToQString(item);
    w->addItems(items);
  }
  w->setEditText(ToQString(c.caption));
  return w;
}

QWidget* FormView::BuildCombo(const app::ControlSpec& c, app::ComboBox& box) {
  // The model's box holds the whole list, the fixed part included.
  QComboBox* w = NewCombo(c, false);
  SyncCombo(w, box);
  OnModel(box.Changed, [this, w, &box] { SyncCombo(w, box); });
  OnModel(box.SelectAllRequested, [this, w] { SelectAll(w); });
  auto user = [this, w, &box](const QString& text) {
    if (detached_) return;
    box.SetText(FromQString(text));
    if (!detached_) SyncCombo(w, box);
  };
  connect(w->lineEdit(), &QLineEdit::textEdited, this, user);
  connect(w, &QComboBox::textActivated, this, user);
  return w;
}

void FormView::SyncCombo(QComboBox* w, const app::ComboBox& box) {
  const QSignalBlocker block(w);
  const int wanted = box.ListCount();
  // Items are only ever appended; anything else rebuilds the list.
  if (w->count() > wanted) w->clear();
  QStringList added;
  for (int i = w->count(); i < wanted; ++i) added << ToQString(box.Items()[static_cast<std::size_t>(i)]);
  if (!added.isEmpty()) w->addItems(added);
  const QString text = ToQString(box.Text());
  if (w->currentText() != text) {
    w->setEditText(text);
    // A text the program puts in shows from its start: a long path keeps its
    // leading "/" in view.
    w->lineEdit()->setCursorPosition(0);
  }
}

void FormView::SelectAll(QWidget* w) {
  // Within a key's handling the selection waits until the control has had
  // the key: a combo box rewrites its line edit on Enter.
  if (inKey_) {
    pendingSelectAll_ = w;
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || detached_ || !wiring_.keyDown) return QWidget::eventFilter(watched, event);
  auto it = keyNames_.find(watched);
  if (it == keyNames_.end()) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int code = KeyCode(key->key(), key->modifiers());
  if (code == 0) return false;
  const std::string name = it->second;
  QPointer<QObject> target(watched);
  inKey_ = true;
  pendingSelectAll_.clear();
  wiring_.keyDown(name, code, ShiftBits(key->modifiers()));
  inKey_ = false;
  // The reaction may have ended the program or taken the window down.
  if (!target || detached_) return true;
  if (QPointer<QWidget> select = pendingSelectAll_) {
    pendingSelectAll_.clear();
    // The control's own handling of the key, then the selection.
    target->event(event);
    if (target && !detached_ && select) SelectAll(select);
    return true;
  }
  if (code == 'U' && ShiftBits(key->modifiers()) == 2 &&
      (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched))) {
    // On X11 a line edit erases its whole text on Ctrl+U; here that key
    // belongs to "Use TXT File" only, and in the genre box to nothing.
    return true;
  }
  return false;
}

void FormView::dragEnterEvent(QDragEnterEvent* event) {
  // Copy, never move: a file manager must not remove what it dropped here.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void FormView::dragMoveEvent(QDragMoveEvent* event) {
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void FormView::dropEvent(QDropEvent* event) {
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (!wiring_.drop || detached_) return;
  // React once the drop is over, so that a message box does not hold up the
  // program the files came from.
  QTimer::singleShot(0, this, [this, paths = DroppedFiles(event->mimeData())]() mutable {
    if (!detached_) wiring_.drop(std::move(paths));
  });
}

}  // namespace quillmar::gui
