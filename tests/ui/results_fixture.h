// Results built in code, as the engine leaves them: a replace run over a
// file that did not open, a binary file, a text file with three matches in
// two sections, a multi-step section and a file without matches; and a
// collect run with a minimum per group.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"

namespace scandroft {

struct TResultsSample {
  TScandroftFileSelection Selection;
  TScandroftAction Action;
  std::unique_ptr<TScandroftResults> Results;
};

// afterFile runs after each file was added and counted.
void BuildReplaceSample(TResultsSample& sample, const std::function<void()>& afterFile = {});
void BuildCollectSample(TResultsSample& sample, const std::function<void()>& afterFile = {});

}  // namespace scandroft
