// Message boxes and dialogs as the user meets them, and what comes back.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/fonts.h"
#include "gui/qt_prompts.h"
#include "gui/qt_text.h"
#include "support/files_fixture.h"

using quillmar::gui::QtPrompts;
using quillmar::platform::Answer;
using quillmar::platform::Buttons;
using quillmar::platform::Icon;
using quillmar::platform::Message;
using quillmar::platform::Window;
using namespace std::string_literals;

namespace {

/// Runs `act` on the next modal dialog of type D once it is on screen.
template <typename D>
void OnNextDialog(std::function<void(D*)> act) {
  // On the heap, because this function returns before the dialog exists. Call it before the
  // blocking call that opens the dialog; nothing after that call runs until the dialog closes.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    // A modal widget of another type is left alone and polling goes on, so a helper waiting for a
    // message box is not set off by a file dialog underneath.
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    // Stopped before `act` runs, since `act` may spin the event loop itself and a further tick
    // would run it twice. deleteLater() is used because the timer is still emitting its signal.
    timer->stop();
    timer->deleteLater();
    act(d);
    // A check that failed inside `act` returns early: close the dialog so the
    // test reports the failure instead of waiting for ever.
    if (d->isVisible()) d->reject();
  });
  timer->start(10);
}

/// Each item followed by U+0000.
QString Items(std::initializer_list<const char*> items) {
  // The zero is added as a QChar, as a C string would end at it. The items {"a", "b"} become a,
  // U+0000, b, U+0000.
  QString s;
  for (const char* item : items) s += QString::fromUtf8(item) + QChar(0);
  return s;
}

QString Str(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

// Tests QtPrompts by itself, without the main window. Each dialog test first arms OnNextDialog and
// then makes the blocking call. The callback mostly records what it sees, and the comparisons
// follow once the call has returned, because a failed QCOMPARE inside a callback leaves only the
// callback.
class PromptsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { quillmar::gui::RegisterFontSubstitutions(); }

  void filterPairsBecomeQtFilters_data();
  void filterPairsBecomeQtFilters();
  void messageBoxShowsTheMessageAndReturnsTheAnswer_data();
  void messageBoxShowsTheMessageAndReturnsTheAnswer();
  void openDialogStartsInTheFolderAndMatchesWhateverTheCase();
  void openDialogAcceptsOnlyAnExistingFile();
  void folderDialogShowsTheTitleAndReturnsTheFolder();
  void busyShowsAWaitCursorButAQuestionShowsTheArrow();
};

// A filter is a run of pairs, description then pattern, each ended by U+0000. A description that
// already holds its pattern in parentheses stays as it is, even when the case differs, as with
// (*.TXT) and *.txt. Otherwise the pattern is appended.
void PromptsTest::filterPairsBecomeQtFilters_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("mp3") << Items({"mp3(*.mp3)", "*.mp3"}) << QStringList{"mp3(*.mp3)"};
  QTest::newRow("text files") << Items({"ﾃｷｽﾄﾌｧｲﾙ(*.TXT)", "*.txt"})
                              << QStringList{QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ(*.TXT)")};
  QTest::newRow("a description with other parentheses")
      << Items({"Music (all)", "*.mp3"}) << QStringList{"Music (all) (*.mp3)"};
  // Qt separates patterns with spaces, so "*.mp3;*.wav" must become "(*.mp3 *.wav)".
  QTest::newRow("two pairs, two patterns")
      << Items({"Audio", "*.mp3;*.wav", "All", "*.*"}) << QStringList{"Audio (*.mp3 *.wav)", "All (*.*)"};
  // A description left without a pattern is dropped, giving an empty list.
  QTest::newRow("a description without its pattern") << Items({"Audio"}) << QStringList{};
}

void PromptsTest::filterPairsBecomeQtFilters() {
  QFETCH(QString, filter);
  QFETCH(QStringList, expected);
  QCOMPARE(quillmar::gui::NameFilters(filter.toStdU32String()), expected);
}

