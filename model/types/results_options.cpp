/*
 * Moves the six results options between a settings section and TResultsOptions, with the stored
 * names of the enumerations as the values in the settings.
 */
#include "model/types/results_options.h"

#include "platform/settings.h"

namespace scandroft {

namespace {

// T is deduced from both the reader function and the field, so pairing a field with another
// enumeration's reader does not compile.
template <typename T>
void LoadOption(const TCustomIniFile& settings, const std::string& section, const char* key,
                T (*read)(AnsiStringView), T& field) {
  const std::string text = settings.ReadString(section, key, "");
  if (!text.empty()) field = read(text);
}

}  // namespace

// Fields are filled one by one, so when a bad name raises, the earlier ones already hold their new
// values.
void LoadResultsOptions(const TCustomIniFile& settings, const std::string& section,
                        TResultsOptions& options) {
  LoadOption(settings, section, "Display", StrToResultsDisplayOption, options.Display);
  LoadOption(settings, section, "Group", StrToResultsGroupOption, options.Group);
  LoadOption(settings, section, "Totals", StrToResultsTotalsOption, options.Totals);
  LoadOption(settings, section, "SortFiles", StrToResultsSortFilesOption, options.SortFiles);
  LoadOption(settings, section, "SortMatches", StrToResultsSortMatchesOption, options.SortMatches);
  LoadOption(settings, section, "Replace", StrToResultsReplaceOption, options.Replace);
}

// StoredName gives empty text for a value outside its range, and loading such a key later leaves
// the field as it was.
void SaveResultsOptions(TCustomIniFile& settings, const std::string& section,
                        const TResultsOptions& options) {
  settings.WriteString(section, "Display", std::string(StoredName(options.Display)));
  settings.WriteString(section, "Group", std::string(StoredName(options.Group)));
  settings.WriteString(section, "Totals", std::string(StoredName(options.Totals)));
  settings.WriteString(section, "SortFiles", std::string(StoredName(options.SortFiles)));
  settings.WriteString(section, "SortMatches", std::string(StoredName(options.SortMatches)));
  settings.WriteString(section, "Replace", std::string(StoredName(options.Replace)));
}

}  // namespace scandroft
