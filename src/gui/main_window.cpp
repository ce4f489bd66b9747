/*
 * Builds the main window from the model's definition table and keeps its menu in step with the
 * model. The controls live in a FormView that is handed callbacks into the model, while menu
 * actions call the model's routines directly. Changes in the model come back through Changed,
 * which refreshes menu text, enabled state and ticks. The window holds the model by reference, so
 * the model must stay alive as long as the window can call it.
 */
#include "gui/main_window.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTimer>
#include <functional>
#include <map>

#include "gui/qt_text.h"

namespace quillmar::gui {
namespace {

// Each lambda keeps a reference to the model, not a copy, so the model has to outlive the view
// that stores this wiring.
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
  if (app::MainWindowModel::Definition().acceptsDrops)
    w.drop = [&model](std::vector<std::u32string> paths) { model.Drop(std::move(paths)); };
  return w;
}

}  // namespace

QAction* MainWindow::MenuAction(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

MainWindow::MainWindow(app::MainWindowModel& model)
    : model_(model), view_(new FormView(app::MainWindowModel::Definition(), Form1Wiring(model), this)) {
  const app::WindowSpec& table = app::MainWindowModel::Definition();
  setObjectName(QStringLiteral("Form1"));
  if (!table.sizable) {
    // No minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
  }
  setWindowTitle(ToQString(table.caption));
  setCentralWidget(view_);

  // Keyed by the item names of the definition table; an item whose name is not here gets no
  // routine connected.
  const std::map<std::string, std::function<void()>> routines = {
      {"ConvertToRiff", [this] { model_.ConvertToRiff(); }},
      {"ConvertToId3", [this] { model_.ConvertToId3(); }},
      {"UndoEnter", [this] { model_.UndoEnter(); }},
      {"FieldsFromFileName", [this] { model_.FieldsFromFileName(); }},
  };
  for (const auto& menu : table.menus) {
    QMenu* m = menuBar()->addMenu(ToQString(menu.caption));
    for (const auto& item : menu.items) {
      QAction* action = m->addAction(ToQString(item.caption));
      action->setObjectName(QString::fromStdString(item.name));
      action->setVisible(item.visible);
      if (auto it = routines.find(item.name); it != routines.end()) {
        // The map is gone when the constructor returns, so the connection takes its own copy of
        // the function.
        connect(action, &QAction::triggered, this, [run = it->second] { run(); });
      }
      // A window shortcut: it works whichever control has the focus.
      if (!item.shortcut.empty()) action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
      if (app::MenuItem* state = model_.FindMenuItem(item.name)) {
        auto mirror = [action, state] {
          action->setText(ToQString(state->Caption()));
          action->setEnabled(state->Enabled());
        };
        // Run once by hand so that the action starts with the model's caption and state instead of
        // waiting for the first change.
        mirror();
        state->Changed.Connect(mirror);
      }
      const auto ref = item.checkable ? model_.Find(item.name) : app::MainWindowModel::ControlRef{};
      auto* const* tick = std::get_if<app::CheckBox*>(&ref);
      if (tick) {
        app::CheckBox* box = *tick;
        action->setCheckable(true);
        auto sync = [action, box] {
          // The tick follows the model silently: setChecked would otherwise emit toggled.
          const QSignalBlocker block(action);
          action->setChecked(box->Value() != 0);
        };
        sync();
        // The check box may outlive this window. The weak pointer expires with alive_, and the
        // callback then leaves the deleted action alone.
        box->Changed.Connect([alive = std::weak_ptr<bool>(alive_), sync] {
          if (!alive.expired()) sync();
        });
        // Qt has already flipped the tick when triggered arrives. The sync after SetValue sets it
        // to what the model really holds, should that differ from the click.
        connect(action, &QAction::triggered, this, [box, sync](bool checked) {
          box->SetValue(checked ? 1 : 0);
          sync();
        });
      }
      actions_[item.name] = action;
    }
  }

  // The undo history goes to the disk in batches, not at each Enter: what a
  // power cut can cost is the undo of the last few seconds' steps.
  auto* sync = new QTimer(this);
  connect(sync, &QTimer::timeout, this, [this] { model_.SyncHistory(); });
  sync->start(3000);

  // The menu bar has not been laid out yet, so its size hint stands in for its height: a 400 by
  // 300 view under a 22 pixel bar gives 400 by 322.
  const QSize client(view_->ClientSize().width(), view_->ClientSize().height() + menuBar()->sizeHint().height());
  // A fixed single border: the client area fits the controls, no resizing.
  if (table.sizable) resize(client);
  else setFixedSize(client);
}

// A model that has already ended is not shut down a second time, but the window still closes and
// closed() is still emitted.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!model_.Ended()) model_.Shutdown();
  event->accept();
  emit closed();
}

// Qt sends a show event at each showing, also on return from the minimised state, so receivers of
// shown() must expect it more than once.
void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  emit shown();
}

}  // namespace quillmar::gui
