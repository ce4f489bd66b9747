#pragma once

#include <QWidget>
#include <functional>

#include "app/import_window/import_window_model.h"
#include "gui/form_view.h"

namespace quillmar::gui {

/// Form2, the import window: sizable, its controls at their places.
class ImportWindow final : public QWidget {
  Q_OBJECT
 public:
  /// `onClose` runs for the close box; the window stays until its owner removes it.
  ImportWindow(app::ImportWindowModel& model, std::function<void()> onClose);

  FormView& View() { return *view_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  FormView* view_;
  std::function<void()> onClose_;
};

}  // namespace quillmar::gui
