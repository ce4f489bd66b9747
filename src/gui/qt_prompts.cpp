/*
 * Asks the user through modal Qt dialogs and hands the answers back in the core's own types. A
 * message box stands over whichever window is active, while the file and folder choosers use the
 * owner registered for their window, if it is visible. Busy periods are counted, and a dialog
 * opened during one puts an arrow over the wait cursor until it closes. A chooser that is
 * cancelled returns an empty string.
 */
#include "gui/qt_prompts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "gui/qt_text.h"

namespace quillmar::gui {
namespace {

const QString kApplicationTitle = QStringLiteral("Quillmar");

/// A question asked during a long operation shows the ordinary arrow.
class ArrowWhileAsking {
 public:
  // Qt keeps override cursors on a stack: the arrow covers the wait cursor here and the destructor
  // uncovers it. The flag is stored so that push and pop match even if the busy count changes
  // while the dialog is open.
  explicit ArrowWhileAsking(bool busy) : busy_(busy) {
    if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~ArrowWhileAsking() {
    if (busy_) QApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time.
  ArrowWhileAsking(const ArrowWhileAsking&) = delete;
  ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

 private:
  bool busy_;
};

}  // namespace

// Splits the text at U+0000, then takes the items in twos: "Wave", "*.wav;*.aif" becomes "Wave
// (*.wav *.aif)".
QStringList NameFilters(const std::u32string& filter) {
  QStringList items;
  std::u32string item;
  for (char32_t c : filter) {
    if (c == U'\0') {
      items << ToQString(item);
      item.clear();
    } else {
      item.push_back(c);
    }
  }
  // The last item counts even without its closing U+0000.
  if (!item.empty()) items << ToQString(item);
  QStringList filters;
  // A description with no pattern after it is dropped, and so is the empty item that a second
  // U+0000 at the end leaves.
  for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
    QString patterns = items[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    patterns = patterns.simplified();
    // A description that already ends in its patterns ("mp3(*.mp3)") is the
    // whole filter; another "(*.mp3)" after it would only repeat them.
    const QString own = QLatin1Char('(') + patterns + QLatin1Char(')');
    if (items[i].endsWith(own, Qt::CaseInsensitive)) filters << items[i];
    else filters << items[i] + QStringLiteral(" ") + own;
  }
  return filters;
}

// The owners are held in QPointers, so a widget deleted later reads as null and need not be
// unregistered.
void QtPrompts::SetOwner(platform::Window window, QWidget* widget) {
  (window == platform::Window::Main ? form1_ : form2_) = widget;
}

// An owner that is unset, deleted or hidden gives null, and the dialog then opens without a
// parent.
QWidget* QtPrompts::Owner(platform::Window window) const {
  QWidget* w = window == platform::Window::Main ? form1_.data() : form2_.data();
  return w && w->isVisible() ? w : nullptr;
}

QWidget* QtPrompts::ActiveOwner() const {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return Owner(platform::Window::Main);
}

platform::Answer QtPrompts::MsgBox(const platform::Message& message) {
  using platform::Answer;
  using platform::Buttons;
  QString text = ToQString(message.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QString title = message.title.empty() ? kApplicationTitle : ToQString(message.title);
  const auto icon = message.icon == platform::Icon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon;

  QMessageBox box(icon, title, text, QMessageBox::NoButton, ActiveOwner());
  box.setTextFormat(Qt::PlainText);  // file names may hold '<'
  QPushButton* first = nullptr;
  // Escape and the close box press the escape button, so they answer Ok, Cancel or No according to
  // the set shown. The first button becomes the default for Enter.
  switch (message.buttons) {
    case Buttons::Ok:
      first = box.addButton(QMessageBox::Ok);
      box.setEscapeButton(first);
      break;
    case Buttons::OkCancel:
      first = box.addButton(QMessageBox::Ok);
      box.setEscapeButton(box.addButton(QMessageBox::Cancel));
      break;
    case Buttons::YesNo:
      first = box.addButton(QMessageBox::Yes);
      box.setEscapeButton(box.addButton(QMessageBox::No));
      break;
  }
  box.setDefaultButton(first);

  ArrowWhileAsking arrow(busy_ > 0);
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Covers Cancel and also a box that ended with no button clicked; only an Ok box turns that
    // into Ok.
    default: return message.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
}

std::u32string QtPrompts::BrowseForFolder(const std::u32string& title) {
  ArrowWhileAsking arrow(busy_ > 0);
  const QString folder =
      QFileDialog::getExistingDirectory(Owner(platform::Window::Main), ToQString(title), QString(),
                                        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // encodeName gives the name as bytes on disk, which is the form FromLocalPath decodes for the
  // core.
  return folder.isEmpty() ? std::u32string() : FromLocalPath(QFile::encodeName(folder));
}

std::u32string QtPrompts::ShowOpenFileDialog(platform::Window owner, const std::u32string& filter,
                                             const std::u32string& initialFolder) {
  ArrowWhileAsking arrow(busy_ > 0);
  QFileDialog dialog(Owner(owner));
  // Qt's own dialog matches name filters without regard to case.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Keeps the chooser from renaming, deleting or creating anything on the disk.
  dialog.setOption(QFileDialog::ReadOnly);
  if (!initialFolder.empty()) dialog.setDirectory(ToQString(initialFolder));
  const QStringList filters = NameFilters(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  // A file that vanished before the dialog closed, or a name that is not a regular file, counts as
  // cancelled.
  if (chosen.isEmpty() || !QFileInfo(chosen.front()).isFile()) return {};
  return FromLocalPath(QFile::encodeName(chosen.front()));
}

// Calls nest: after two with true, the first false still leaves one wait cursor. A false with no
// matching true is ignored, so it cannot pop a cursor set elsewhere.
void QtPrompts::SetBusy(bool busy) {
  if (busy) {
    ++busy_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (busy_ > 0) {
    --busy_;
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace quillmar::gui
