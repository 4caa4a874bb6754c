// Running a prepared core to its end on the calling thread, for the command
// line and tools: the worker's calls into the main thread are served here
// while it runs.
#pragma once

#include <functional>
#include <string>

#include "engine/run/scandroft_core.h"

namespace scandroft {

class TScandroftFileSelection;

// Marks folder (an absolute path) in selection with everything below it, as
// a folder given on the command line is searched. Raises Exception when the
// folder cannot be placed.
void MarkFolderRecursive(TScandroftFileSelection& selection, const std::string& folder);

// Starts core (prepared) in mode and serves the dispatcher on this thread,
// which must be its main thread, until the run has finished. abortRequested,
// when given, is polled while waiting; once it answers true the run is
// aborted. Returns what the run left; the core's own ActionFinished is not
// called.
TRunOutcome RunBatch(TScandroftCore& core, TExecutionMode mode,
                     const std::function<bool()>& abortRequested = {});

}  // namespace scandroft
