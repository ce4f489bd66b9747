#pragma once

#include <QMainWindow>

#include "app/main_window_model.h"
#include "gui/form_view.h"

class QAction;

namespace quillmar::gui {

/// Form1: a fixed-size window with the menu "Convert" over its controls.
class MainWindow final : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(app::MainWindowModel& model);

  FormView& View() { return *view_; }
  QAction* ConvertToRiffAction() const { return toRiff_; }
  QAction* ConvertToId3Action() const { return toId3_; }

 signals:
  void shown();
  /// The close box was used; shutdown has run.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  app::MainWindowModel& model_;
  FormView* view_;
  QAction* toRiff_;
  QAction* toId3_;
};

}  // namespace quillmar::gui
