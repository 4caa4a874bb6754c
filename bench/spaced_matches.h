// Results for the match editor benches: one section over a file with a
// match of four bytes every `every` bytes, as a replace run would give.
#pragma once

#include <cstdint>
#include <memory>

#include "model/action/action.h"
#include "model/results/results.h"
#include "model/results/results_file.h"

namespace scandroft {

inline std::unique_ptr<TScandroftResults> SpacedMatches(std::int64_t size, std::int64_t every,
                                                        TResultsFile*& file) {
  auto results = std::make_unique<TScandroftResults>();
  TScandroftAction action;
  action.ActionType = atReplace;
  results->SetAction(action);
  file = results->AddFile(nullptr);
  TResultsSection* s = file->AddSection(nullptr, 1, 0, size, -1, u"");
  for (std::int64_t at = every / 2; at + 4 <= size; at += every)
    s->AddMatch(-1, u"", at, at + 4, at, at + 4);
  return results;
}

}  // namespace scandroft
