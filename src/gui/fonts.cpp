#include "gui/fonts.h"

#include "gui/qt_text.h"

namespace quillmar::gui {

void RegisterFontSubstitutions() {
  const QString mincho = QStringLiteral("IPAMincho");
  const QString pgothic = QStringLiteral("IPAPGothic");
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), mincho);
  QFont::insertSubstitution(QStringLiteral("MS Mincho"), mincho);
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), pgothic);
  QFont::insertSubstitution(QStringLiteral("MS PGothic"), pgothic);
  QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), pgothic);
}

QFont MakeFont(const app::FontSpec& given) {
  QFont font(ToQString(given.face));
  font.setPointSizeF(given.points);
  return font;
}

}  // namespace quillmar::gui
