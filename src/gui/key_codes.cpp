/*
 * Turns Qt's keys and modifiers into the plain numbers that FormView hands to its keyDown handler;
 * a key with code 0 never gets that far.
 */
#include "gui/key_codes.h"

namespace quillmar::gui {

int KeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    const int digit = qtKey - Qt::Key_0;
    // Qt gives keypad and main-row digits the same key value, so the modifier decides: 5 is 101 on
    // the keypad and 53 on the main row.
    return modifiers.testFlag(Qt::KeypadModifier) ? 96 + digit : 48 + digit;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    // Qt reports Shift+Tab as Backtab; Shift itself still shows in ShiftBits.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

int ShiftBits(Qt::KeyboardModifiers modifiers) {
  int bits = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) bits |= 1;
  // Bits combine, so Ctrl+Shift gives 3 and does not match a comparison with 2.
  if (modifiers.testFlag(Qt::ControlModifier)) bits |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) bits |= 4;
  return bits;
}

}  // namespace quillmar::gui
