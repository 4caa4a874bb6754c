// The six results-display options and their keys in the settings store.
#pragma once

#include <string>

#include "model/types/enums.h"

namespace scandroft {

class TCustomIniFile;

struct TResultsOptions {
  TResultsDisplayOption Display = rdoNone;
  TResultsGroupOption Group = rgoNone;
  TResultsTotalsOption Totals = rtoNone;
  TResultsSortFilesOption SortFiles = rsfAlphaInc;
  TResultsSortMatchesOption SortMatches = rsmNone;
  TResultsReplaceOption Replace = rroMatch;

  bool operator==(const TResultsOptions&) const = default;
};

// Reads the keys "Display", "Group", "Totals", "SortFiles", "SortMatches"
// and "Replace" of Section as stored names; a missing or empty key leaves
// its field as it was. A name that is not one raises EVXXMLReader.
void LoadResultsOptions(const TCustomIniFile& settings, const std::string& section,
                        TResultsOptions& options);
// Writes the same keys, in that order.
void SaveResultsOptions(TCustomIniFile& settings, const std::string& section,
                        const TResultsOptions& options);

}  // namespace scandroft