// Each row gives the message first, then what the box must show, then the key or button and the
// answer it must bring. Enumerations travel as int, which test columns take without registering a
// type.
void PromptsTest::messageBoxShowsTheMessageAndReturnsTheAnswer_data() {
  QTest::addColumn<int>("buttons");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shownTitle");
  QTest::addColumn<QString>("shownText");
  QTest::addColumn<int>("shownButtons");
  QTest::addColumn<int>("press");  // a standard button, or 0 for Esc
  QTest::addColumn<int>("answer");
  const int ok = QMessageBox::Ok, cancel = QMessageBox::Cancel, yes = QMessageBox::Yes, no = QMessageBox::No;
  // An empty title is shown as the program's name.
  QTest::newRow("OK, no title") << int(Buttons::Ok) << int(Icon::None) << ""
                                << "これは違う？"
                                << "Quillmar"
                                << "これは違う？" << ok << ok << int(Answer::Ok);
  // The CR LF in the message must reach the box as a single LF.
  QTest::newRow("OK/Cancel, Cancel") << int(Buttons::OkCancel) << int(Icon::Critical) << "Title"
                                     << "line one\r\nline two"
                                     << "Title"
                                     << "line one\nline two" << (ok | cancel) << cancel << int(Answer::Cancel);
  QTest::newRow("OK/Cancel, Esc") << int(Buttons::OkCancel) << int(Icon::None) << ""
                                  << "x"
                                  << "Quillmar"
                                  << "x" << (ok | cancel) << 0 << int(Answer::Cancel);
  QTest::newRow("Yes/No, Yes") << int(Buttons::YesNo) << int(Icon::Critical) << "?"
                               << "Add TAG?"
                               << "?"
                               << "Add TAG?" << (yes | no) << yes << int(Answer::Yes);
  // Esc on a Yes/No box must count as No, though the box has no Cancel button.
  QTest::newRow("Yes/No, Esc") << int(Buttons::YesNo) << int(Icon::Critical) << "?"
                               << "Add TAG?"
                               << "?"
                               << "Add TAG?" << (yes | no) << 0 << int(Answer::No);
  // Checks two things: tags in a file name are shown literally, and Esc on a box with only OK
  // answers Ok.
  QTest::newRow("markup stays text") << int(Buttons::Ok) << int(Icon::None) << ""
                                     << "<b>a.mp3</b>"
                                     << "Quillmar"
                                     << "<b>a.mp3</b>" << ok << 0 << int(Answer::Ok);
}

void PromptsTest::messageBoxShowsTheMessageAndReturnsTheAnswer() {
  QFETCH(int, buttons);
  QFETCH(int, icon);
  QFETCH(QString, title);
  QFETCH(QString, text);
  QFETCH(QString, shownTitle);
  QFETCH(QString, shownText);
  QFETCH(int, shownButtons);
  QFETCH(int, press);
  QFETCH(int, answer);

  QString seenTitle, seenText;
  int seenButtons = 0;
  // These three start at values no row expects, so the test fails if the callback never ran.
  QMessageBox::Icon seenIcon = QMessageBox::Question;
  Qt::TextFormat seenFormat = Qt::RichText;
  bool firstIsDefault = false;
  OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    seenTitle = box->windowTitle();
    seenText = box->text();
    seenButtons = int(box->standardButtons());
    seenIcon = box->icon();
    seenFormat = box->textFormat();
    // The leftmost choice must be the default: Ok for the Ok and OkCancel rows, Yes for the YesNo
    // rows.
    const auto first = shownButtons & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Yes;
    firstIsDefault = box->defaultButton() == box->button(first);
    if (press) box->button(QMessageBox::StandardButton(press))->click();
    else QTest::keyClick(box, Qt::Key_Escape);
  });
  QtPrompts prompts;
  const Answer got =
      prompts.MsgBox(Message{text.toStdU32String(), Buttons(buttons), Icon(icon), title.toStdU32String()});
  QCOMPARE(int(got), answer);
  QCOMPARE(seenTitle, shownTitle);
  QCOMPARE(seenText, shownText);
  QCOMPARE(seenButtons, shownButtons);
  QCOMPARE(seenIcon, Icon(icon) == Icon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
  QCOMPARE(seenFormat, Qt::PlainText);
  QVERIFY(firstIsDefault);
}

