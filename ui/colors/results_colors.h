// The colour sets of the results view: the default set and the white-on-
// black set, which the preferences offer as presets and which the custom
// results set copies its class from. The results view, the match editor's
// highlights and the undo view take their colours from the set in force.
//
// A set holds 11 own entries; the preferences append the editor entries
// (active line, matching brackets, margin, folding icons, then paragraph
// and whitespace marks), 17 in all (see AddResultsEditorColors).
#pragma once

#include "editor_controls/syntax/syntax_colors.h"

namespace scandroft {

class TSyntaxColorsScandroft : public TSyntaxColors {
 public:
  // Entry indexes of the own entries.
  enum : int {
    kPlainText = 0,
    kSelectedText,
    kMatchedText,
    kReplacedText,
    kCollectedText,
    kFileName,
    kSectionNumber,
    kMatchCount,
    kStepHeader,
    kErrorMessage,
    kWarningMessage,
    kOwnCount
  };

 protected:
  friend class TSyntaxColors;
  TSyntaxColorsScandroft() = default;
  void CreateColors() override;
  void SetDefaults() override;
  void AddColorNames(std::vector<std::string>& strings) const override;
};

// White text on black; of the editor entries only the active line and the
// matching brackets differ from the base defaults.
class TSyntaxColorsScandroftWOB : public TSyntaxColorsScandroft {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsScandroftWOB() = default;
  void SetDefaults() override;
  void SetDefaultEditorColors() override;
  void SetDefaultBracketColors() override;
};

// The editor entries every results set of the preferences carries.
void AddResultsEditorColors(TSyntaxColors& colors);

}  // namespace scandroft
