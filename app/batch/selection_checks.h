// The checks a file selection passes before a run, shared by batch runs
// and the file selector pane; each words the problem its own way.
#pragma once

#include <string>

namespace scandroft {

class TFSFolder;
class TScandroftFileSelection;

enum TSelectionProblemKind { spNone, spNothingMarked, spInvalidMask };

struct TSelectionProblem {
  TSelectionProblemKind Kind = spNone;
  // spInvalidMask: the first marked folder (drives in order, then the
  // network root; subfolders before archives) whose masks do not parse,
  // and the parser's explanation.
  TFSFolder* Folder = nullptr;
  bool IsInclude = false;
  std::string Message;
  int Position = 0;
  int Length = 0;
};

TSelectionProblem FindSelectionProblem(const TScandroftFileSelection& selection);

// Whether a marked share of a network server is not mounted, so that only
// the desktop's network layer could reach it.
bool MarksUnmountedShares(const TScandroftFileSelection& selection);

}  // namespace scandroft
