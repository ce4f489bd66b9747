// The windows on screen: built from their control tables, user input reaching
// the model, the model's changes reaching the widgets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <map>
#include <memory>

#include "app/import_window/import_window_model.h"
#include "gui/late_icons.h"
#include "gui/qt_text.h"
#include "gui_fixture.h"

using quillmar::testing::Block;
using quillmar::testing::Cp932;
using quillmar::testing::Mp3;
using quillmar::testing::ReadFile;

namespace {

// Drives the real main and import windows through the fixture fx_ and compares three things: what
// the widgets show, what the model holds and what the files on disk contain. A test first adds its
// files, then calls Start, then acts either on a widget, to see the model follow, or on the model,
// to see the widget follow. Checks made with QTRY macros wait for work that finishes in the event
// loop; the plain ones demand the result at once. Model strings are UTF-32 and widget strings
// UTF-16, so comparisons go through this conversion.
QString Q(const std::u32string& s) { return quillmar::gui::ToQString(s); }

/// The installed family a control's font names for the Windows face it was given.
QString FamilyFor(const std::u32string& face) {
  // The face name is matched in its Japanese and its Latin spelling; a face with neither counts as
  // Gothic.
  const QString f = Q(face);
  return f.contains(QStringLiteral("明朝")) || f.contains(QStringLiteral("Mincho")) ? QStringLiteral("IPAMincho")
                                                                                    : QStringLiteral("IPAPGothic");
}

// Reads the rows from the widget, not from the model's list, so a comparison with the result also
// proves that the view was brought up to date, in the right order.
QStringList Entries(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// fromStdString reads its input as UTF-8, so the Japanese file names in these tests rely on paths
// whose narrow form is UTF-8.
QString PathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

/// What a file manager hands over for a drag of these paths.
std::unique_ptr<QMimeData> FileDrag(const std::vector<std::filesystem::path>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  // Paths travel as file URLs, so a name with a space or Japanese letters has to survive the way
  // into a URL and back.
  for (const auto& p : paths) urls << QUrl::fromLocalFile(PathText(p));
  data->setUrls(urls);
  return data;
}

/// Drags `data` onto `target` and drops it there; returns the drop's action.
Qt::DropAction DropOn(QWidget* target, QMimeData* data, Qt::DropAction proposed = Qt::MoveAction) {
  // Sends the three events of a real drag in their order. The enter event cannot be left out: Qt
  // passes the later move and drop to the widget that accepted the enter, which may be a parent of
  // the target. sendEvent returns after the handler has run, so `data` needs to live just as long
  // as this call.
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(at.toPoint(), offered, data, Qt::LeftButton, Qt::NoModifier);
  enter.setDropAction(proposed);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at.toPoint(), offered, data, Qt::LeftButton, Qt::NoModifier);
  move.setDropAction(proposed);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, offered, data, Qt::LeftButton, Qt::NoModifier);
  // The proposal is put into the event beforehand, so with the default of a move the caller gets
  // CopyAction back just when the handler itself changed the action.
  drop.setDropAction(proposed);
  QApplication::sendEvent(target, &drop);
  // A refused drop is reported as IgnoreAction, whatever action the event still carries.
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Sends one key click for each UTF-16 unit, with the text carried by the event and no real key
// code. A character outside the basic plane would arrive as two halves; the texts typed here have
// none.
void TypeText(QWidget* w, const QString& text) {
  // keyClicks cannot send Japanese; one key event a character can.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

// The slots run in the order of their declaration, and Qt Test calls a slot ending in _data first,
// to fill the rows for its namesake. A new test belongs above the last one, because the
// application style set there stays in place for whatever runs afterwards.
class WindowTest : public quillmar::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  void controlsStandAtTheirPlacesWithTheirCaptions();
  void bothListsScrollSidewaysOverTheirExtent();
  void typingPastThirtyBytesTurnsTheIndicatorOver_data();
  void typingPastThirtyBytesTurnsTheIndicatorOver();
  void programChangesShowAtOnceWithoutEcho();
  void ctrlDigitInATagFieldTicksItsOptionAlone();
  void ctrlUInATagFieldShowsTheImportWindowAndKeepsTheText();
  void ctrlUInTheGenreBoxChangesNothing();
  void keysOfTheGenreBoxReachItsReactionOnce();
  void everyCaptionFitsItsLabel();
  void indicatorCaptionsTouchNeitherTheirFieldNorTheHoldBox();
  void theSelectedEntrysFileNameIsInViewAndTheWholePathInItsTooltip();
  void enterInTheTitleWritesTheTagAndSelectsTheNextEntry();
  void droppedFilesAreAppendedInOrderAndEntryZeroIsLoaded();
  void aDropOfSomethingElseAddsNothing();
  void theListHidesOnlyWhenTheModelLeavesItHidden();
  void theMenuBarsExtensionIconIsTheStylesOwnReadLate();
  void shiftUpInTheListSwapsTheEntries();
  void escapeInComboLeavesTheWindowOpenButInTrackNumberCloses();
  void closeBoxOfTheMainWindowEndsTheProgram();
  void closeBoxOfTheImportWindowClearsUseTxtFile();
  void messageBoxAnswerReachesTheModel_data();
  void messageBoxAnswerReachesTheModel();
  void everyControlDrawsWithItsInstalledFontAndSize();
  void theLateIconStyleWrapsTheStyleInUse();  // last: it changes the style
};

// Walks the control table and compares each widget with its entry, then checks captions, genres,
// menus, the focus order and finally the import window. Table lengths count fifteen to a pixel and
// are rounded one by one, so a left of 240 stands at pixel 16.
void WindowTest::controlsStandAtTheirPlacesWithTheirCaptions() {
  QVERIFY(fx_->Start());
  quillmar::gui::MainWindow& form1 = fx_->Form1();
  const auto& table = quillmar::app::MainWindowModel::Definition();
  QCOMPARE(form1.windowTitle(), QStringLiteral("Quillmar　β32"));

  // The farthest edges met in the loop; the view is later required to reach at least this far.
  int right = 0, bottom = 0;
  for (const auto& c : table.controls) {
    QWidget* w = form1.View().Control(c.name);
    QVERIFY2(w, c.name.c_str());
    if (c.kind == quillmar::app::ControlKind::Line) {
      // A line is given by two end points in either order, so the smaller coordinate is its left
      // or top. It has no caption or font, hence the continue before those checks.
      const QRect r = w->geometry();
      QCOMPARE(r.left(), qRound(std::min(c.x1, c.x2) / 15.0));
      QCOMPARE(r.top(), qRound(std::min(c.y1, c.y2) / 15.0));
      QVERIFY(r.width() == 1 || r.height() == 1);
      // QRect::right() is the last pixel inside, left + width - 1, so the edge needs one more: a
      // control at 16 that is 249 wide has right() 264 and ends at 265.
      right = std::max(right, r.right() + 1);
      bottom = std::max(bottom, r.bottom() + 1);
      continue;
    }
    QCOMPARE(w->geometry(),
             QRect(qRound(c.left / 15.0), qRound(c.top / 15.0), qRound(c.width / 15.0), qRound(c.height / 15.0)));
    right = std::max(right, w->geometry().right() + 1);
    bottom = std::max(bottom, w->geometry().bottom() + 1);
    // A control without a font of its own takes the one of the whole table.
    const auto font = c.font.value_or(table.font);
    QCOMPARE(w->font().family(), FamilyFor(font.face));
    QCOMPARE(w->font().pointSizeF(), font.points);
  }
  QCOMPARE(fx_->Widget<QCheckBox>("Check12")->text(), QStringLiteral("start from this number"));
  QCOMPARE(fx_->Widget<QCheckBox>("Check2")->text(), QStringLiteral("1) title.mp3"));
  QCOMPARE(fx_->Widget<QPushButton>("Command3")->text(), QStringLiteral("Add Folder"));
  QCOMPARE(fx_->Widget<QLabel>("Label11")->text(), QStringLiteral("<Drop here>"));
  QCOMPARE(fx_->Widget<QLabel>("Label7")->text(), QStringLiteral("ok"));
  QCOMPARE(fx_->Widget<QLineEdit>("Text7")->text(), QStringLiteral("(T"));
  QCOMPARE(fx_->Widget<QLineEdit>("Text8")->text(), QStringLiteral("01"));
  QCOMPARE(fx_->Widget<QLineEdit>("Text8")->font().family(), QStringLiteral("IPAMincho"));
  QCOMPARE(fx_->Widget<QLabel>("Label14")->font().family(), QStringLiteral("IPAPGothic"));
  QComboBox* genre = fx_->Widget<QComboBox>("Combo1");
  // The rows do not follow the genre numbers of the tags: the last row, 155, is the text that a
  // genre byte of 0xFF shows in the message box test. No file is loaded here, so the box's text is
  // empty although it has entries.
  QCOMPARE(genre->count(), 156);
  QCOMPARE(genre->itemText(0), QStringLiteral("A Cappella"));
  QCOMPARE(genre->itemText(155), QStringLiteral("Anime(J)"));
  QCOMPARE(genre->currentText(), QString());

  // The Japanese names find the IPA fonts rather than a Latin fallback.
  QCOMPARE(QFontInfo(fx_->Widget<QLineEdit>("Text2")->font()).family(), QStringLiteral("IPAPGothic"));
  QCOMPARE(QFontInfo(fx_->Widget<QLineEdit>("Text8")->font()).family(), QStringLiteral("IPAMincho"));

  // Fixed size; the client area below the menu holds every control.
  QCOMPARE(form1.minimumSize(), form1.maximumSize());
  QVERIFY(!(form1.windowFlags() & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(form1.windowFlags() & Qt::WindowMaximizeButtonHint));
  // The sizes are those of the view, not of the window, since the menu bar takes its share of the
  // window's height above it.
  QVERIFY(form1.View().width() >= right && form1.View().height() >= bottom);
  QCOMPARE(form1.View().geometry().top(), form1.menuBar()->geometry().bottom() + 1);

  QCOMPARE(form1.menuBar()->actions().size(), 2);
  QCOMPARE(form1.menuBar()->actions().front()->text(), QStringLiteral("Convert"));
  QCOMPARE(form1.menuBar()->actions().back()->text(), QStringLiteral("Edit"));
  QCOMPARE(form1.MenuAction("AlsoWriteId3v2")->text(), QStringLiteral("Also write ID3v2"));
  QVERIFY(form1.MenuAction("AlsoWriteId3v2")->isCheckable());
  QVERIFY(!form1.MenuAction("AlsoWriteId3v2")->isChecked());
  QVERIFY(!form1.MenuAction("ConvertToRiff")->isCheckable());
  QCOMPARE(form1.MenuAction("ConvertToRiff")->text(), QStringLiteral("ID3→RIFF"));
  QVERIFY(form1.MenuAction("ConvertToRiff")->isVisible());
  QCOMPARE(form1.MenuAction("ConvertToId3")->text(), QStringLiteral("RIFF→ID3"));
  QVERIFY(form1.MenuAction("ConvertToId3")->isVisible());

  // Focus: the list first, then Tab walks the order of the table.
  QCOMPARE(form1.focusWidget(), form1.View().Control("List1"));
  QWidget* w = form1.View().Control(table.focusOrder.front());
  for (std::size_t i = 1; i < table.focusOrder.size(); ++i) {
    // Qt's focus chain holds more widgets than the table does. Passed over are those that take no
    // focus, those that hand their focus to the current control, as the line edit inside a combo
    // box does, those outside the view, and the current control itself.
    QWidget* next = w->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus || next->focusProxy() == w || !form1.View().isAncestorOf(next) ||
           next == form1.View().Control(table.focusOrder[i - 1]))
      next = next->nextInFocusChain();
    // The chain may meet a combo box by its inner line edit first; the table knows just the box,
    // so the parent stands in for it.
    if (auto* combo = qobject_cast<QComboBox*>(next->parentWidget())) next = combo;
    QCOMPARE(next->objectName().toStdString(), table.focusOrder[i]);
    w = next;
  }

  // The import window: its own caption and controls, sizable.
  fx_->Widget<QCheckBox>("Check6")->click();
  quillmar::gui::ImportWindow* form2 = fx_->Binding().Form2();
  QVERIFY(form2 && form2->isVisible());
  QCOMPARE(form2->windowTitle(), QStringLiteral("Import from TXT"));
  // Different limits mean that the user can resize this window, unlike the main one.
  QVERIFY(form2->minimumSize() != form2->maximumSize());
  QCOMPARE(qobject_cast<QPushButton*>(form2->View().Control("Command1"))->text(), QStringLiteral("Load"));
  QCOMPARE(form2->View().Control("List1")->geometry(), QRect(16, 104, 249, 208));
  QCOMPARE(qobject_cast<QLabel*>(form2->View().Control("Label2"))->text(), QStringLiteral("album"));
}

// The scroll range has to come from a fixed extent of 480 pixels and not from the text in the
// list. The scroll bar's maximum is what does not fit: with a viewport 245 pixels wide it would be
// 480 - 245 = 235. The import window's list is measured as it stands when the window first opens.
void WindowTest::bothListsScrollSidewaysOverTheirExtent() {
  const auto a = fx_->AddFile("a.mp3", Mp3(400, Block("A")));
  QVERIFY(fx_->Start({a}));
  auto* list = fx_->Widget<QListWidget>("List1");
  QCOMPARE(list->horizontalScrollBar()->maximum(), 480 - list->viewport()->width());
  fx_->Widget<QCheckBox>("Check6")->click();
  auto* titles = qobject_cast<QListWidget*>(fx_->Binding().Form2()->View().Control("List1"));
  QCOMPARE(titles->horizontalScrollBar()->maximum(), 480 - titles->viewport()->width());
}

// The limit counts bytes in the Japanese code page, not characters. Fifteen hiragana of two bytes
// make 30 and still fit, and one more letter makes 31. Half-width katakana take one byte there, so
// thirty of them fit, although in UTF-8 they would take ninety.
void WindowTest::typingPastThirtyBytesTurnsTheIndicatorOver_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("indicator");
  QTest::newRow("30 single-byte") << QString(30, QLatin1Char('a')) << "ok";
  QTest::newRow("31 single-byte") << QString(31, QLatin1Char('a')) << "over!!";
  QTest::newRow("15 double-byte") << QString(15, QChar(0x3042)) << "ok";
  QTest::newRow("15 double-byte and one more") << QString(15, QChar(0x3042)) + QLatin1Char('a') << "over!!";
  QTest::newRow("30 half-width katakana") << QString(30, QChar(0xFF71)) << "ok";
}

