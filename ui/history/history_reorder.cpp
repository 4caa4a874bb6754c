/*
 * Works out row orders for moving a selection as one block. Split parts the selected rows from the
 * others, each move becomes a position among the unselected rows, and InsertAt clamps it and puts
 * the block there.
 */
#include "ui/history/history_reorder.h"

#include <algorithm>

namespace scandroft {

namespace {

struct TSplit {
  std::vector<int> Block;
  std::vector<int> Rest;
};

TSplit Split(const std::vector<bool>& selected) {
  TSplit split;
  for (std::size_t i = 0; i < selected.size(); ++i)
    (selected[i] ? split.Block : split.Rest).push_back(static_cast<int>(i));
  return split;
}

std::vector<int> InsertAt(TSplit split, int at) {
  at = std::clamp(at, 0, static_cast<int>(split.Rest.size()));
  split.Rest.insert(split.Rest.begin() + at, split.Block.begin(), split.Block.end());
  return split.Rest;
}

}  // namespace

std::vector<int> MoveRowsUp(const std::vector<bool>& selected, bool toEnd) {
  TSplit split = Split(selected);
  if (split.Block.empty()) return InsertAt(std::move(split), 0);
  const int first = split.Block.front();
  return InsertAt(std::move(split), toEnd || first == 0 ? 0 : first - 1);
}

std::vector<int> MoveRowsDown(const std::vector<bool>& selected, bool toEnd) {
  TSplit split = Split(selected);
  const int rest = static_cast<int>(split.Rest.size());
  if (split.Block.empty()) return InsertAt(std::move(split), rest);
  const int last = split.Block.back();
  const int count = static_cast<int>(split.Block.size());
  // Rest holds last - count + 1 rows from above the last selected one, and the block passes one
  // more. With rows 1 and 3 of five selected, 3 - 2 + 2 = 3 gives 0, 2, 4, 1, 3.
  return InsertAt(std::move(split), toEnd ? rest : std::min(rest, last - count + 2));
}

std::vector<int> DropRowsBefore(const std::vector<bool>& selected, int dropRow) {
  TSplit split = Split(selected);
  const int rows = static_cast<int>(selected.size());
  if (dropRow < 0 || dropRow >= rows) return InsertAt(std::move(split), rows);
  int at = dropRow;
  // dropRow counts all rows but Rest only unselected ones, so selected rows above the target are
  // taken off.
  for (int row : split.Block)
    if (row < dropRow) --at;
  return InsertAt(std::move(split), at);
}

}  // namespace scandroft
