/*
 * Ties a FormView to the import model and puts it in a top-level window. The view looks its
 * controls up in the model by name, and the two buttons call the model directly. Closing is only
 * reported through a callback, never carried out here.
 */
#include "gui/import_window.h"

#include <QCloseEvent>

#include "gui/qt_text.h"

namespace quillmar::gui {
namespace {

FormView::Wiring Form2Wiring(app::ImportWindowModel& model) {
  FormView::Wiring w;
  w.find = [&model](std::string_view name) -> FormView::ControlRef {
    if (name == "List1") return &model.List1;
    if (name == "Text1") return &model.Text1;
    if (name == "Text2") return &model.Text2;
    if (name == "Label1") return &model.Label1;
    if (name == "Label2") return &model.Label2;
    if (name == "Label3") return &model.Label3;
    // Any other name has no model object: the view then builds that control from its table entry
    // alone.
    return std::monostate{};
  };
  w.clicks = {
      {"Command1", [&model] { model.ClickLoad(); }},
      {"Command2", [&model] { model.ClickClear(); }},
  };
  // keyDown and drop stay empty, so the view itself passes on no keys and accepts no drops.
  return w;
}

}  // namespace

ImportWindow::ImportWindow(app::ImportWindowModel& model, std::function<void()> onClose)
    : QWidget(nullptr, Qt::Window),
      view_(new FormView(app::ImportWindowModel::Definition(), Form2Wiring(model), this)),
      onClose_(std::move(onClose)) {
  const app::WindowSpec& table = app::ImportWindowModel::Definition();
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(ToQString(table.caption));
  setFont(view_->font());
  resize(view_->ClientSize());
}

void ImportWindow::closeEvent(QCloseEvent* event) {
  // The model decides; its owner then takes this window down.
  event->ignore();
  if (onClose_) onClose_();
}

}  // namespace quillmar::gui
