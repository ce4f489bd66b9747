#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window/main_window_model.h"

class QComboBox;
class QLineEdit;

namespace quillmar::gui {

class TrackList;

/// The client area of a window, built from its control definitions alone:
/// each control at its place (pixels = twips / 15) with its caption and font,
/// mirroring its model control both ways.
class FormView final : public QWidget {
  Q_OBJECT
 public:
  using ControlRef = app::MainWindowModel::ControlRef;
  struct Wiring {
    std::function<ControlRef(std::string_view)> find;
    std::map<std::string, std::function<void()>> clicks;  // buttons by name
    std::vector<std::string> keyControls;
    /// Runs before the control's own handling of the key, which follows.
    std::function<void(std::string_view control, int keyCode, int shift)> keyDown;
    /// Local files dropped, in the drop's order; empty: no drops.
    std::function<void(std::vector<std::u32string> paths)> drop;
  };

  FormView(const app::WindowSpec& table, Wiring wiring, QWidget* parent = nullptr);
  ~FormView() override;

  QWidget* Control(const std::string& name) const;
  /// The client area that holds every control.
  QSize ClientSize() const { return clientSize_; }
  /// The model is going away: nothing more reaches it.
  void Detach();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* Build(const app::ControlSpec& c, const ControlRef& ref);
  QWidget* BuildEdit(app::EditBox& box);
  QWidget* BuildCombo(const app::ControlSpec& c, app::ComboBox& box);
  QComboBox* NewCombo(const app::ControlSpec& c, bool withItems);
  void SyncCombo(QComboBox* w, const app::ComboBox& box);
  void SelectAll(QWidget* w);
  template <typename Slot>
  void OnModel(app::Signal& signal, Slot slot);

  Wiring wiring_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool detached_ = false;
  std::map<std::string, QWidget*> controls_;
  std::map<QObject*, std::string> keyNames_;
  std::vector<TrackList*> lists_;
  bool inKey_ = false;
  QPointer<QWidget> pendingSelectAll_;
  QSize clientSize_;
};

}  // namespace quillmar::gui