void WindowTest::typingPastThirtyBytesTurnsTheIndicatorOver() {
  QFETCH(QString, typed);
  QFETCH(QString, indicator);
  QVERIFY(fx_->Start());
  QLineEdit* title = fx_->Widget<QLineEdit>("Text2");
  title->setFocus();
  TypeText(title, typed);
  // Text over the limit is marked, not cut: both the field and the model keep everything that was
  // typed.
  QCOMPARE(title->text(), typed);
  QCOMPARE(Q(fx_->Model().Text2.Text()), typed);
  QCOMPARE(fx_->Widget<QLabel>("Label7")->text(), indicator);
  // Deleting the text brings "ok" back.
  title->selectAll();
  // With the whole text selected, one Backspace empties the field, and the indicator has to follow
  // that change as well.
  QTest::keyClick(title, Qt::Key_Backspace);
  QCOMPARE(fx_->Widget<QLabel>("Label7")->text(), QStringLiteral("ok"));
}

// Changes go both ways between model and widget, and an update must not come back to where it
// started. The counter on Changed shows this: SetText gives 1, and an echo from the line edit
// would make it 2 before anything is typed.
void WindowTest::programChangesShowAtOnceWithoutEcho() {
  QVERIFY(fx_->Start());
  auto& model = fx_->Model();
  int changes = 0;
  model.Text3.Changed.Connect([&changes] { ++changes; });
  model.Text3.SetText(U"由紀さおり");
  QCOMPARE(fx_->Widget<QLineEdit>("Text3")->text(), QStringLiteral("由紀さおり"));
  QCOMPARE(changes, 1);
  // Setting a line edit's text leaves the cursor at its end, so the typed letter lands after the
  // name.
  TypeText(fx_->Widget<QLineEdit>("Text3"), QStringLiteral("x"));
  QCOMPARE(changes, 2);
  QCOMPARE(Q(model.Text3.Text()), QStringLiteral("由紀さおりx"));

  model.Check14.SetValue(1);
  QVERIFY(fx_->Widget<QCheckBox>("Check14")->isChecked());
  model.Label14.SetCaption(U"これはRIFFだね。");
  QCOMPARE(fx_->Widget<QLabel>("Label14")->text(), QStringLiteral("これはRIFFだね。"));
  model.Label15.SetCaption(U"※ ID3v2 differs");
  model.Label15.SetToolTip(U"ID3v2: 旧盤");
  QCOMPARE(fx_->Widget<QLabel>("Label15")->text(), QStringLiteral("※ ID3v2 differs"));
  QCOMPARE(fx_->Widget<QLabel>("Label15")->toolTip(), QStringLiteral("ID3v2: 旧盤"));
  // An empty tooltip has to clear the old one, or the label would go on explaining a difference
  // that no longer applies.
  model.Label15.SetToolTip(U"");
  QCOMPARE(fx_->Widget<QLabel>("Label15")->toolTip(), QString());

  // The menu's tick mirrors the model both ways.
  QAction* alsoV2 = fx_->Form1().MenuAction("AlsoWriteId3v2");
  model.AlsoWriteId3v2.SetValue(1);
  QVERIFY(alsoV2->isChecked());
  // Triggering a checkable action flips its tick before the handlers run, so the model goes from 1
  // to 0 here and back to 1 at the next trigger.
  alsoV2->trigger();
  QCOMPARE(model.AlsoWriteId3v2.Value(), 0);
  QVERIFY(!alsoV2->isChecked());
  alsoV2->trigger();
  QCOMPARE(model.AlsoWriteId3v2.Value(), 1);
  model.Combo2.AddItem(U"/music/done");
  model.Combo2.SetText(U"/music/done");
  QComboBox* dest = fx_->Widget<QComboBox>("Combo2");
  QCOMPARE(dest->count(), 2);  // the empty line of Move2.txt, then this one
  QCOMPARE(dest->currentText(), QStringLiteral("/music/done"));

  model.List1.AddItems({U"/x/1.mp3", U"/x/2.mp3", U"/x/3.mp3"});
  // Removing row 1 takes out 2.mp3 and moves 3.mp3 up into its place, so the next call renames
  // what was the third entry. None of these calls selects a row, hence the current row of -1
  // below.
  model.List1.RemoveItem(1);
  model.List1.SetList(1, U"/x/three.mp3");
  auto* list = fx_->Widget<QListWidget>("List1");
  QCOMPARE(Entries(list), (QStringList{"/x/1.mp3", "/x/three.mp3"}));
  QCOMPARE(list->currentRow(), -1);

  // The user's pick in the destination box reaches the model.
  dest->setCurrentIndex(0);
  // Qt emits textActivated for a choice made by the user, not for setCurrentIndex, so the test
  // sends the signal itself. Row 0 is the empty line, which the model must take over as an empty
  // text.
  emit dest->textActivated(dest->itemText(0));
  QCOMPARE(Q(model.Combo2.Text()), QString());
}

