#include "editor_controls/syntax/syntax_edit.h"

#include <algorithm>

namespace scandroft {

void TSyntaxEdit::Inserted(std::int64_t position, std::int64_t count) {
  if (!Pending()) {
    EditPos = position;
    EditEnd = position + count;
    EditDelta = count;
    return;
  }
  EditPos = std::min(EditPos, position);
  // An insertion at or before the end pushes the end on by its length, also
  // when it lands inside the stretch: the changed bytes behind it move too.
  EditEnd = position <= EditEnd ? EditEnd + count : position + count;
  EditDelta += count;
}

void TSyntaxEdit::Deleted(std::int64_t position, std::int64_t count, std::int64_t newSize) {
  if (!Pending()) {
    EditPos = position;
    EditEnd = position;
    EditDelta = -count;
  } else {
    EditPos = std::min(EditPos, position);
    EditEnd = position + count > EditEnd ? position : EditEnd - count;
    EditDelta -= count;
  }
  EditEnd = std::min(EditEnd, newSize);
  EditPos = std::min(EditPos, newSize);
}

}  // namespace scandroft
