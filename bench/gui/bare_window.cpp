// A bare Qt window of the main window's size, started and ended the way the
// program is with QUILLMAR_EXIT_WHEN_SHOWN=1: the floor of start-up.
#include <QApplication>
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
  w.show();
  return QApplication::exec();
}