// The option boxes exclude one another when set from the keyboard. Check11 is ticked first so that
// there is something to clear: Ctrl+1 ticks Check2 and unticks Check11, and a second Ctrl+1
// unticks Check2 without bringing Check11 back.
void WindowTest::ctrlDigitInATagFieldTicksItsOptionAlone() {
  QVERIFY(fx_->Start());
  QCheckBox* option1 = fx_->Widget<QCheckBox>("Check2");
  QCheckBox* option3 = fx_->Widget<QCheckBox>("Check11");
  option3->click();
  QVERIFY(option3->isChecked());
  QCOMPARE(fx_->Model().Check11.Value(), 1);

  QLineEdit* artist = fx_->Widget<QLineEdit>("Text3");
  artist->setFocus();
  // A keypad digit is another key: nothing changes.
  QTest::keyClick(artist, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
  QVERIFY(!option1->isChecked());
  QVERIFY(option3->isChecked());

  QTest::keyClick(artist, Qt::Key_1, Qt::ControlModifier);
  QVERIFY(option1->isChecked());
  QVERIFY(!option3->isChecked());
  QCOMPARE(fx_->Model().Check2.Value(), 1);
  QCOMPARE(fx_->Model().Check11.Value(), 0);
  QTest::keyClick(artist, Qt::Key_1, Qt::ControlModifier);
  QVERIFY(!option1->isChecked());
  QVERIFY(!option3->isChecked());

  // Ctrl+H toggles the field's own hold box only.
  QTest::keyClick(fx_->Widget<QLineEdit>("Text4"), Qt::Key_H, Qt::ControlModifier);
  // Check4 is the box beside Text4, and Check3 the one beside Text3, which was used just before.
  // The key must act for the field that receives it.
  QVERIFY(fx_->Widget<QCheckBox>("Check4")->isChecked());
  QVERIFY(!fx_->Widget<QCheckBox>("Check3")->isChecked());
}

// Under X11 a line edit erases its text on Ctrl+U by itself, so the window's command has to take
// the key before the field does. The half typed title shows whether it did.
void WindowTest::ctrlUInATagFieldShowsTheImportWindowAndKeepsTheText() {
  QVERIFY(fx_->Start());
  QLineEdit* title = fx_->Widget<QLineEdit>("Text2");
  title->setFocus();
  QTest::keyClicks(title, "Half typed");
  QTest::keyClick(title, Qt::Key_U, Qt::ControlModifier);
  QVERIFY(fx_->Widget<QCheckBox>("Check6")->isChecked());
  QVERIFY(fx_->Binding().Form2() && fx_->Binding().Form2()->isVisible());
  QCOMPARE(title->text(), QStringLiteral("Half typed"));
  QCOMPARE(Q(fx_->Model().Text2.Text()), QStringLiteral("Half typed"));
  // The same key unticks the box and hides the window at once. Form2() is still used right
  // afterwards, so the window object has to outlive the hiding for at least that long.
  QTest::keyClick(title, Qt::Key_U, Qt::ControlModifier);
  QVERIFY(!fx_->Widget<QCheckBox>("Check6")->isChecked());
  QVERIFY(!fx_->Binding().Form2()->isVisible());
}

void WindowTest::ctrlUInTheGenreBoxChangesNothing() {
  // The genre box has no Ctrl+U command; under X11 the line edit's own
  // binding would erase the genre, which the next Enter would then write.
  const auto a = fx_->AddFile("a.mp3", Mp3(400, Block("A", "", "", "", "", 17)));
  QVERIFY(fx_->Start({a}));
  auto* genre = fx_->Widget<QComboBox>("Combo1");
  // Genre number 17 loads as Rock. The box has to start with a text, or an erased one could not be
  // told from one left alone.
  QCOMPARE(genre->currentText(), QStringLiteral("Rock"));
  // Keys go to the box, which keeps the focus, as the window system's do.
  genre->setFocus();
  QTest::keyClick(genre, Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(genre->currentText(), QStringLiteral("Rock"));
  QCOMPARE(Q(fx_->Model().Combo1.Text()), QStringLiteral("Rock"));
  QVERIFY(!fx_->Widget<QCheckBox>("Check6")->isChecked());
}

void WindowTest::everyCaptionFitsItsLabel() {
  // The longest caption each label shows, in the fonts this platform has.
  QVERIFY(fx_->Start());
  // The captions are set through the model, so the code that fits a caption to its label runs
  // before anything is measured.
  auto& m = fx_->Model();
  m.Label7.SetCaption(U"over!!");
  m.Label8.SetCaption(U"over!!");
  m.Label9.SetCaption(U"over!!");
  m.Label10.SetCaption(U"over!!");
  m.Label12.SetCaption(U"over!!");
  for (const std::u32string kind : {U"これはRIFFだね。", U"これはID3だね。"}) {
    m.Label14.SetCaption(kind);
    for (const char* name : {"Label7", "Label8", "Label9", "Label10", "Label12", "Label14", "Label6", "Label11"}) {
      auto* label = fx_->Widget<QLabel>(name);
      const QFontMetrics fm(label->font());
      // The text is measured the way the label draws it: wrapped at the label's width if it wraps,
      // otherwise on one line that may come out wider than the label. The height of 1 << 20 leaves
      // room for any number of lines, so a text too tall for its label shows up in need.height().
      const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
      const QRect need = fm.boundingRect(QRect(0, 0, label->width(), 1 << 20), flags, label->text());
      QVERIFY2(need.width() <= label->width() && need.height() <= label->height(),
               qPrintable(QStringLiteral("%1 \"%2\" needs %3x%4 in %5x%6")
                              .arg(name, label->text())
                              .arg(need.width())
                              .arg(need.height())
                              .arg(label->width())
                              .arg(label->height())));
    }
  }
  // A caption that fits keeps the label's own font.
  m.Label7.SetCaption(U"ok");
  // Label8 still shows the longer caption and may be drawn in a smaller font, so its own font is
  // read from the property and not from font().
  QCOMPARE(fx_->Widget<QLabel>("Label7")->font(),
           fx_->Widget<QLabel>("Label8")->property("quillmarLabelFont").value<QFont>());
  // An emptied label goes back to its own font on one line.
  auto* kind = fx_->Widget<QLabel>("Label14");
  // Taken from the property for the same reason: after the loop the label may be drawing in a font
  // adapted to its caption.
  const QFont own = kind->property("quillmarLabelFont").value<QFont>();
  m.Label14.SetCaption(U"これはRIFFだね。");
  m.Label14.SetCaption(U"");
  QCOMPARE(kind->text(), QString());
  QCOMPARE(kind->font(), own);
  QVERIFY(!kind->wordWrap());
}

// Tries four captions on the five indicators, including the forms with a question mark. A label
// may have been widened or its font changed to hold the text, so both its place and the size of
// its text are checked.
void WindowTest::indicatorCaptionsTouchNeitherTheirFieldNorTheHoldBox() {
  QVERIFY(fx_->Start());
  auto& m = fx_->Model();
  // Ties a label in the model to the widgets around it: the field on its left and the hold box on
  // its right.
  struct Row {
    quillmar::app::Label& label;
    const char *name, *field, *hold;
  };
  const Row rows[] = {{m.Label7, "Label7", "Text2", "Check8"},
                      {m.Label8, "Label8", "Text3", "Check3"},
                      {m.Label9, "Label9", "Text4", "Check4"},
                      {m.Label12, "Label12", "Text5", "Check5"},
                      {m.Label10, "Label10", "Text6", "Check9"}};
  for (const std::u32string caption : {U"ok", U"over!!", U"ok?", U"over!!?"}) {
    for (const Row& r : rows) {
      r.label.SetCaption(caption);
      auto* label = fx_->Widget<QLabel>(r.name);
      const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
      const QRect need =
          QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 1 << 20), flags, label->text());
      const int field = fx_->Widget<QLineEdit>(r.field)->geometry().right();
      const int hold = fx_->Widget<QCheckBox>(r.hold)->geometry().left();
      // At least one pixel stays free on both sides. If the field's last pixel is 100, the label
      // may start at 102; if the hold box starts at 150, the label's last pixel may be 148.
      QVERIFY2(label->geometry().left() > field + 1 && label->geometry().right() < hold - 1 &&
                   need.width() <= label->width() && need.height() <= label->height(),
               qPrintable(QStringLiteral("%1 \"%2\": %3..%4 (text %5 wide) between %6 and %7")
                              .arg(r.name, label->text())
                              .arg(label->geometry().left())
                              .arg(label->geometry().right())
                              .arg(need.width())
                              .arg(field)
                              .arg(hold)));
    }
  }
}

