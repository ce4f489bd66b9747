// Where the import window goes beside the main window.
#include <QTest>

#include "gui/window_place.h"

using quillmar::gui::PlaceBeside;

// Checks the arithmetic that gives a second window its top-left corner, from the main window's
// rectangle, the second window's size and the usable screen area. The data slot supplies named
// rows, and the test slot runs once for each row, comparing the exact point and then containment.
// The order of choice is right, left, below, above: with the main window at x 100 and 630 wide,
// the right side starts at 730.
class WindowPlaceTest : public QObject {
  Q_OBJECT
 private slots:
  void placesItBesideTheMainWindowInsideTheScreen_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1280, 900);
    const QSize form2(345, 329);
    QTest::newRow("right of it, tops aligned") << QRect(100, 50, 630, 380) << form2 << screen << QPoint(730, 50);
    QTest::newRow("no room right: left of it") << QRect(800, 50, 630 - 200, 380) << form2 << screen << QPoint(455, 50);
    QTest::newRow("no room either side: below") << QRect(100, 50, 1100, 380) << form2 << screen << QPoint(100, 430);
    QTest::newRow("nor below: above") << QRect(100, 500, 1100, 380) << form2 << screen << QPoint(100, 171);
    // The case of the report: low on the screen, the top is pulled up into it.
    QTest::newRow("low main window: top pulled up") << QRect(300, 700, 630, 380) << form2 << screen << QPoint(930, 571);
    QTest::newRow("panel on top: stays below it")
        << QRect(100, 0, 630, 380) << form2 << QRect(0, 28, 1280, 872) << QPoint(730, 28);
    // Right would need 1200 + 345 = 1545 of 1280 pixels, and below 800 + 329 = 1129 of 900, so x
    // becomes 1280 - 345 = 935 and the windows overlap.
    QTest::newRow("no room anywhere: inside at the right edge")
        << QRect(0, 0, 1200, 800) << form2 << QRect(0, 0, 1280, 900) << QPoint(935, 0);
    QTest::newRow("second screen to the right")
        << QRect(1380, 100, 630, 380) << form2 << QRect(1280, 0, 1920, 1080) << QPoint(2010, 100);
    QTest::newRow("larger than the screen: top left inside")
        << QRect(0, 0, 100, 100) << QSize(2000, 2000) << screen << QPoint(0, 0);
  }
  void placesItBesideTheMainWindowInsideTheScreen() {
    QFETCH(QRect, main);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    const QPoint got = PlaceBeside(main, size, available);
    QCOMPARE(got, expected);
    // Whole inside the area whenever it fits there.
    if (size.width() <= available.width() && size.height() <= available.height())
      QVERIFY(available.contains(QRect(got, size)));
  }
};

// Rectangle arithmetic needs no display, so a core application is enough.
QTEST_GUILESS_MAIN(WindowPlaceTest)
#include "window_place_test.moc"
