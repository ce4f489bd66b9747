// A bare Qt window of the main window's size, started and ended the way the
// program is with QUILLMAR_EXIT_WHEN_SHOWN=1: the floor of start-up.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {

class Window final : public QMainWindow {
 protected:
  void showEvent(QShowEvent* event) override {
    QMainWindow::showEvent(event);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window w;
  w.setFixedSize(9255 / 15, 5295 / 15);
  // --with-text: one Japanese label, to tell the cost of loading fonts apart.
  if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--with-text")) {
    auto* label = new QLabel(QString::fromUtf8("\u3053\u308C\u306FID3\u3060\u306D\u3002"), &w);
    label->setFont(QFont(QStringLiteral("IPAMincho"), 9));
    w.setCentralWidget(label);
  }
  w.show();
  return QApplication::exec();
}
