/*
 * Loads a saved results file through the model and flattens parts of it into strings that a test
 * can compare directly. Both public functions go through Load, which turns a thrown Exception into
 * a null pointer plus its message, so a file that fails to load shows up as text in the
 * comparison. Each call loads the file anew, and no state is kept between calls.
 */
#include "tests/engine/e2e/results_summary.h"

#include <memory>

#include "model/action/action.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/results/results_items.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"

namespace scandroft::e2e {

namespace {

// The results of the file; nullptr with the error in error.
std::unique_ptr<TScandroftResults> Load(const std::string& resultsFile, std::string& error) {
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  std::unique_ptr<TScandroftResults> results;
  TResultsOptions options;
  try {
    LoadResultsFile(resultsFile, selection, action, results, options);
  } catch (const Exception& e) {
    error = e.Message();
    return nullptr;
  }
  return results;
}

}  // namespace

std::vector<std::string> MatchedFiles(const std::string& resultsFile) {
  std::string error;
  const std::unique_ptr<TScandroftResults> results = Load(resultsFile, error);
  if (!results) return {error};
  std::vector<std::string> matched;
  for (int i = 0; i < results->FileCount(); ++i)
    if (results->Files(i)->Matched()) matched.push_back(results->Files(i)->FileName());
  return matched;
}

std::string SectionLines(const std::string& resultsFile, const std::string& path) {
  std::string error;
  const std::unique_ptr<TScandroftResults> results = Load(resultsFile, error);
  if (!results) return error;
  for (int i = 0; i < results->FileCount(); ++i) {
    const TResultsFile& file = *results->Files(i);
    // Paths are compared as exact strings and the first file that fits wins, so path must be
    // spelled as the results store it.
    if (file.FileName() != path) continue;
    std::string text;
    for (int s = 0; s < file.SectionCount(); ++s) {
      const TResultsSection& section = *file.Sections(s);
      // Separators go before every entry but the first: sections 0-10 with matches 2-4 and 6-8,
      // then 12-20 without matches, give "0-10:2-4,6-8|12-20:".
      if (s) text += '|';
      text += std::to_string(section.FileStart()) + '-' + std::to_string(section.FileStop()) + ':';
      for (int m = 0; m < section.MatchCount(); ++m) {
        const TResultsMatch& match = *section.Matches(m);
        if (m) text += ',';
        text += std::to_string(match.FileStart()) + '-' + std::to_string(match.FileStop());
      }
    }
    return text;
  }
  return "missing";
}

}  // namespace scandroft::e2e
