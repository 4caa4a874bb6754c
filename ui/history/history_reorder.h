// Reordering the rows of the history maintain dialog. Each function takes
// which rows are selected and gives the new order as the old row indexes;
// the selected rows move as one block, keeping their order.
#pragma once

#include <vector>

namespace scandroft {

// The block goes in again one place above the first selected row (at the
// top when that row is the first, or when toEnd: Ctrl held down).
std::vector<int> MoveRowsUp(const std::vector<bool>& selected, bool toEnd);
// The block goes in again one place below the last selected row (at the
// end when toEnd).
std::vector<int> MoveRowsDown(const std::vector<bool>& selected, bool toEnd);
// The block goes in again before row dropRow (at the end for -1 or a row
// past the last).
std::vector<int> DropRowsBefore(const std::vector<bool>& selected, int dropRow);

}  // namespace scandroft