// The second path is long because of its folder, so the list must scroll sideways before the file
// name at its end can be seen. The selection is made through the model, and the widget has to do
// the scrolling by itself.
void WindowTest::theSelectedEntrysFileNameIsInViewAndTheWholePathInItsTooltip() {
  const auto a = fx_->AddFile("a.mp3", Mp3(200, Block("A")));
  const std::string folder = "a folder with a rather long name";
  std::filesystem::create_directory(a.parent_path() / folder);
  const auto b = fx_->AddFile(folder + "/02 夜明けのスキャット.mp3", Mp3(200, Block("B")));
  QVERIFY(fx_->Start({a, b}));
  auto* list = fx_->Widget<QListWidget>("List1");
  fx_->Model().List1.SetListIndex(1);
  QCOMPARE(list->item(1)->text(), PathText(b));  // the entry itself stays the whole path
  // Where the drawn text ends: a path wider than the entry is elided on its left.
  const QRect entry = list->visualItemRect(list->item(1));
  // The rectangle is in viewport coordinates, so its left is negative once the list has scrolled.
  // With an entry 480 wide at -235, a path of 600 pixels is elided to 480 and ends at 245, while
  // one of 300 pixels ends at 65.
  const int end = entry.left() + std::min(list->fontMetrics().horizontalAdvance(PathText(b)), entry.width());
  QVERIFY2(end > 0 && end <= list->viewport()->width(), qPrintable(QString::number(end)));
  QVERIFY(list->horizontalScrollBar()->value() > 0);

  const QPoint at = list->visualItemRect(list->item(1)).center();
  QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
  // Item views answer tooltip events that arrive at their viewport, so the event goes there and
  // not to the list itself.
  QApplication::sendEvent(list->viewport(), &help);
  QTRY_COMPARE(QToolTip::text(), PathText(b));
}

