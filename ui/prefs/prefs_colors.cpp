// The colour sets of the preferences: the custom sets with their print
// copies, and the preset sets every preferences object shares.
#include <memory>

#include "editor_controls/syntax/color_presets.h"
#include "editor_controls/print/paper_colors.h"
#include "platform/settings.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

namespace {

// Syntax sets carry the editor entries in the order their names list them:
// paragraph and whitespace marks last.
void AddSyntaxEditorColors(TSyntaxColors& colors) {
  colors.AddEditorColors({.PageBreak = true, .ColumnLeader = true, .Folding = true});
  colors.AddBasicEditorColors({.ParagraphsAndWhitespace = true});
}

// Keeps the concrete type T, since the results getters return TSyntaxColorsScandroft and not the
// base class.
template <class T>
std::unique_ptr<T> NewResultsSet() {
  std::unique_ptr<T> set = TSyntaxColors::Create<T>();
  AddResultsEditorColors(*set);
  return set;
}

// Returns the base type, so that sets made from different classes fit in the one Syntax array.
template <class T>
std::unique_ptr<TSyntaxColors> NewSyntaxSet() {
  std::unique_ptr<TSyntaxColors> set = TSyntaxColors::Create<T>();
  AddSyntaxEditorColors(*set);
  return set;
}

// One set per preset, made on first request and kept for the program's
// life; screen and print getters naming a preset share its set.
struct TPresetSets {
  // The array sizes belong with the limits in the getters below: 3 slots go with Within(…, 2), 2
  // with Within(…, 1) and 6 with Within(…, 5). A new preset needs both changed, and its case in
  // the function that makes the set.
  std::unique_ptr<TSyntaxColorsRegexList> Regex[3];
  std::unique_ptr<TSyntaxColorsScandroft> Results[2];
  std::unique_ptr<TSyntaxColors> Syntax[6];
};

TPresetSets& Presets() {
  static TPresetSets sets;
  return sets;
}

// The preset must be 0 to 2, as the index is not checked here; GetRegexColors tests it first. The
// local set is a reference to the array slot, so assigning to it is what keeps the new set for
// later calls.
TSyntaxColorsRegexList& RegexPreset(int preset) {
  std::unique_ptr<TSyntaxColorsRegexList>& set = Presets().Regex[preset];
  if (!set) {
    if (preset == 0)
      set = TSyntaxColors::Create<TSyntaxColorsRegexList>();
    else if (preset == 1)
      set = TSyntaxColors::Create<TSyntaxColorsRegexListWOB>();
    else
      set = TSyntaxColors::Create<TSyntaxColorsRegexListNone>();
  }
  return *set;
}

// Takes 0 or 1 only, tested by the callers. Preset 0 also serves printing, so it may be made even
// if the screen has never shown it.
TSyntaxColorsScandroft& ResultsPreset(int preset) {
  std::unique_ptr<TSyntaxColorsScandroft>& set = Presets().Results[preset];
  if (!set) {
    if (preset == 0)
      set = NewResultsSet<TSyntaxColorsScandroft>();
    else
      set = NewResultsSet<TSyntaxColorsScandroftWOB>();
  }
  return *set;
}

TSyntaxColors& SyntaxPreset(int preset) {
  std::unique_ptr<TSyntaxColors>& set = Presets().Syntax[preset];
  if (!set) {
    switch (preset) {
      case 0: set = NewSyntaxSet<TSyntaxColors>(); break;
      case 1: set = NewSyntaxSet<TSyntaxColorsWOB>(); break;
      case 2: set = NewSyntaxSet<TSyntaxColorsClassic>(); break;
      case 3: set = NewSyntaxSet<TSyntaxColorsNavyKeywords>(); break;
      case 4: set = NewSyntaxSet<TSyntaxColorsYellowOnNavy>(); break;
      // Reached for preset 5, as the callers let only 0 to 5 through.
      default: set = NewSyntaxSet<TSyntaxColorsBlueKeywords>(); break;
    }
  }
  return *set;
}

// The last value is included. For the regex sets, Within(2, 2) holds and picks a preset, while 3
// or -1 fails and leads to the custom set.
bool Within(std::int32_t value, std::int32_t last) { return value >= 0 && value <= last; }

}  // namespace

