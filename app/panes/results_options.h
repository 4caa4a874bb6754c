// The results pane's rules for its six option boxes, without a window:
// what a new choice does to the other options, and what the assistant
// says when the stored results cannot serve it.
#pragma once

#include <string>
#include <vector>

#include "model/types/enums.h"
#include "model/types/results_options.h"

namespace scandroft {

class TScandroftAction;
class TScandroftResults;

// The boxes, in the order of the pane's two rows.
enum TResultsOptionBox : int {
  robDisplay = 0,
  robGroup = 1,
  robTotals = 2,
  robSortFiles = 3,
  robSortMatches = 4,
  robReplace = 5,
};

// What the shown results can serve: the action that produced them and the
// run's mode.
struct TResultsFacts {
  TActionType ActionType = atSearch;
  bool Quick = false;        // the results' mode is "quick"
  bool Grouped = false;      // the action's groupmatches flag
  bool GroupFiles = false;   // the action's groupfiles flag
  TResultsSortMatchesOption CollectSort = rsmAlphaInc;
  bool ResultsShown = false;

  // Grouped identical matches replace the individual ones in the stored
  // results (TScandroftAction::UsesGroupMatches).
  bool UsesGroupMatches() const;
  static TResultsFacts Of(const TScandroftAction& action, const TScandroftResults* results);
};

// What a change does to the assistant pane.
enum TOptionHint { ohKeep, ohReset, ohError };

struct TOptionChange {
  TResultsOptions Options;
  TOptionHint Hint = ohKeep;
  std::string Title;    // with ohError
  std::string Message;  // HTML, with ohError
};

// The box's new item index (the enumeration's value) stored into options,
// with the adjustments that follow it and the assistant's word. Without
// results shown only the unconditional adjustments apply and the hint is
// kept. The caller then rebuilds or marks the view stale.
TOptionChange ApplyOptionChange(const TResultsOptions& options, TResultsOptionBox box, int value,
                                const TResultsFacts& facts);

// Stored results of a collect action that grouped identical matches fix
// the grouping and the match order.
TResultsOptions AdjustOptions(const TResultsOptions& options, const TResultsFacts& facts);

// The coercions of a full rebuild: grouped matches have no context and no
// original order.
TResultsOptions RebuildOptions(const TResultsOptions& options, const TResultsFacts& facts);

// Appending what a run added keeps the text right only with these options.
bool CanAppendResults(const TResultsOptions& options);

// The item captions of each box, in the order of the enumeration values.
const std::vector<std::string>& ResultsOptionItems(TResultsOptionBox box);

}  // namespace scandroft