// A key in an editable combo box can pass through both the box and its line edit. Were Ctrl+H
// handled twice, Check13 would be ticked and unticked again, so a value of 1 shows a single
// reaction.
void WindowTest::keysOfTheGenreBoxReachItsReactionOnce() {
  const std::string first = Mp3(600, Block("A", "", "", "", "", 17));
  const auto a = fx_->AddFile("a.mp3", first);
  const auto b = fx_->AddFile("b.mp3", Mp3(300, Block("B", "", "", "", "", 12)));
  QVERIFY(fx_->Start({a, b}));
  auto* genre = fx_->Widget<QComboBox>("Combo1");
  genre->setFocus();
  QTest::keyClick(genre, Qt::Key_H, Qt::ControlModifier);
  QCOMPARE(fx_->Model().Check13.Value(), 1);
  genre->lineEdit()->selectAll();
  QTest::keyClicks(genre, "Jazz");
  QCOMPARE(Q(fx_->Model().Combo1.Text()), QStringLiteral("Jazz"));
  QTest::keyClick(genre, Qt::Key_Return);
  std::string expected = first;
  // The genre is the last byte of an ID3v1 block and so of the whole file; 8 is Jazz. Comparing
  // the complete file also proves that Enter changed no other byte.
  expected.back() = 8;
  QCOMPARE(ReadFile(a), expected);
  // Held on the next track, and selected whole, so that typing replaces it.
  QCOMPARE(fx_->Widget<QListWidget>("List1")->currentRow(), 1);
  QCOMPARE(genre->currentText(), QStringLiteral("Jazz"));
  QCOMPARE(genre->lineEdit()->selectedText(), QStringLiteral("Jazz"));
}

