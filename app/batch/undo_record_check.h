// Whether a run could keep its undo record, checked before it changes
// anything; shared by batch runs (which refuse) and the window (which asks).
#pragma once

#include <string>

namespace scandroft {

class TScandroftAction;

// Empty when action changes no file or its undo record can be kept;
// otherwise why not: the private folder the undo manager is reached
// through cannot be used (named, with the reason).
std::string UndoRecordProblem(const TScandroftAction& action);

}  // namespace scandroft
