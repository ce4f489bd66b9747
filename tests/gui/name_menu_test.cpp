// The Edit menu's name commands: Ctrl+Alt+N reads the fields from the file
// name from a tag field, and the full-width tick follows its setting both ways.
#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "gui/main_window.h"
#include "gui_fixture.h"
#include "platform/utf8.h"

using quillmar::testing::Block;
using quillmar::testing::Mp3;
using quillmar::testing::ReadFile;

// Drives the commands through the real window and compares three places: the widgets, the model's
// values and the bytes on disk. The fixture's cleanup also fails a test if a message box appears,
// as neither test expects one.
class NameMenuTest : public quillmar::testing::GuiTestCase {
  Q_OBJECT

 private slots:
  void ctrlAltNFillsTheFieldsFromTheNameAndEnterWritesThem();
  void fullWidthTickAndItsSettingFollowEachOther();
};

void NameMenuTest::ctrlAltNFillsTheFieldsFromTheNameAndEnterWritesThem() {
  const auto a = fx_->AddFile("(T03)Rain.mp3", Mp3(400, Block("Old", "Artist")));
  QVERIFY(fx_->Start({a}));
  auto& m = fx_->Model();
  m.Check1.SetValue(1);
  QAction* action = fx_->Form1().MenuAction("FieldsFromFileName");
  // Stops here when the action is missing, before the pointer is used.
  QVERIFY(action);
  QCOMPARE(action->text(), QStringLiteral("Fields from File Name"));
  QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
  QLineEdit* title = fx_->Widget<QLineEdit>("Text2");
  title->setFocus();
  // Sent to the focused line edit rather than to the action, so the test also proves that the
  // shortcut works while a field is being edited.
  QTest::keyClick(title, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
  // From "(T03)Rain.mp3" the title box gets "Rain" and Text8 gets "03".
  QCOMPARE(title->text(), QStringLiteral("Rain"));
  QCOMPARE(fx_->Widget<QLineEdit>("Text8")->text(), QStringLiteral("03"));
  // Not written until Enter; then the name it came from stays.
  QCOMPARE(ReadFile(a), Mp3(400, Block("Old", "Artist")));
  QTest::keyClick(title, Qt::Key_Return);
  // The whole file is compared, so a change to any byte other than the title would fail too.
  QCOMPARE(ReadFile(a), Mp3(400, Block("Rain", "Artist")));
  QVERIFY(fx_->Boxes().Problems().isEmpty());
}

void NameMenuTest::fullWidthTickAndItsSettingFollowEachOther() {
  QVERIFY(fx_->Start());
  QAction* action = fx_->Form1().MenuAction("FullWidthNames");
  QVERIFY(action);
  QCOMPARE(action->text(), QStringLiteral("Full-width Characters in Names"));
  QVERIFY(action->isCheckable());
  QVERIFY(!action->isChecked());
  // First direction: the menu changes the setting. The next step sets the model directly, and the
  // tick must clear without the action being triggered.
  action->trigger();
  QCOMPARE(fx_->Model().FullWidthNames.Value(), 1);
  fx_->Model().FullWidthNames.SetValue(0);
  QVERIFY(!action->isChecked());
}

QTEST_MAIN(NameMenuTest)
#include "name_menu_test.moc"
