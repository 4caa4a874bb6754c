/*
 * Marks a folder tree for searching and drives a run to its end by pumping the main-thread
 * dispatcher, catching the outcome through a temporary ActionFinished handler.
 */
#include "engine/run/batch_runner.h"

#include <utility>

#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "platform/dispatcher.h"
#include "platform/exceptions.h"
#include "platform/files.h"

namespace scandroft {

void MarkFolderRecursive(TScandroftFileSelection& selection, const std::string& folder) {
  auto* node = dynamic_cast<TFSFolder*>(selection.FindItem(IncludeTrailingPathDelimiter(folder), false, true, false));
  // Also reached when the item found is not a folder, as the cast then gives null.
  if (!node) throw Exception("The folder \"" + folder + "\" cannot be placed in a selection");
  node->SetMarks(true, false);
  node->SetRecurseMasks(true);
  selection.UpdateIncluded();
}

TRunOutcome RunBatch(TScandroftCore& core, TExecutionMode mode, const std::function<bool()>& abortRequested) {
  TRunOutcome outcome;
  auto previous = std::move(core.ActionFinished);
  // The handler refers to the local outcome, so the normal and the throwing exit both put the old
  // one back.
  core.ActionFinished = [&outcome](TRunOutcome o) { outcome = std::move(o); };
  try {
    core.Start(mode);
    while (core.Running) {
      MainThreadDispatcher().CheckSynchronize(20);
      // After Abort the loop keeps serving calls until Running turns false.
      if (abortRequested && !core.Aborting && abortRequested()) core.Abort();
    }
  } catch (...) {
    core.ActionFinished = std::move(previous);
    throw;
  }
  core.ActionFinished = std::move(previous);
  return outcome;
}

}  // namespace scandroft
