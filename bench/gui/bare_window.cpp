// A bare Qt window of the main window's size, started and ended the way the
// program is with QUILLMAR_EXIT_WHEN_SHOWN=1: the floor of start-up.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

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
  // --with-faces: what the program's first window must show at least, one
  // control for each face and size it shows then (its captions, the track
  // number's boxes, the empty text boxes) and its menu bar in the desktop's
  // font.
  if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--with-faces")) {
    struct Face {
      const char* family;
      double points;
      const char* text;
    };
    auto* faces = new QWidget(&w);
    auto* column = new QVBoxLayout(faces);
    for (const Face& f : {Face{"IPAMincho", 9, "title"}, Face{"IPAMincho", 13.5, "01"}, Face{"IPAPGothic", 9, ""}}) {
      auto* edit = new QLineEdit(QString::fromLatin1(f.text), faces);
      QFont font(QString::fromLatin1(f.family));
      font.setPointSizeF(f.points);
      edit->setFont(font);
      column->addWidget(edit);
    }
    w.setCentralWidget(faces);
    w.menuBar()->addMenu(QStringLiteral("Convert"));
    w.menuBar()->addMenu(QStringLiteral("Edit"));
  }
  w.show();
  return QApplication::exec();
}
