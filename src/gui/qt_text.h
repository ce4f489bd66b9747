#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "platform/utf8.h"

namespace quillmar::gui {

inline QString ToQString(const std::u32string& text) {
  // Most texts are in the BMP without surrogates: copy them straight across,
  // which is several times quicker than the general conversion and counts
  // when a drop fills the list with a whole collection.
  QString s(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(s.data());
  for (char32_t c : text) {
    if (c >= 0xD800 && (c < 0xE000 || c > 0xFFFF)) return QString::fromStdU32String(text);
    *out++ = static_cast<char16_t>(c);
  }
  return s;
}
inline std::u32string FromQString(const QString& text) { return text.toStdU32String(); }

/// A local path as the core holds it: its bytes on disk, decoded as UTF-8 with
/// stray bytes kept.
inline std::u32string FromLocalPath(const QByteArray& bytes) {
  return platform::FromUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace quillmar::gui
