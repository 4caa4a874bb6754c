#include "model/types/results_options.h"

#include "platform/settings.h"

namespace scandroft {

namespace {

template <typename T>
void LoadOption(const TCustomIniFile& Settings, const std::string& Section, const char* Key,
                T (*Read)(AnsiStringView), T& Field) {
  const std::string text = Settings.ReadString(Section, Key, "");
  if (!text.empty()) Field = Read(text);
}

}  // namespace

void LoadResultsOptions(const TCustomIniFile& Settings, const std::string& Section,
                        TResultsOptions& Options) {
  LoadOption(Settings, Section, "Display", StrToResultsDisplayOption, Options.Display);
  LoadOption(Settings, Section, "Group", StrToResultsGroupOption, Options.Group);
  LoadOption(Settings, Section, "Totals", StrToResultsTotalsOption, Options.Totals);
  LoadOption(Settings, Section, "SortFiles", StrToResultsSortFilesOption, Options.SortFiles);
  LoadOption(Settings, Section, "SortMatches", StrToResultsSortMatchesOption, Options.SortMatches);
  LoadOption(Settings, Section, "Replace", StrToResultsReplaceOption, Options.Replace);
}

void SaveResultsOptions(TCustomIniFile& Settings, const std::string& Section,
                        const TResultsOptions& Options) {
  Settings.WriteString(Section, "Display", std::string(StoredName(Options.Display)));
  Settings.WriteString(Section, "Group", std::string(StoredName(Options.Group)));
  Settings.WriteString(Section, "Totals", std::string(StoredName(Options.Totals)));
  Settings.WriteString(Section, "SortFiles", std::string(StoredName(Options.SortFiles)));
  Settings.WriteString(Section, "SortMatches", std::string(StoredName(Options.SortMatches)));
  Settings.WriteString(Section, "Replace", std::string(StoredName(Options.Replace)));
}

}  // namespace scandroft
