// resultstext: prints the results text of a results file with its styles
// marked («5:/a/b.txt»), for tests and for looking at what a view shows.
//
//   resultstext [--display N --group N --totals N --replace N
//                --sort-files N --sort-matches N | --messages] FILE.mxr
//
// Options not given keep the values stored in the file. --messages prints
// the messages view instead. Exit status: 0 printed, 2 bad arguments or a
// file that does not load.
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundations/foundations.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "ui/results/marked_text.h"
#include "ui/results/scandroft_data.h"

using namespace scandroft;

namespace {

// The name the tool was started under ("scandroft-resultstext" when installed).
const char* programName = "resultstext";

int Usage() {
  std::fprintf(stderr,
               "usage: %s [--display N --group N --totals N --replace N --sort-files N "
               "--sort-matches N | --messages] FILE.mxr\n",
               programName);
  return 2;
}

// A value 0..highest, or -1.
int Value(const char* text, int highest) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!end || *end || value < 0 || value > highest) return -1;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0 && argv[0][0]) {
    const char* slash = std::strrchr(argv[0], '/');
    programName = slash ? slash + 1 : argv[0];
  }
  InitFoundations();
  InitModel();
  bool messages = false;
  int given[6] = {-1, -1, -1, -1, -1, -1};
  const char* names[6] = {"--display", "--group", "--totals", "--replace", "--sort-files",
                          "--sort-matches"};
  const int highest[6] = {5, 5, 5, 3, 5, 4};
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string option = argv[i];
    if (option == "--messages") {
      messages = true;
      continue;
    }
    int k = 0;
    while (k < 6 && option != names[k]) ++k;
    if (k == 6 || i + 1 >= argc) return Usage();
    given[k] = Value(argv[++i], highest[k]);
    if (given[k] < 0) return Usage();
  }
  if (argc - i != 1) return Usage();
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  std::unique_ptr<TScandroftResults> results;
  TResultsOptions options;
  try {
    LoadResultsFile(argv[i], selection, action, results, options);
  } catch (const Exception& e) {
    std::fprintf(stderr, "resultstext: %s\n", e.Message().c_str());
    return 2;
  }
  if (given[0] >= 0) options.Display = static_cast<TResultsDisplayOption>(given[0]);
  if (given[1] >= 0) options.Group = static_cast<TResultsGroupOption>(given[1]);
  if (given[2] >= 0) options.Totals = static_cast<TResultsTotalsOption>(given[2]);
  if (given[3] >= 0) options.Replace = static_cast<TResultsReplaceOption>(given[3]);
  if (given[4] >= 0) options.SortFiles = static_cast<TResultsSortFilesOption>(given[4]);
  if (given[5] >= 0) options.SortMatches = static_cast<TResultsSortMatchesOption>(given[5]);
  TScandroftData data;
  data.SetResults(results.get());
  data.SetOptions(options);
  if (messages)
    data.WriteFileMessages();
  else
    data.WriteResults(nullptr);
  const std::string text = MarkedText(data);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