// Follows one Enter from start to end: the typed title goes into the first file, the selection
// moves on, and the fields fill from the second file. The second tag is stored in code page 932,
// so its title and artist also show that the bytes are decoded on loading.
void WindowTest::enterInTheTitleWritesTheTagAndSelectsTheNextEntry() {
  const std::string first = Mp3(600, Block("Old title", "Artist", "Album", "1999", "", 17));
  const auto a = fx_->AddFile("a.mp3", first);
  const auto b =
      fx_->AddFile("b.mp3", Mp3(300, Block(Cp932("夜明けのスキャット"), Cp932("由紀さおり"), "", "1969", "", 17)));
  QVERIFY(fx_->Start({a, b}));
  QLineEdit* title = fx_->Widget<QLineEdit>("Text2");
  QCOMPARE(title->text(), QStringLiteral("Old title"));
  QCOMPARE(fx_->Widget<QComboBox>("Combo1")->currentText(), QStringLiteral("Rock"));

  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "New title");
  QTest::keyClick(title, Qt::Key_Return);

  std::string expected = first;
  // The ID3v1 block is the last 128 bytes and opens with the three letters TAG, so the title
  // starts 125 bytes before the end. It fills 30 bytes: the 9 of the new title and 21 spaces, not
  // zero bytes.
  expected.replace(first.size() - 125, 30, std::string("New title") + std::string(21, ' '));
  QCOMPARE(ReadFile(a), expected);
  auto* list = fx_->Widget<QListWidget>("List1");
  QCOMPARE(list->currentRow(), 1);
  QCOMPARE(title->text(), QStringLiteral("夜明けのスキャット"));
  QCOMPARE(fx_->Widget<QLineEdit>("Text3")->text(), QStringLiteral("由紀さおり"));
  // The track number moved on from 01 along with the entry.
  QCOMPARE(fx_->Widget<QLineEdit>("Text8")->text(), QStringLiteral("02"));
  // The new title is selected whole, so the next typing replaces it without a selectAll.
  QCOMPARE(title->selectedText(), QStringLiteral("夜明けのスキャット"));
}

void WindowTest::droppedFilesAreAppendedInOrderAndEntryZeroIsLoaded() {
  const auto a = fx_->AddFile("a.mp3", Mp3(200, Block("Title A")));
  const auto b = fx_->AddFile("b.mp3", Mp3(200, Block("Title B")));
  const auto c = fx_->AddFile("c.mp3", Mp3(200, Block("Title C")));
  const auto d = fx_->AddFile("d e.mp3", Mp3(200, Block("Title D")));
  const auto e = fx_->AddFile("日本語.mp3", Mp3(200, Block(Cp932("題名"))));
  QVERIFY(fx_->Start({a, b}));
  auto* list = fx_->Widget<QListWidget>("List1");
  // Starts from the second entry, so that the return to entry 0 and its title after the drop is a
  // visible change.
  list->setCurrentRow(1);
  QCOMPARE(fx_->Widget<QLineEdit>("Text2")->text(), QStringLiteral("Title B"));

  // Dropped in an order that is neither alphabetical nor that of creation, so sorted entries would
  // fail the comparison below.
  auto data = FileDrag({e, c, d});
  // Dropped on the list's own surface; the action is a copy whatever the
  // source proposed, so no file manager removes what it dropped.
  QCOMPARE(DropOn(list->viewport(), data.get()), Qt::CopyAction);
  // The drop's action is known at once, but the entries may arrive later from the event loop, so
  // the count is waited for.
  QTRY_COMPARE(list->count(), 5);
  QCOMPARE(Entries(list), (QStringList{PathText(a), PathText(b), PathText(e), PathText(c), PathText(d)}));
  QCOMPARE(list->currentRow(), 0);
  QCOMPARE(fx_->Widget<QLineEdit>("Text2")->text(), QStringLiteral("Title A"));
  QVERIFY(list->isVisible());

  // On the window surface (here the title's label) the same happens.
  auto more = FileDrag({c});
  QCOMPARE(DropOn(fx_->Widget<QLabel>("Label1"), more.get()), Qt::CopyAction);
  QTRY_COMPARE(list->count(), 6);
  // This file is in the list already; dropping it again adds a second entry, so duplicates are
  // kept.
  QCOMPARE(list->item(5)->text(), PathText(c));
}

void WindowTest::theListHidesOnlyWhenTheModelLeavesItHidden() {
  const auto a = fx_->AddFile("a.mp3", Mp3(200, Block("Title A")));
  QVERIFY(fx_->Start({a}));
  auto* list = fx_->Widget<QListWidget>("List1");
  list->setFocus();
  // The focus has to be there before the list is hidden, or the later checks that it was kept or
  // restored would mean nothing.
  QTRY_VERIFY(list->hasFocus());
  auto& box = fx_->Model().List1;
  // Hidden and shown again in one go, as while a drop goes in: the widget
  // only stops drawing meanwhile, and keeps its focus.
  box.SetVisible(false);
  QVERIFY(list->isVisible());
  QVERIFY(!list->updatesEnabled());
  box.SetVisible(true);
  // Gives a hide that is still pending its chance to run; by then the list is wanted again, and it
  // must stay on screen.
  QCoreApplication::processEvents();
  QVERIFY(list->isVisible());
  QVERIFY(list->updatesEnabled());
  QVERIFY(list->hasFocus());
  // Left hidden, it is hidden; shown, it draws and has its focus back.
  box.SetVisible(false);
  // Hiding happens later, in the event loop, and so is waited for. Showing takes effect at once,
  // as the plain check after SetVisible(true) demands.
  QTRY_VERIFY(!list->isVisible());
  box.SetVisible(true);
  QVERIFY(list->isVisible());
  QVERIFY(list->updatesEnabled());
  QTRY_VERIFY(list->hasFocus());
}

