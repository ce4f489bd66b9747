#include "gui/main_window.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "gui/qt_text.h"

namespace quillmar::gui {
namespace {

FormView::Wiring Form1Wiring(app::MainWindowModel& model) {
  FormView::Wiring w;
  w.find = [&model](std::string_view name) { return model.Find(name); };
  w.clicks = {
      {"Command1", [&model] { model.ClickListClear(); }},
      {"Command2", [&model] { model.ClickTo(); }},
      {"Command3", [&model] { model.ClickAddFolder(); }},
      {"Command4", [&model] { model.ClickAddFile(); }},
  };
  w.keyControls = {"Text2", "Text3", "Text4", "Text5", "Text6", "Text8", "Combo1", "List1"};
  w.keyDown = [&model](std::string_view control, int code, int shift) { model.KeyDown(control, code, shift); };
  w.drop = [&model](const std::vector<std::u32string>& paths) { model.Drop(paths); };
  return w;
}

}  // namespace

MainWindow::MainWindow(app::MainWindowModel& model)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint),
      model_(model),
      view_(new FormView(app::MainWindowModel::Spec(), Form1Wiring(model), this)) {
  const app::WindowSpec& spec = app::MainWindowModel::Spec();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQString(spec.caption));
  setCentralWidget(view_);

  QMenu* convert = menuBar()->addMenu(QStringLiteral("Convert"));
  toRiff_ = convert->addAction(QStringLiteral("ID3→RIFF"));
  toId3_ = convert->addAction(QStringLiteral("RIFF→ID3"));
  toId3_->setVisible(false);
  connect(toRiff_, &QAction::triggered, this, [this] { model_.ConvertToRiff(); });
  connect(toId3_, &QAction::triggered, this, [this] { model_.ConvertToId3(); });

  // A fixed single border: the client area fits the controls, no resizing.
  setFixedSize(view_->ClientSize().width(), view_->ClientSize().height() + menuBar()->sizeHint().height());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!model_.Ended()) model_.Shutdown();
  event->accept();
  emit closed();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  emit shown();
}

}  // namespace quillmar::gui
