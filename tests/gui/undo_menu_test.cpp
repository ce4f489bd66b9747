// The Edit menu mirrors the undo's state, and Ctrl+Alt+Z reaches it from
// any control of the main window.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "gui/main_window.h"
#include "gui_fixture.h"
#include "platform/utf8.h"

using quillmar::testing::Block;
using quillmar::testing::Cp932;
using quillmar::testing::Mp3;
using quillmar::testing::ReadFile;

// Goes from the fixed layout of the menu, through the link between model and action, to a full
// undo on real files. The middle test needs no files, as it sets the model's item by hand.
class UndoMenuTest : public quillmar::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  void editMenuStandsRightOfConvertWithItsShortcut();
  void captionAndStateFollowTheSteps();
  void ctrlAltZUndoesFromAFieldAndFromTheList();
};

void UndoMenuTest::editMenuStandsRightOfConvertWithItsShortcut() {
  QVERIFY(fx_->Start());
  const auto menus = fx_->Form1().menuBar()->actions();
  QCOMPARE(menus.size(), 2);
  QCOMPARE(menus[0]->text(), QStringLiteral("Convert"));
  QCOMPARE(menus[1]->text(), QStringLiteral("Edit"));
  QAction* undo = fx_->Form1().MenuAction("UndoEnter");
  QVERIFY(undo);
  // Undo first, the name commands, then the ID3v2 option.
  QCOMPARE(menus[1]->menu()->actions(),
           (QList<QAction*>{undo, fx_->Form1().MenuAction("FieldsFromFileName"),
                            fx_->Form1().MenuAction("FullWidthNames"), fx_->Form1().MenuAction("AlsoWriteId3v2")}));
  QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
  // Window context lets the key work whichever control of the window has the focus.
  QCOMPARE(undo->shortcutContext(), Qt::WindowShortcut);
  QCOMPARE(undo->text(), QStringLiteral("Undo Enter"));
  // Nothing has been entered yet, so there is nothing to undo.
  QVERIFY(!undo->isEnabled());
}

void UndoMenuTest::captionAndStateFollowTheSteps() {
  QVERIFY(fx_->Start());
  QAction* undo = fx_->Form1().MenuAction("UndoEnter");
  auto& item = fx_->Model().UndoEnterItem;
  // Caption and enabled state are set in one call, and the action must take over both at once, in
  // either direction.
  item.Set(U"Undo Enter: 01 夜明け.mp3", true);
  QCOMPARE(undo->text(), QStringLiteral("Undo Enter: 01 夜明け.mp3"));
  QVERIFY(undo->isEnabled());
  item.Set(U"Undo Enter", false);
  QCOMPARE(undo->text(), QStringLiteral("Undo Enter"));
  QVERIFY(!undo->isEnabled());
}

void UndoMenuTest::ctrlAltZUndoesFromAFieldAndFromTheList() {
  // Kept whole, so that the undo can be checked byte for byte.
  const std::string old = Mp3(400, Block("Old", "Artist"));
  const auto a = fx_->AddFile("a.mp3", old);
  // The second file gives the list another row, so the checks for row 0 really show that the first
  // file is current.
  const auto b = fx_->AddFile("b.mp3", Mp3(400, Block("Other")));
  QVERIFY(fx_->Start({a, b}));
  auto& m = fx_->Model();
  m.Check2.SetValue(1);
  QLineEdit* title = fx_->Widget<QLineEdit>("Text2");
  title->setFocus();
  // With the old title selected, the typed text replaces it instead of being added to it.
  title->selectAll();
  QTest::keyClicks(title, "Blue");
  QTest::keyClick(title, Qt::Key_Return);
  const auto blue = a.parent_path() / "Blue.mp3";
  QVERIFY(std::filesystem::exists(blue));
  QAction* undo = fx_->Form1().MenuAction("UndoEnter");
  // The caption names the file as it is called after the Enter, not as "a.mp3".
  QCOMPARE(undo->text(), QStringLiteral("Undo Enter: Blue.mp3"));
  QVERIFY(undo->isEnabled());

  // In the title box the key is the window's, not the line edit's.
  QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  // Reading the old path proves both halves of the undo: the name is back and so are the contents.
  QCOMPARE(ReadFile(a), old);
  QVERIFY(!std::filesystem::exists(blue));
  auto* list = fx_->Widget<QListWidget>("List1");
  QCOMPARE(list->currentRow(), 0);
  QCOMPARE(list->item(0)->text(), QString::fromStdString(a.string()));
  QCOMPARE(title->text(), QStringLiteral("Old"));
  // The single step has been used up, so the command is disabled again until the next Enter.
  QVERIFY(!undo->isEnabled());

  // Again from the list, after another Enter.
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, "Green");
  QTest::keyClick(title, Qt::Key_Return);
  QVERIFY(std::filesystem::exists(a.parent_path() / "Green.mp3"));
  // The focus moves off the title box, so this time the key arrives through a different widget.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  QCOMPARE(ReadFile(a), old);
  QCOMPARE(list->currentRow(), 0);
}

QTEST_MAIN(UndoMenuTest)
#include "undo_menu_test.moc"