// Compares the icons of the wrapping style with those of the style beneath it, without any window
// and so without Start. The message box icon is in the list to cover one that has nothing to do
// with menu bars.
void WindowTest::theMenuBarsExtensionIconIsTheStylesOwnReadLate() {
  quillmar::gui::LateIconStyle style;
  QStyle* base = style.baseStyle();
  for (const auto pixmap : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
                            QStyle::SP_MessageBoxCritical}) {
    const QIcon late = style.standardIcon(pixmap, nullptr, nullptr);
    const QIcon real = base->standardIcon(pixmap, nullptr, nullptr);
    QVERIFY(!late.isNull());
    QCOMPARE(late.availableSizes(), real.availableSizes());
    for (const int side : {16, 32}) {
      // QIcon has no comparison of its own, so both are drawn at the same size and their pixels
      // compared.
      const QImage got = late.pixmap(side, side).toImage();
      QVERIFY(!got.isNull());
      QCOMPARE(got, real.pixmap(side, side).toImage());
    }
    // A copy, as a button keeps one, draws the same.
    const QIcon copy = late;
    QCOMPARE(copy.pixmap(16, 16).toImage(), real.pixmap(16, 16).toImage());
  }
}

void WindowTest::everyControlDrawsWithItsInstalledFontAndSize() {
  // The font each control draws with: the IPA font its Windows name stands
  // for, at the pixel size of its points. Unlisted controls: IPAMincho, 12.
  const std::map<QString, std::pair<QString, int>> form1 = {
      {"Text1", {"IPAPGothic", 12}}, {"Text2", {"IPAPGothic", 12}},   {"Text3", {"IPAPGothic", 12}},
      {"Text4", {"IPAPGothic", 12}}, {"Text5", {"IPAPGothic", 12}},   {"Text6", {"IPAPGothic", 12}},
      {"List1", {"IPAPGothic", 12}}, {"Label14", {"IPAPGothic", 19}}, {"Text7", {"IPAMincho", 18}},
      {"Text8", {"IPAMincho", 18}},  {"Text9", {"IPAMincho", 18}},
  };
  const std::map<QString, std::pair<QString, int>> form2 = {
      {"List1", {"IPAPGothic", 12}}, {"Text1", {"IPAPGothic", 12}}, {"Text2", {"IPAPGothic", 12}}};
  // The check macros return from the lambda and not from the test, so a wrong control is recorded
  // and the loop goes on to the next one.
  const auto check = [](QWidget* w, const QString& name, const std::map<QString, std::pair<QString, int>>& table) {
    QVERIFY2(w, qPrintable(name));
    const auto it = table.find(name);
    const std::pair<QString, int> want = it == table.end() ? std::pair<QString, int>("IPAMincho", 12) : it->second;
    const QFontInfo info(w->font());
    // Name, family and size are joined into one string, so a failure names the control along with
    // what it got. The size is in pixels: at 96 dots per inch, 9 points come to 12.
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(name, info.family()).arg(info.pixelSize()),
             QStringLiteral("%1 %2 %3").arg(name, want.first).arg(want.second));
  };
  QVERIFY(fx_->Start());
  // This loop also takes in the table's lines, which the geometry test leaves out of its font
  // check; they are expected to have the default font.
  for (const auto& c : quillmar::app::MainWindowModel::Definition().controls) {
    const QString name = QString::fromStdString(c.name);
    check(fx_->Form1().View().Control(c.name), name, form1);
  }
  fx_->Widget<QCheckBox>("Check6")->click();
  quillmar::gui::ImportWindow* window = fx_->Binding().Form2();
  QVERIFY(window && window->isVisible());
  for (const auto& c : quillmar::app::ImportWindowModel::Definition().controls) {
    const QString name = QString::fromStdString(c.name);
    check(window->View().Control(c.name), name, form2);
  }
}

void WindowTest::theLateIconStyleWrapsTheStyleInUse() {
  // Read before the install, because afterwards the application's style is the wrapper and this
  // name has to be found one level down.
  const QString name = QApplication::style()->name();
  quillmar::gui::InstallLateIconStyle();
  auto* style = dynamic_cast<quillmar::gui::LateIconStyle*>(QApplication::style());
  QVERIFY(style);
  QCOMPARE(style->baseStyle()->name(), name);
  // The window is built after the style was installed, so it has to pick it up from the
  // application without being told.
  QVERIFY(fx_->Start());
  QCOMPARE(fx_->Form1().style(), static_cast<QStyle*>(style));
}

// Tries two drags that look like songs but name no local file: a path given as plain text, and a
// web address. Neither may reach the list or the model.
void WindowTest::aDropOfSomethingElseAddsNothing() {
  QVERIFY(fx_->Start());
  auto* list = fx_->Widget<QListWidget>("List1");
  QMimeData text;
  text.setText(QStringLiteral("/not/a/file/list.mp3"));
  DropOn(list->viewport(), &text);
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/song.mp3"))});
  DropOn(list->viewport(), &web);
  // Dropped files are added with a delay, so a count taken right away would be 0 even if an entry
  // were still on its way.
  QTest::qWait(50);
  QCOMPARE(list->count(), 0);
  QCOMPARE(list->currentRow(), -1);
  QCOMPARE(fx_->Model().List1.ListCount(), 0);
}

