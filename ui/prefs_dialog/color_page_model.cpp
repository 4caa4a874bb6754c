/*
 * Holds the state behind one colour page and writes each choice directly into the preferences it
 * was given. The page kind selects the preset number, the custom set and the shown set, and the
 * other methods work through these. FItem points into the shown set, so whatever changes that set
 * must also renew the pointer. Each setter first checks CanEdit, then calls SwitchToCustom, and
 * only then writes through FItem.
 */
#include "ui/prefs_dialog/color_page_model.h"

#include "editor_controls/syntax/syntax_colors.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

TColorPageModel::TColorPageModel(TScandroftPrefs& prefs, TColorPageKind kind)
    : FPrefs(prefs), FKind(kind) {}

// One more than the presets the preferences getters accept: regex presets 0 to 2 plus custom at 3.
// The two must be changed together, or custom would name a preset.
int TColorPageModel::PresetCount() const {
  switch (FKind) {
    case cpRegex: return 4;
    case cpResults: return 3;
    case cpSyntax: return 7;
  }
  return 1;
}

// Returns a reference into the preferences, so assigning to the result changes the stored preset
// at once.
int& TColorPageModel::Preset() const {
  switch (FKind) {
    case cpRegex: return FPrefs.RegexColorsPreset;
    case cpResults: return FPrefs.ResultsColorsPreset;
    case cpSyntax: break;
  }
  return FPrefs.SyntaxColorsPreset;
}

TSyntaxColors& TColorPageModel::CustomSet() const {
  switch (FKind) {
    case cpRegex: return FPrefs.RegexColors();
    case cpResults: return FPrefs.ResultsColors();
    case cpSyntax: break;
  }
  return FPrefs.SyntaxColors();
}

TSyntaxColors& TColorPageModel::DisplaySet() const {
  switch (FKind) {
    case cpRegex: return FPrefs.GetRegexColors();
    case cpResults: return FPrefs.GetResultsColors();
    case cpSyntax: break;
  }
  return FPrefs.GetSyntaxColors();
}

std::vector<std::string> TColorPageModel::ItemNames() const {
  std::vector<std::string> names;
  CustomSet().GetColorNames(names);
  // The names of editor entries follow a fixed order that may list more
  // than the set holds; the list offers only entries that exist.
  if (static_cast<int>(names.size()) > CustomSet().Count()) names.resize(CustomSet().Count());
  return names;
}

void TColorPageModel::Load() {
  const int stored = Preset();
  // For results, where custom is 2, a stored 9 becomes 2 and a stored -5 becomes -1. ClickPreset
  // then writes the corrected number back.
  FPresetItem = stored > CustomPreset() ? CustomPreset() : stored < 0 ? -1 : stored;
  // Must be cleared before ClickPreset, which would otherwise return without doing anything.
  Updating = false;
  FItemIndex = ItemNames().empty() ? -1 : 0;
  ClickPreset(FPresetItem);
}

void TColorPageModel::ClickPreset(int item) {
  if (Updating) return;
  FPresetItem = item;
  Preset() = item;
  // The new preset shows another set, so the same index has to be looked up again; the old FItem
  // would still point into the former set.
  SelectItem(FItemIndex);
}

void TColorPageModel::SelectItem(int index) {
  FItemIndex = index;
  FItem = index >= 0 && index < DisplaySet().Count() ? &DisplaySet().GetColors(index) : nullptr;
}

void TColorPageModel::SwitchToCustom() {
  if (FPresetItem >= CustomPreset()) return;
  TSyntaxColors& shown = DisplaySet();
  // With no preset checked (-1) the shown set already is the custom set, so there is nothing to
  // copy.
  if (&shown != &CustomSet()) CustomSet().Assign(shown);
  FPresetItem = CustomPreset();
  Preset() = FPresetItem;
  // Until now FItem may point into a shared preset set. Moving it to the custom set keeps the edit
  // that follows from changing that preset for everyone. The callers' CanEdit check ensures that
  // an item is selected.
  FItem = &CustomSet().GetColors(FItemIndex);
}

void TColorPageModel::SetBGColor(TColor color) {
  if (!CanEdit()) return;
  SwitchToCustom();
  FItem->BGColor = color;
}

void TColorPageModel::SetFGColor(TColor color) {
  if (!CanEdit()) return;
  SwitchToCustom();
  FItem->FGColor = color;
}

void TColorPageModel::SetStyle(TFontStyles style, bool on) {
  if (!CanEdit()) return;
  SwitchToCustom();
  // Sets or clears only the given style bits, so the item's other styles stay as they were.
  FItem->Style = on ? (FItem->Style | style) : (FItem->Style & ~style);
}

}  // namespace scandroft
