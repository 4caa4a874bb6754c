// The golden texts of the results text: one entry per option tuple, named
// "sample display group totals replace sortfiles sortmatches", in
// results_text_golden.txt. SCANDROFT_UPDATE_GOLDEN=1 rewrites the file.
#pragma once

#include <map>
#include <string>

#include "model/types/results_options.h"

namespace scandroft {

struct TGoldenRow {
  std::string Sample;  // "replace" or "collect"
  TResultsOptions Options;
};

std::string GoldenName(const TGoldenRow& row);
std::map<std::string, std::string> ReadGoldenTexts(const std::string& path);
void WriteGoldenTexts(const std::string& path, const std::map<std::string, std::string>& texts);

}  // namespace scandroft