// The list's keys work on the selected entry, and the loaded tag goes with it. Start leaves entry
// 0 selected, so two presses of Down reach the third.
void WindowTest::shiftUpInTheListSwapsTheEntries() {
  const auto a = fx_->AddFile("a.mp3", Mp3(200, Block("Title A")));
  const auto b = fx_->AddFile("b.mp3", Mp3(200, Block("Title B")));
  const auto c = fx_->AddFile("c.mp3", Mp3(200, Block("Title C")));
  QVERIFY(fx_->Start({a, b, c}));
  auto* list = fx_->Widget<QListWidget>("List1");
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QCOMPARE(list->currentRow(), 2);
  QCOMPARE(fx_->Widget<QLineEdit>("Text2")->text(), QStringLiteral("Title C"));

  // The entries a, b, c become a, c, b and the selection follows c up to row 1, so the title stays
  // the same. Widget and model must agree on the new row.
  QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
  QCOMPARE(Entries(list), (QStringList{PathText(a), PathText(c), PathText(b)}));
  QCOMPARE(list->currentRow(), 1);
  QCOMPARE(fx_->Model().List1.ListIndex(), 1);
  QCOMPARE(fx_->Widget<QLineEdit>("Text2")->text(), QStringLiteral("Title C"));

  // Delete takes the entry out of the list, never the file off the disk.
  QTest::keyClick(list, Qt::Key_Delete);
  QCOMPARE(Entries(list), (QStringList{PathText(a), PathText(b)}));
  // After c is gone, row 1 stays selected but now holds b, and its tag has to be loaded in place
  // of the one removed.
  QCOMPARE(list->currentRow(), 1);
  QCOMPARE(fx_->Widget<QLineEdit>("Text2")->text(), QStringLiteral("Title B"));
  QVERIFY(std::filesystem::exists(c));
}

// Escape depends on the control that receives it: the genre box keeps the program running, the
// track number field ends it. The import window is opened first to show that it goes down with the
// main window.
void WindowTest::escapeInComboLeavesTheWindowOpenButInTrackNumberCloses() {
  QVERIFY(fx_->Start());
  fx_->Widget<QCheckBox>("Check6")->click();
  QComboBox* genre = fx_->Widget<QComboBox>("Combo1");
  genre->setFocus();
  QTest::keyClick(genre, Qt::Key_Escape);
  QVERIFY(fx_->Form1().isVisible());
  QVERIFY(!fx_->Ended());

  QTest::keyClick(fx_->Widget<QLineEdit>("Text8"), Qt::Key_Escape);
  QVERIFY(fx_->Ended());
  QVERIFY(fx_->Model().Ended());
  QVERIFY(!fx_->Form1().isVisible());
  // The import window is taken down in the event loop after the main window closes, so its pointer
  // becomes null a little later.
  QTRY_VERIFY(!fx_->Binding().Form2());
  QCOMPARE(fx_->Model().Check6.Value(), 0);
}

void WindowTest::closeBoxOfTheMainWindowEndsTheProgram() {
  QVERIFY(fx_->Start());
  fx_->Widget<QCheckBox>("Check6")->click();
  // close() returns true when the window accepted its close event; a handler that refused it would
  // fail here.
  QVERIFY(fx_->Form1().close());
  QVERIFY(fx_->Ended());
  QVERIFY(fx_->Model().Ended());
  QTRY_VERIFY(!fx_->Binding().Form2());
}

// Closing the import window by its own close box has to untick Check6, just as unticking the box
// closes the window. The main window and the program carry on.
void WindowTest::closeBoxOfTheImportWindowClearsUseTxtFile() {
  QVERIFY(fx_->Start());
  QCheckBox* useTxt = fx_->Widget<QCheckBox>("Check6");
  useTxt->click();
  quillmar::gui::ImportWindow* form2 = fx_->Binding().Form2();
  QVERIFY(form2 && form2->isVisible());
  auto* artist = qobject_cast<QLineEdit*>(form2->View().Control("Text1"));
  QTest::keyClicks(artist, "Someone");
  QCOMPARE(Q(fx_->Model().Form2().Text1.Text()), QStringLiteral("Someone"));

  form2->close();
  QVERIFY(!useTxt->isChecked());
  QCOMPARE(fx_->Model().Check6.Value(), 0);
  // Waits until the old window is gone. Ticked again too early, Form2() might still give that
  // window, and the empty fields expected below would prove nothing.
  QTRY_VERIFY(!fx_->Binding().Form2());
  QVERIFY(fx_->Form1().isVisible());
  QVERIFY(!fx_->Ended());

  // Ticked again, the window comes back empty, its list with the list
  // box's default range: entries as wide as the list, nothing to scroll.
  useTxt->click();
  // The earlier pointer refers to a destroyed window by now and has to be fetched again.
  form2 = fx_->Binding().Form2();
  QVERIFY(form2 && form2->isVisible());
  QCOMPARE(qobject_cast<QLineEdit*>(form2->View().Control("Text1"))->text(), QString());
  fx_->Model().Form2().List1.AddItem(U"A rather long title that does not fit into the list box");
  auto* titles = qobject_cast<QListWidget*>(form2->View().Control("List1"));
  QCOMPARE(titles->count(), 1);
  // On the first opening this list scrolled over 480 pixels; reopened it has no such extent, so
  // even a title that is too long leaves nothing to scroll.
  QCOMPARE(titles->visualItemRect(titles->item(0)).width(), titles->viewport()->width());
  QCOMPARE(titles->horizontalScrollBar()->maximum(), 0);
}

// The button travels as an int and is turned back into a StandardButton where the answer is
// registered.
void WindowTest::messageBoxAnswerReachesTheModel_data() {
  QTest::addColumn<int>("click");
  QTest::addColumn<bool>("appended");
  QTest::newRow("Yes appends a tag block") << int(QMessageBox::Yes) << true;
  QTest::newRow("No leaves the file alone") << int(QMessageBox::No) << false;
}

// A file without a tag makes the program ask whether to add one. The answer is registered before
// Start, because loading the first entry raises the question there already.
void WindowTest::messageBoxAnswerReachesTheModel() {
  QFETCH(int, click);
  QFETCH(bool, appended);
  const std::string body = Mp3(300, "");
  const auto a = fx_->AddFile("untagged.mp3", body);
  fx_->Boxes().Expect(QStringLiteral("Add TAG?"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::Critical, QMessageBox::StandardButton(click));
  QVERIFY(fx_->Start({a}));
  // A blank tag block: 3 letters, 124 spaces and a genre byte of 0xFF make the 128 bytes of ID3v1.
  const std::string fresh = "TAG" + std::string(124, ' ') + "\xFF";
  QCOMPARE(ReadFile(a), appended ? body + fresh : body);
  // The appended 0xFF is read back and shown as the last genre in the list; after No there is no
  // tag to read, and the box stays empty.
  QCOMPARE(fx_->Widget<QComboBox>("Combo1")->currentText(), appended ? QStringLiteral("Anime(J)") : QString());
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
