#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>

#include "app/main_window/main_window_model.h"
#include "gui/form_view.h"

class QAction;

namespace quillmar::gui {

/// Form1: its menu bar over its controls.
class MainWindow final : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(app::MainWindowModel& model);

  FormView& View() { return *view_; }
  /// The menu item that runs the window's routine `name` (null: none).
  QAction* MenuAction(const std::string& name) const;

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
  std::map<std::string, QAction*> actions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillmar::gui
