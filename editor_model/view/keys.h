// Key codes and shortcuts of the editor views, independent of any toolkit.
// Codes follow the common virtual-key numbering (letters and digits are
// their ASCII capitals); the Qt layer maps its keys into them. A shortcut
// is a key code plus the Shift, Ctrl and Alt bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor_model/input.h"

namespace scandroft {

using TKey = std::uint16_t;
constexpr TKey vkNone = 0;
constexpr TKey vkBack = 0x08;
constexpr TKey vkTab = 0x09;
constexpr TKey vkReturn = 0x0D;
constexpr TKey vkShift = 0x10;
constexpr TKey vkControl = 0x11;
constexpr TKey vkMenu = 0x12;  // Alt
constexpr TKey vkPause = 0x13;
constexpr TKey vkCapital = 0x14;
constexpr TKey vkEscape = 0x1B;
constexpr TKey vkSpace = 0x20;
constexpr TKey vkPrior = 0x21;  // Page Up
constexpr TKey vkNext = 0x22;   // Page Down
constexpr TKey vkEnd = 0x23;
constexpr TKey vkHome = 0x24;
constexpr TKey vkLeft = 0x25;
constexpr TKey vkUp = 0x26;
constexpr TKey vkRight = 0x27;
constexpr TKey vkDown = 0x28;
constexpr TKey vkInsert = 0x2D;
constexpr TKey vkDelete = 0x2E;
// '0'..'9' are 0x30..0x39, 'A'..'Z' 0x41..0x5A.
constexpr TKey vkApps = 0x5D;  // the context-menu key
constexpr TKey vkF1 = 0x70;    // F1..F24 are vkF1 + 0..23
constexpr TKey vkScroll = 0x91;

constexpr TKey KeyOfLetter(char letter) { return static_cast<TKey>(letter); }

// Key plus modifier bits.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// The modifiers of shift (ssShift, ssCtrl, ssAlt; buttons and the double
// click are ignored) joined to key.
TShortCut ShortCut(TKey key, TShift shift);
TKey KeyOf(TShortCut shortCut);
TShift ShiftOf(TShortCut shortCut);

// "Ctrl+Shift+Z", "Alt+Left", "Shift+F5", "Ctrl+Enter". Names: the letters
// and digits, F1..F24, Backspace, Tab, Enter, Esc, Space, PgUp, PgDown,
// End, Home, Left, Up, Right, Down, Ins, Del, Menu; modifiers in the order
// Ctrl, Shift, Alt.
std::string ShortCutToText(TShortCut shortCut);
// The reverse, modifiers in any order and case; scNone for text it does not
// know.
TShortCut TextToShortCut(std::string_view text);

}  // namespace scandroft
