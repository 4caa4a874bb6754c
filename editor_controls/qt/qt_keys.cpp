/*
 * Translates Qt's key codes, modifiers and mouse buttons into the views' numbers by plain lookup,
 * keeping no state.
 */
#include "editor_controls/qt/qt_keys.h"

namespace scandroft {

TKey KeyOfQt(int qtKey) {
  // Letters, digits and function keys are consecutive in Qt, so an offset is enough: Qt::Key_C is
  // 2 past Key_A and gives 'C', whether or not Shift is down.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<TKey>('A' + qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<TKey>('0' + qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<TKey>(vkF1 + qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; both give vkTab, and the Shift state comes from ShiftOfQt.
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Return:
    // Key_Enter is the one on the keypad.
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    case Qt::Key_Menu: return vkApps;
    case Qt::Key_Pause: return vkPause;
    case Qt::Key_ScrollLock: return vkScroll;
    default: return vkNone;
  }
}

// Keys and buttons share one set of bits; modifiers not tested here, such as Meta, are dropped.
TShift ShiftOfQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShift shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
}

// These are a keyboard's dedicated editing keys; Ctrl+C arrives as Key_C and gives 0.
int AppCommandOfQt(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Undo: return 34;
    case Qt::Key_Redo: return 35;
    case Qt::Key_Copy: return 36;
    case Qt::Key_Cut: return 37;
    case Qt::Key_Paste: return 38;
    default: return 0;
  }
}

}  // namespace scandroft