// Must run before any other method here that touches the custom or print sets, because they
// dereference these pointers without a test.
void TScandroftPrefs::CreateColorSets() {
  FRegexColors = TSyntaxColors::Create<TSyntaxColorsRegexList>();
  FResultsColors = NewResultsSet<TSyntaxColorsScandroft>();
  FPrintResultsColors = NewResultsSet<TSyntaxColorsScandroft>();
  FSyntaxColors = NewSyntaxSet<TSyntaxColors>();
  FPrintSyntaxColors = NewSyntaxSet<TSyntaxColors>();
}

// Going back to preset 0 changes what the getters return, but the custom sets are reset too, so
// that choosing custom later does not bring back old colours.
void TScandroftPrefs::ResetColorSets() {
  RegexColorsPreset = 0;
  ResultsColorsPreset = 0;
  SyntaxColorsPreset = 0;
  FRegexColors->ResetToDefaults();
  FResultsColors->ResetToDefaults();
  FSyntaxColors->ResetToDefaults();
  DerivePrintColors();
}

// Reads the custom colours only, not the preset numbers. The print sets have no section of their
// own and must be derived again after each load.
void TScandroftPrefs::LoadColorSets(const TCustomIniFile& settings) {
  FRegexColors->LoadFromIni(settings, "RegexColors");
  FResultsColors->LoadFromIni(settings, "ScandroftColors");
  FSyntaxColors->LoadFromIni(settings, "SyntaxColors");
  DerivePrintColors();
}

void TScandroftPrefs::SaveColorSets(TCustomIniFile& settings) const {
  FRegexColors->SaveToIni(settings, "RegexColors");
  FResultsColors->SaveToIni(settings, "ScandroftColors");
  FSyntaxColors->SaveToIni(settings, "SyntaxColors");
}

// Copies colours into this object's own sets rather than sharing them, so later edits to one
// preferences object do not show in the other. Preset numbers are not copied here.
void TScandroftPrefs::AssignColorSets(const TScandroftPrefs& source) {
  FRegexColors->Assign(*source.FRegexColors);
  FResultsColors->Assign(*source.FResultsColors);
  FSyntaxColors->Assign(*source.FSyntaxColors);
  DerivePrintColors();
}

// Call this after each change to the custom results or syntax colours, or printing goes on with
// the old ones. Each copy must come before its ForceLightBackground, as Assign would otherwise put
// the screen colours back. The screen sets stay unchanged.
void TScandroftPrefs::DerivePrintColors() {
  static const TPaperColors paper;
  FPrintResultsColors->Assign(*FResultsColors);
  FPrintResultsColors->ForceLightBackground(&paper);
  FPrintSyntaxColors->Assign(*FSyntaxColors);
  FPrintSyntaxColors->ForceLightBackground(&paper);
}

TSyntaxColorsRegexList& TScandroftPrefs::GetRegexColors() const {
  return Within(RegexColorsPreset, 2) ? RegexPreset(RegexColorsPreset) : *FRegexColors;
}

TSyntaxColorsScandroft& TScandroftPrefs::GetResultsColors() const {
  return Within(ResultsColorsPreset, 1) ? ResultsPreset(ResultsColorsPreset) : *FResultsColors;
}

// Paper shows the default results set for both presets.
TSyntaxColorsScandroft& TScandroftPrefs::GetPrintResultsColors() const {
  return Within(ResultsColorsPreset, 1) ? ResultsPreset(0) : *FPrintResultsColors;
}

TSyntaxColors& TScandroftPrefs::GetSyntaxColors() const {
  return Within(SyntaxColorsPreset, 5) ? SyntaxPreset(SyntaxColorsPreset) : *FSyntaxColors;
}

// The dark presets print as their light relatives.
TSyntaxColors& TScandroftPrefs::GetPrintSyntaxColors() const {
  // Indexed by the screen preset, and each value is again a preset number: 1 prints as 0 and 4 as
  // 3, while 0, 2, 3 and 5 print as themselves. The Within test must come before the lookup.
  static constexpr int kPrinted[] = {0, 0, 2, 3, 3, 5};
  return Within(SyntaxColorsPreset, 5) ? SyntaxPreset(kPrinted[SyntaxColorsPreset])
                                       : *FPrintSyntaxColors;
}

}  // namespace scandroft
