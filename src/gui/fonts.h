#pragma once

#include <QFont>

#include "app/controls.h"

namespace quillmar::gui {

/// Maps the Windows Japanese font names, in both spellings, to the
/// metric-compatible IPA fonts. Call once after the application exists.
void RegisterFontSubstitutions();

/// The font of a control: a Windows Japanese name is given as the IPA family
/// that stands for it, any other name as it is.
QFont MakeFont(const app::FontSpec& given);

}  // namespace quillmar::gui
