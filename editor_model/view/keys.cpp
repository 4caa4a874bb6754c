/*
 * Packs keys and modifiers into 16-bit shortcuts and converts these to and from text. One name
 * table serves both directions, so a named key reads back as the code it was written from.
 */
#include "editor_model/view/keys.h"

#include <array>
#include <utility>

namespace scandroft {

namespace {

constexpr std::array<std::pair<TKey, std::string_view>, 17> kKeyNames{{
    {vkBack, "Backspace"}, {vkTab, "Tab"},   {vkReturn, "Enter"}, {vkEscape, "Esc"},
    {vkSpace, "Space"},    {vkPrior, "PgUp"}, {vkNext, "PgDown"}, {vkEnd, "End"},
    {vkHome, "Home"},      {vkLeft, "Left"}, {vkUp, "Up"},        {vkRight, "Right"},
    {vkDown, "Down"},      {vkInsert, "Ins"}, {vkDelete, "Del"},  {vkApps, "Menu"},
    {vkScroll, "ScrollLock"},
}};

// Changes ASCII letters only, so the result does not depend on the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Single letters and digits come first, so "F" is the letter and only longer names can be function
// keys. "f12" gives n = 12 and the code 0x70 + 11 = 0x7B; "F0" and "F25" give vkNone.
TKey KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = Upper(name[0]);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<TKey>(c);
  }
  for (const auto& [key, text] : kKeyNames)
    if (SameText(name, text)) return key;
  if (name.size() >= 2 && Upper(name[0]) == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return vkNone;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 24) return static_cast<TKey>(vkF1 + n - 1);
  }
  return vkNone;
}

}  // namespace

TShortCut ShortCut(TKey key, TShift shift) {
  // The modifier bits sit above the low byte: Z (0x5A) with Ctrl and Shift becomes 0x605A.
  TShortCut result = key & 0x00FF;
  if (shift & ssShift) result |= scShift;
  if (shift & ssCtrl) result |= scCtrl;
  if (shift & ssAlt) result |= scAlt;
  return result;
}

TKey KeyOf(TShortCut shortCut) { return shortCut & 0x00FF; }

TShift ShiftOf(TShortCut shortCut) {
  TShift shift = 0;
  if (shortCut & scShift) shift |= ssShift;
  if (shortCut & scCtrl) shift |= ssCtrl;
  if (shortCut & scAlt) shift |= ssAlt;
  return shift;
}

std::string ShortCutToText(TShortCut shortCut) {
  std::string text;
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scAlt) text += "Alt+";
  const TKey key = KeyOf(shortCut);
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    return text + static_cast<char>(key);
  if (key >= vkF1 && key < vkF1 + 24) return text + "F" + std::to_string(key - vkF1 + 1);
  for (const auto& [k, name] : kKeyNames)
    if (k == key) return text + std::string(name);
  // A key without a name shows its decimal code, as "#19" for vkPause; TextToShortCut does not
  // read this form.
  return text + "#" + std::to_string(key);
}

TShortCut TextToShortCut(std::string_view text) {
  TShortCut modifiers = 0;
  // Each round strips one modifier: "Ctrl+Shift+Z" leaves "Shift+Z", then "Z", which is looked up
  // as the key. An unknown modifier rejects the whole text.
  for (;;) {
    std::size_t plus = text.find('+', 1);  // "+" alone would be a key name
    if (plus == std::string_view::npos) break;
    std::string_view part = text.substr(0, plus);
    if (SameText(part, "Ctrl"))
      modifiers |= scCtrl;
    else if (SameText(part, "Shift"))
      modifiers |= scShift;
    else if (SameText(part, "Alt"))
      modifiers |= scAlt;
    else
      return scNone;
    text.remove_prefix(plus + 1);
  }
  TKey key = KeyFromName(text);
  // Modifiers without a known key count for nothing, so "Ctrl+" gives scNone.
  return key == vkNone ? scNone : static_cast<TShortCut>(key | modifiers);
}

}  // namespace scandroft
