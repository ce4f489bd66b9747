#pragma once

#include <Qt>

namespace quillmar::gui {

/// The key code of the key tables for a Qt key (Enter 13 for both Enter keys,
/// letters by key, main-row digits 48..57, keypad digits 96..105), or 0 for a
/// key without one.
int KeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

/// Shift 1, Ctrl 2, Alt 4.
int ShiftBits(Qt::KeyboardModifiers modifiers);

}  // namespace quillmar::gui
