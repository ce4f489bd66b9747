#pragma once

#include <QFont>

#include "app/controls.h"

namespace quillmar::gui {

/// Maps the Windows Japanese font names, in both spellings, to the
/// metric-compatible IPA fonts. Call once after the application exists.
void RegisterFontSubstitutions();

/// The font of a control: its family keeps the name it was given.
QFont MakeFont(const app::FontSpec& given);

}  // namespace quillmar::gui
