#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "platform/prompts.h"

namespace quillmar::gui {

/// Description and pattern pairs, each item ended by U+0000, as Qt name
/// filters: "mp3(*.mp3)" with "*.mp3" becomes "mp3(*.mp3) (*.mp3)"; several
/// patterns in one item are separated by ";".
QStringList NameFilters(const std::u32string& filter);

/// Message boxes and dialogs as Qt widgets, owned by the program's windows.
class QtPrompts final : public platform::Prompts {
 public:
  /// The widget that owns the dialogs of `window` (none: no owner).
  void SetOwner(platform::Window window, QWidget* widget);

  platform::Answer MsgBox(const platform::Message& message) override;
  std::u32string BrowseForFolder(const std::u32string& title) override;
  std::u32string ShowOpenFileDialog(platform::Window owner, const std::u32string& filter,
                                    const std::u32string& initialFolder) override;
  void SetBusy(bool busy) override;

 private:
  QWidget* Owner(platform::Window window) const;
  QWidget* ActiveOwner() const;

  QPointer<QWidget> form1_;
  QPointer<QWidget> form2_;
  int busy_ = 0;
};

}  // namespace quillmar::gui
