/*
 * Puts off loading two of the style's standard icons until something asks for their image or
 * properties. The proxy style answers those requests with an icon whose engine only remembers what
 * was asked; the engine's first use fetches the real icon from the base style and later calls go
 * to that one.
 */
#include "gui/late_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <memory>

namespace quillmar::gui {
namespace {

/// Asks the style for the real icon on its first use.
class LateIconEngine final : public QIconEngine {
 public:
  LateIconEngine(const QProxyStyle* style, QStyle::StandardPixmap pixmap, const QStyleOption* option,
                 const QWidget* widget)
      : style_(style), pixmap_(pixmap), widget_(widget) {
    // The caller's option may be gone by the time the icon is drawn, so the engine keeps its own
    // copy, which holds just the QStyleOption part of a derived option.
    if (option) option_ = std::make_unique<QStyleOption>(*option);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Real().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  // This loads the icon too, as the answer is not known before.
  bool isNull() override { return Real().isNull(); }
  QString key() const override { return QStringLiteral("quillmar-late"); }
  QIconEngine* clone() const override {
    auto* copy = new LateIconEngine(style_, pixmap_, option_.get(), widget_);
    // A copy made after loading shares the loaded icon; one made earlier loads for itself on first
    // use.
    copy->real_ = real_;
    copy->loaded_ = loaded_;
    return copy;
  }

 private:
  const QIcon& Real() {
    if (!loaded_) {
      // Set before the lookup, so a style that yields no icon is not asked again.
      loaded_ = true;
      // The base style is asked because style_ itself would answer with another late icon, without
      // end.
      if (style_ && style_->baseStyle()) real_ = style_->baseStyle()->standardIcon(pixmap_, option_.get(), widget_);
    }
    return real_;
  }

  const QProxyStyle* style_;
  QStyle::StandardPixmap pixmap_;
  std::unique_ptr<QStyleOption> option_;
  const QWidget* widget_;
  QIcon real_;
  bool loaded_ = false;
};

}  // namespace

QIcon LateIconStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const {
  if (pixmap == SP_ToolBarHorizontalExtensionButton || pixmap == SP_ToolBarVerticalExtensionButton)
    return QIcon(new LateIconEngine(this, pixmap, option, widget));
  return QProxyStyle::standardIcon(pixmap, option, widget);
}

void InstallLateIconStyle() {
  // A fresh instance of the style in use: QT_STYLE_OVERRIDE and the
  // desktop's choice keep their say.
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  // An unknown style name gives null, and the current style then stays. Otherwise the proxy owns
  // base and the application owns the proxy.
  if (base) QApplication::setStyle(new LateIconStyle(base));
}

}  // namespace quillmar::gui