// The three spellings of the extension must all pass the filter "*.mp3", while notes.txt must not.
void PromptsTest::openDialogStartsInTheFolderAndMatchesWhateverTheCase() {
  quillmar::testing::TempDir dir;
  for (const char* name : {"a.mp3", "B.MP3", "c.Mp3", "notes.txt"}) quillmar::testing::WriteFile(dir / name, "x");
  std::filesystem::create_directory(dir / "sub");
  QWidget owner;
  owner.show();
  QtPrompts prompts;
  // The dialog for this window must then have `owner` as its parent, which is compared below.
  prompts.SetOwner(Window::Import, &owner);

  QWidget* parent = nullptr;
  QString folder;
  QStringList filters, listed;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  OnNextDialog<QFileDialog>([&](QFileDialog* d) {
    parent = d->parentWidget();
    folder = d->directory().absolutePath();
    filters = d->nameFilters();
    mode = d->fileMode();
    // This name and "fileNameEdit" belong to the child widgets of Qt's own file dialog. A native
    // system dialog would have no such children to find.
    auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
    // The file model fills in the background, so the count is retried. Four rows are the three mp3
    // files and the folder "sub", which a name filter does not hide.
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 4);
    for (int r = 0; r < 4; ++r) listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
    // Typed, as a user would: a selection made through the view can be undone
    // by the model's late sorting on a busy machine, and accept() then keeps
    // the dialog open.
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("B.MP3"));
    // QFileDialog makes accept() protected. Called through QDialog it is public, and being virtual
    // it still runs the file dialog's version.
    static_cast<QDialog*>(d)->accept();
  });
  // The s suffix keeps the zeros inside the filter; a plain literal would be cut at the first one.
  const std::u32string chosen =
      prompts.ShowOpenFileDialog(Window::Import, U"mp3(*.mp3)\0*.mp3\0"s, quillmar::platform::FromPath(dir.path()));
  QCOMPARE(quillmar::gui::ToQString(chosen), Str(dir / "B.MP3"));
  QCOMPARE(parent, &owner);
  QCOMPARE(folder, Str(dir.path()));
  QCOMPARE(filters, QStringList{"mp3(*.mp3)"});
  QCOMPARE(mode, QFileDialog::ExistingFile);
  // The order in the view is not under test. Ignoring case puts "a.mp3" before "B.MP3", as in the
  // expected list.
  listed.sort(Qt::CaseInsensitive);
  QCOMPARE(listed, (QStringList{"a.mp3", "B.MP3", "c.Mp3", "sub"}));
}

void PromptsTest::openDialogAcceptsOnlyAnExistingFile() {
  quillmar::testing::TempDir dir;
  quillmar::testing::WriteFile(dir / "a.mp3", "x");
  QtPrompts prompts;
  bool stayedOpen = false;
  QString warning;
  OnNextDialog<QFileDialog>([&](QFileDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("missing.mp3"));
    // Armed before accept(), because the warning about the missing file is modal and blocks inside
    // that call.
    OnNextDialog<QMessageBox>([&](QMessageBox* box) {
      warning = box->text();
      box->accept();
    });
    static_cast<QDialog*>(d)->accept();
    // Read after the warning has closed: the file dialog must still be open. It is then rejected,
    // which must return an empty path.
    stayedOpen = d->isVisible();
    d->reject();
  });
  const std::u32string chosen =
      prompts.ShowOpenFileDialog(Window::Main, U"mp3(*.mp3)\0*.mp3\0"s, quillmar::platform::FromPath(dir.path()));
  QVERIFY(chosen.empty());
  QVERIFY(stayedOpen);
  QVERIFY2(warning.contains(QStringLiteral("missing.mp3")), qPrintable(warning));
}

void PromptsTest::folderDialogShowsTheTitleAndReturnsTheFolder() {
  quillmar::testing::TempDir dir;
  std::filesystem::create_directory(dir / "Music");
  QtPrompts prompts;
  QString caption;
  OnNextDialog<QFileDialog>([&](QFileDialog* d) {
    caption = d->windowTitle();
    // The dialog is moved into "Music" and accepted with nothing typed, so the folder it stands in
    // is the one returned.
    d->setDirectory(Str(dir / "Music"));
    static_cast<QDialog*>(d)->accept();
  });
  const std::u32string chosen = prompts.BrowseForFolder(U"フォルダを選択してください");
  QCOMPARE(caption, QStringLiteral("フォルダを選択してください"));
  QCOMPARE(quillmar::gui::ToQString(chosen), Str(dir / "Music"));

  // Cancelling must return an empty string, not the folder chosen last time.
  OnNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); });
  QVERIFY(prompts.BrowseForFolder(U"ﾌｫﾙﾀﾞを選択してください").empty());
}

// Busy calls nest: after two true and one false the wait cursor must remain, and only the second
// false removes it.
void PromptsTest::busyShowsAWaitCursorButAQuestionShowsTheArrow() {
  QtPrompts prompts;
  QVERIFY(!QApplication::overrideCursor());
  prompts.SetBusy(true);
  prompts.SetBusy(true);
  prompts.SetBusy(false);
  QVERIFY(QApplication::overrideCursor());
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

  // Starts as the wait cursor, so the later comparison fails unless the callback saw the arrow.
  Qt::CursorShape duringQuestion = Qt::WaitCursor;
  OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    duringQuestion = QApplication::overrideCursor()->shape();
    box->button(QMessageBox::Ok)->click();
  });
  prompts.MsgBox(Message{U"x", Buttons::Ok, Icon::None, U""});
  QCOMPARE(duringQuestion, Qt::ArrowCursor);
  // The arrow lasts only as long as the question; the wait cursor is back once the box has closed.
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

  prompts.SetBusy(false);
  QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
