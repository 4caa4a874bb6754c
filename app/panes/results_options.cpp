#include "app/panes/results_options.h"

#include "model/action/action.h"
#include "model/results/results.h"

namespace scandroft {

namespace {

const char kM1[] =
    "Because you set the <a href=\"Action.ComboActionType\">action type</a> to \"find files\", "
    "Scandroft did not store information about individual matches.  Change the action type to "
    "\"display search matches\" and execute it again to see individual matches on the Results "
    "pane.";
const char kM2[] =
    "Because you used the Quick Execute item in the Action menu to run the action, Scandroft did "
    "not store information about individual matches.  Use the Preview or Execute items to see "
    "individual matches on the Results pane.";
const char kM3[] =
    "Because you chose to <a href=\"Action.CheckGroupSameMatches\">group identical matches</a> "
    "on the Action pane, Scandroft did not store any context information for individual "
    "matches.";
const char kM4[] =
    "Because you chose to <a href=\"Action.CheckGroupSameMatches\">group identical matches</a> "
    "on the Action pane, Scandroft did not store any information about individual matches, and "
    "thus can only display match groups in the results.";
const char kM5[] =
    "Only <a href=\"Action.ComboActionType\">collect data</a> and <a "
    "href=\"Action.ComboActionType\">search-and-replace</a> actions use replacements.";
// Grouping identical matches leaves no single place for each of them, so
// the grouped list has no original order to keep.
const char kOriginalOrder[] =
    "When identical matches are grouped per file, each group stands for matches at many places, "
    "so the groups have no original order.  Scandroft sorts them alphabetically instead; choose "
    "a grouping without identical matches to see the matches in the order of the file.";

TOptionChange Error(TOptionChange change, const char* title, const char* message) {
  change.Hint = ohError;
  change.Title = title;
  change.Message = message;
  return change;
}

TOptionChange Reset(TOptionChange change) {
  change.Hint = ohReset;
  return change;
}

bool GroupsIdentical(TResultsGroupOption group) {
  return group == rgoFileMatch || group == rgoFileMatchVoid;
}

// Context needs individual matches: grouping by identical text goes.
void UngroupForContext(TResultsOptions& options) {
  switch (options.Group) {
    case rgoMatch: options.Group = rgoNone; break;
    case rgoFileMatch: options.Group = rgoFile; break;
    case rgoFileMatchVoid: options.Group = rgoFileVoid; break;
    default: break;
  }
}

TOptionChange DisplayChange(TOptionChange change, const TResultsFacts& facts) {
  const TResultsDisplayOption value = change.Options.Display;
  if (value == rdoNone || value == rdoFile) return Reset(change);
  if (facts.ActionType == atFind) return Error(change, "Cannot display matches", kM1);
  if (facts.Quick) return Error(change, "Cannot display matches", kM2);
  if (value == rdoMatch) return Reset(change);
  UngroupForContext(change.Options);
  if (facts.Grouped) return Error(change, "Cannot display match context", kM3);
  return Reset(change);
}

TOptionChange GroupChange(TOptionChange change, const TResultsFacts& facts) {
  const TResultsGroupOption value = change.Options.Group;
  if (facts.ActionType == atCollect && facts.Grouped) {
    const bool fits = facts.GroupFiles ? value == rgoMatch : value >= rgoFileMatch;
    if (!fits) {
      change.Options = AdjustOptions(change.Options, facts);
      return Error(change, "Must group identical matches", kM4);
    }
    return Reset(change);
  }
  if (value < rgoFileMatch) return Reset(change);
  if (facts.ActionType == atFind) return Error(change, "Cannot group identical matches", kM1);
  if (facts.Quick) return Error(change, "Cannot group identical matches", kM2);
  if (change.Options.SortMatches == rsmNone) change.Options.SortMatches = rsmAlphaInc;
  return Reset(change);
}

TOptionChange SortMatchesChange(TOptionChange change, const TResultsFacts& facts) {
  if (facts.ActionType == atFind) return Error(change, "Cannot sort matches", kM1);
  if (facts.Quick) return Error(change, "Cannot sort matches", kM2);
  if (GroupsIdentical(change.Options.Group) && change.Options.SortMatches == rsmNone)
    return Error(change, "Cannot sort matches in original order", kOriginalOrder);
  return Reset(change);
}

TOptionChange ReplaceChange(TOptionChange change, const TResultsFacts& facts) {
  if (facts.Quick) return Error(change, "Cannot display matches", kM2);
  if (change.Options.Replace != rroMatch && facts.ActionType != atReplace &&
      facts.ActionType != atCollect)
    return Error(change, "Cannot display replacements", kM5);
  return Reset(change);
}

template <typename E>
E Clamp(int value, E last) {
  if (value < 0) return static_cast<E>(0);
  if (value > static_cast<int>(last)) return last;
  return static_cast<E>(value);
}

}  // namespace

bool TResultsFacts::UsesGroupMatches() const {
  return Grouped && (ActionType == atSearch || ActionType == atCollect || ActionType == atStats);
}

TResultsFacts TResultsFacts::Of(const TScandroftAction& action, const TScandroftResults* results) {
  TResultsFacts facts;
  facts.ActionType = action.ActionType;
  facts.Grouped = action.GroupMatches;
  facts.GroupFiles = action.GroupFiles;
  facts.CollectSort = action.CollectSort;
  facts.ResultsShown = results != nullptr;
  facts.Quick = results && results->Mode() == emQuick;
  return facts;
}

TOptionChange ApplyOptionChange(const TResultsOptions& options, TResultsOptionBox box, int value,
                                const TResultsFacts& facts) {
  TOptionChange change;
  TResultsOptions& o = change.Options;
  o = options;
  // What holds with or without results.
  switch (box) {
    case robDisplay: o.Display = Clamp(value, rdoMatchContextNumber); break;
    case robGroup:
      o.Group = Clamp(value, rgoMatch);
      if (o.Group == rgoMatch && o.SortMatches == rsmNone) o.SortMatches = rsmAlphaInc;
      break;
    case robTotals: o.Totals = Clamp(value, rtoAfterGroup); break;
    case robSortFiles:
      o.SortFiles = Clamp(value, rsfOldNew);
      if (o.Display == rdoNone) o.Display = rdoFile;
      if (o.Group == rgoMatch) o.Group = rgoFileMatch;
      break;
    case robSortMatches:
      o.SortMatches = Clamp(value, rsmTotalDec);
      if (o.Group == rgoMatch && o.SortMatches == rsmNone) o.Group = rgoFile;
      break;
    case robReplace: o.Replace = Clamp(value, rroSeparate); break;
  }
  if (!facts.ResultsShown) return change;
  switch (box) {
    case robDisplay: return DisplayChange(change, facts);
    case robGroup: return GroupChange(change, facts);
    case robTotals:
    case robSortFiles: return change;
    case robSortMatches: return SortMatchesChange(change, facts);
    case robReplace: return ReplaceChange(change, facts);
  }
  return change;
}

TResultsOptions AdjustOptions(const TResultsOptions& options, const TResultsFacts& facts) {
  TResultsOptions o = options;
  if (facts.ActionType != atCollect || !facts.Grouped) return o;
  if (facts.GroupFiles)
    o.Group = rgoMatch;
  else if (o.Group == rgoFileVoid || o.Group == rgoFileMatchVoid)
    o.Group = rgoFileMatchVoid;
  else
    o.Group = rgoFileMatch;
  o.SortMatches = facts.CollectSort;
  return o;
}

TResultsOptions RebuildOptions(const TResultsOptions& options, const TResultsFacts& facts) {
  TResultsOptions o = options;
  if (facts.UsesGroupMatches()) {
    if (o.Display >= rdoMatchNumber) o.Display = rdoMatch;
    if (facts.GroupFiles) {
      o.Group = rgoMatch;
    } else {
      switch (o.Group) {
        case rgoNone: o.Group = rgoMatch; break;
        case rgoFile: o.Group = rgoFileMatch; break;
        case rgoFileVoid: o.Group = rgoFileMatchVoid; break;
        default: break;
      }
    }
    if (o.SortMatches == rsmNone) o.SortMatches = rsmAlphaInc;
  } else if (o.SortMatches == rsmNone && GroupsIdentical(o.Group)) {
    o.SortMatches = rsmAlphaInc;
  }
  return o;
}

bool CanAppendResults(const TResultsOptions& options) {
  return options.Group != rgoMatch && options.Display != rdoNone &&
         options.SortFiles == rsfAlphaInc;
}

const std::vector<std::string>& ResultsOptionItems(TResultsOptionBox box) {
  static const std::vector<std::string> items[6] = {
      {"Totals only", "File names", "Matches", "Matches with line numbers", "Matches in context",
       "Matches in context with line numbers"},
      {"No grouping", "By file", "By file, with files without matches",
       "By file and identical matches", "By file and identical matches, with files without matches",
       "By identical matches"},
      {"No totals", "Totals before", "Totals after", "Totals per group",
       "Before and per group", "After and per group"},
      {"Names A to Z", "Names Z to A", "Fewest matches first", "Most matches first",
       "Newest first", "Oldest first"},
      {"Original order", "Text A to Z", "Text Z to A", "Least frequent first",
       "Most frequent first"},
      {"Matches only", "Replacements only", "Match and replacement inline",
       "Match and replacement separately"},
  };
  return items[box];
}

}  // namespace scandroft
