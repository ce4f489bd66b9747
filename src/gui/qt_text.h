#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "platform/utf8.h"

namespace quillmar::gui {

inline QString ToQString(const std::u32string& text) { return QString::fromStdU32String(text); }
inline std::u32string FromQString(const QString& text) { return text.toStdU32String(); }

/// A local path as the core holds it: its bytes on disk, decoded as UTF-8 with
/// stray bytes kept.
inline std::u32string FromLocalPath(const QByteArray& bytes) {
  return platform::FromUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace quillmar::gui
