#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "app/main_window/main_window_model.h"
#include "gui/import_window.h"
#include "gui/main_window.h"
#include "gui/qt_prompts.h"

namespace quillmar::gui {

/// Puts the model's two windows on the screen and keeps them in step with
/// it: shows Form1 when the model does, builds Form2 when its model first
/// shows it and removes it with its model, and ends the program when the model ends.
class Binding {
 public:
  /// `ended` runs once, when the program is over.
  Binding(app::MainWindowModel& model, QtPrompts& prompts, std::function<void()> ended);
  ~Binding();
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  MainWindow& Form1() { return *form1_; }
  /// The import window, or null while it does not exist or has not been shown yet.
  ImportWindow* Form2() const { return form2_.data(); }

 private:
  void Form1VisibilityChanged();
  void Form2Created();
  void Form2VisibilityChanged();
  void BuildForm2();
  void RemoveForm2();
  /// Puts Form2 beside Form1 inside the screen's free area, once per Form2
  /// and only while Form1 is on screen: its frame is what Form2 goes beside.
  void PlaceForm2();
  void End();

  app::MainWindowModel& model_;
  QtPrompts& prompts_;
  std::function<void()> ended_;
  std::unique_ptr<MainWindow> form1_;
  app::ImportWindowModel* form2Model_ = nullptr;
  QPointer<ImportWindow> form2_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool shownOnce_ = false;
  bool form2Placed_ = false;
  bool over_ = false;
};

}  // namespace quillmar::gui
