/*
 * Ties the main window and the import window to their models. The model's signals show, hide,
 * build and remove the widgets, while closing the main window or the model's own end leads to End,
 * which reports it once. The import window is built at its first showing and placed beside the
 * main one as soon as both can be seen. Slots hold a weak reference to alive_, so signals that
 * come after the binding is gone do nothing.
 */
#include "gui/binding.h"

#include <QScreen>
#include <QTimer>

#include "gui/window_place.h"

namespace quillmar::gui {
namespace {

template <typename Slot>
void Connect(app::Signal& signal, const std::shared_ptr<bool>& alive, Slot slot) {
  signal.Connect([alive = std::weak_ptr<bool>(alive), slot] {
    if (!alive.expired()) slot();
  });
}

}  // namespace

Binding::Binding(app::MainWindowModel& model, QtPrompts& prompts, std::function<void()> ended)
    : model_(model), prompts_(prompts), ended_(std::move(ended)), form1_(std::make_unique<MainWindow>(model)) {
  prompts_.SetOwner(platform::Window::Main, form1_.get());
  QObject::connect(form1_.get(), &MainWindow::closed, form1_.get(), [this] { End(); });
  Connect(model_.VisibilityChanged, alive_, [this] { Form1VisibilityChanged(); });
  Connect(model_.Form2Created, alive_, [this] { Form2Created(); });
  Connect(model_.Form2Destroying, alive_, [this] { RemoveForm2(); });
  if (model_.Form2Exists()) Form2Created();
  Form1VisibilityChanged();
}

Binding::~Binding() {
  // Comes first, so signals raised while the windows are taken down no longer reach this object.
  alive_.reset();
  if (form2_) {
    form2_->View().Detach();
    delete form2_.data();
  }
  form1_->View().Detach();
}

void Binding::Form1VisibilityChanged() {
  if (model_.Ended()) {
    End();
    return;
  }
  if (!model_.Visible()) {
    form1_->hide();
    return;
  }
  form1_->show();
  if (!shownOnce_) {
    shownOnce_ = true;
    // An import window shown at start-up came before the main window: now it has something to stand beside.
    if (form2_ && form2_->isVisible())
      QTimer::singleShot(0, form1_.get(), [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) PlaceForm2();
      });
    form1_->activateWindow();
    if (QWidget* list = form1_->View().Control("List1")) list->setFocus();
  }
}

void Binding::Form2Created() {
  // A window left from an earlier model must go before the new model takes its place.
  if (form2_) RemoveForm2();
  app::ImportWindowModel& model = model_.Form2();
  form2Model_ = &model;
  form2Placed_ = false;
  Connect(model.VisibilityChanged, alive_, [this, &model] {
    // The slot stays connected to its own model; the comparison drops signals from one that has
    // since been replaced or removed.
    if (form2Model_ == &model) Form2VisibilityChanged();
  });
  Form2VisibilityChanged();
}

void Binding::Form2VisibilityChanged() {
  const bool visible = form2Model_->Visible();
  // Start-up makes the import window's model; its widgets wait for its first showing.
  if (!form2_ && !visible) return;
  if (!form2_) BuildForm2();
  if (visible) PlaceForm2();
  form2_->setVisible(visible);
}

void Binding::BuildForm2() {
  auto* window = new ImportWindow(*form2Model_, [this] { model_.CloseForm2(); });
  form2_ = window;
  prompts_.SetOwner(platform::Window::Import, window);
}

void Binding::PlaceForm2() {
  // Gives up without marking the window placed while the main window is hidden, so a later call
  // can still do it. Once placed, it stays where the user moves it.
  if (!form2_ || form2Placed_ || !form1_->isVisible()) return;
  QScreen* screen = form1_->screen();
  if (!screen) return;
  form2Placed_ = true;
  const QRect frame = form1_->frameGeometry();
  const QRect client = form1_->geometry();
  // Before its first showing Form2 has no frame yet: the main window's tells its size.
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  form2_->move(PlaceBeside(frame, form2_->size().grownBy(margins), screen->availableGeometry()));
}

void Binding::RemoveForm2() {
  // Cleared even when no window was built, so a late signal from the model fails the comparison in
  // Form2Created.
  form2Model_ = nullptr;
  if (!form2_) return;
  ImportWindow* window = form2_.data();
  form2_.clear();
  prompts_.SetOwner(platform::Window::Import, nullptr);
  // The window outlives this call until the event loop deletes it, so it must let go of the model
  // now.
  window->View().Detach();
  window->hide();
  // It may be the window whose close box is being handled.
  window->deleteLater();
}

void Binding::End() {
  // Hiding the windows or the model's own end may lead back here; the flag is set before either,
  // so ended_ runs only once.
  if (over_) return;
  over_ = true;
  if (form2_) form2_->hide();
  form1_->hide();
  if (ended_) ended_();
}

}  // namespace quillmar::gui
