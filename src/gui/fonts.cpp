#include "gui/fonts.h"

#include <array>
#include <utility>

#include "gui/qt_text.h"

namespace quillmar::gui {
namespace {

// The Windows Japanese names, in both spellings, and the metric-compatible
// IPA families that stand for them.
const std::array<std::pair<const char16_t*, const char16_t*>, 5> kFamilies = {{
    {u"ＭＳ 明朝", u"IPAMincho"},
    {u"MS Mincho", u"IPAMincho"},
    {u"ＭＳ Ｐゴシック", u"IPAPGothic"},
    {u"MS PGothic", u"IPAPGothic"},
    {u"MS UI Gothic", u"IPAPGothic"},
}};

}  // namespace

void RegisterFontSubstitutions() {
  for (const auto& [windows, ipa] : kFamilies)
    QFont::insertSubstitution(QString::fromUtf16(windows), QString::fromUtf16(ipa));
}

QFont MakeFont(const app::FontSpec& given) {
  // A control's font names its IPA family itself: a name the font database
  // does not hold costs a search of every font for fallbacks, and the
  // substitute is found only after it.
  QString family = ToQString(given.face);
  for (const auto& [windows, ipa] : kFamilies)
    if (family == QStringView(windows)) family = QString::fromUtf16(ipa);
  QFont font(family);
  font.setPointSizeF(given.points);
  return font;
}

}  // namespace quillmar::gui
