#pragma once

#include <QProxyStyle>

namespace quillmar::gui {

/// The application's own style, except that the menu bar's extension
/// button gets its icon only when it is first drawn: reading that image
/// loads every image format plugin at start-up, for a button that only
/// shows when the menus do not fit.
class LateIconStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const override;
};

/// Makes the application's style (whichever the user or the desktop chose) a
/// LateIconStyle.
void InstallLateIconStyle();

}  // namespace quillmar::gui
