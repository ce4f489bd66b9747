// Qt keys as the codes and modifier bits the window's key tables use.
#include <QTest>

#include "gui/key_codes.h"

// Checks the key translation alone, one table row at a time. It opens no window, so the program
// runs without an application object.
class KeysTest : public QObject {
  Q_OBJECT

 private slots:
  void keyCodes_data();
  void keyCodes();
};

// The expected shift value adds 1 for Shift, 2 for Ctrl and 4 for Alt: Ctrl+Shift gives 3 and
// Ctrl+Alt gives 6. The keypad modifier adds nothing to it.
void KeysTest::keyCodes_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("shift");
  const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier, pad = Qt::KeypadModifier;
  QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << 13 << 0;
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << pad << 13 << 0;
  QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << 13 << 2;
  QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << 27 << 0;
  QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << 72 << 2;
  QTest::newRow("Ctrl+Shift+H") << int(Qt::Key_H) << (ctrl | shift) << 72 << 3;
  QTest::newRow("Ctrl+Alt+U") << int(Qt::Key_U) << (ctrl | alt) << 85 << 6;
  QTest::newRow("main-row 1") << int(Qt::Key_1) << ctrl << 49 << 2;
  QTest::newRow("main-row 5") << int(Qt::Key_5) << ctrl << 53 << 2;
  // Qt reports the same key for both digits, so only the keypad modifier tells 97 from the main
  // row's 49.
  QTest::newRow("keypad 1 is another key") << int(Qt::Key_1) << (ctrl | pad) << 97 << 2;
  QTest::newRow("keypad 5 is another key") << int(Qt::Key_5) << pad << 101 << 0;
  QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << 38 << 1;
  // Unlike the digits, an arrow from the keypad has a single code, 40.
  QTest::newRow("keypad Down") << int(Qt::Key_Down) << pad << 40 << 0;
  QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << 46 << 0;
  // A key without a code gives 0, yet its shift bits are still reported.
  QTest::newRow("a symbol without a code") << int(Qt::Key_Exclam) << shift << 0 << 1;
}

void KeysTest::keyCodes() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, code);
  QFETCH(int, shift);
  const auto mods = Qt::KeyboardModifiers::fromInt(modifiers);
  QCOMPARE(quillmar::gui::KeyCode(key, mods), code);
  QCOMPARE(quillmar::gui::ShiftBits(mods), shift);
}

QTEST_APPLESS_MAIN(KeysTest)
#include "keys_test.moc"
