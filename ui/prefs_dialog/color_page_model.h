// One colour page of the preferences dialog (regular expressions, results
// or the editor's syntax colouring): the preset radio group, the list of
// colour items and the item's two colours and three style boxes. The pages
// share one rule: the first edit made under a preset starts a custom set
// from that preset's colours, so the user never edits a shared preset.
#pragma once

#include <string>
#include <vector>

#include "editor_model/canvas.h"
#include "editor_model/colors.h"

namespace scandroft {

class TScandroftPrefs;
class TSyntaxColor;
class TSyntaxColors;

enum TColorPageKind { cpRegex, cpResults, cpSyntax };

class TColorPageModel {
 public:
  TColorPageModel(TScandroftPrefs& prefs, TColorPageKind kind);

  TColorPageKind Kind() const { return FKind; }
  // Radio items: regex 4, results 3, syntax 7; the last is custom.
  int PresetCount() const;
  int CustomPreset() const { return PresetCount() - 1; }
  // The radio group's item; -1 when none is checked.
  int PresetItem() const { return FPresetItem; }
  // The list: the names of the custom set's items.
  std::vector<std::string> ItemNames() const;
  int ItemIndex() const { return FItemIndex; }
  // The selected item as the page shows it; null with no selection.
  const TSyntaxColor* Item() const { return FItem; }
  // The set the page shows and its sample is coloured with: the preset's or
  // the custom set.
  TSyntaxColors& DisplaySet() const;

  // The dialog is shown: the stored preset checks its item (beyond the
  // last: custom, stored so; negative: none, stored as -1), item 0 is
  // selected.
  void Load();
  // The user picks a preset (ignored while Updating).
  void ClickPreset(int item);
  // The user selects an item of the list (-1: none).
  void SelectItem(int index);
  // The user edits the selected item; each edit switches to custom first.
  // Nothing happens with no item selected or while Updating.
  void SetBGColor(TColor color);
  void SetFGColor(TColor color);
  void SetStyle(TFontStyles style, bool on);

  // Set while the widgets fill the page's controls, so that the change
  // signals this causes do not count as edits.
  bool Updating = false;

 private:
  int& Preset() const;
  TSyntaxColors& CustomSet() const;
  // Before an edit: the custom set := a copy of the set shown, the preset
  // := custom, the item := the same entry of the custom set.
  void SwitchToCustom();
  bool CanEdit() const { return !Updating && FItem != nullptr; }

  TScandroftPrefs& FPrefs;
  TColorPageKind FKind;
  int FPresetItem = -1;
  int FItemIndex = -1;
  TSyntaxColor* FItem = nullptr;
};

}  // namespace scandroft
