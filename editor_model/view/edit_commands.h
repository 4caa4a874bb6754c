// The edit commands every text control understands, so that a window's
// generic Cut, Copy, Paste, Delete and Undo actions work on whichever
// control has the focus.
#pragma once

#include <cstdint>

namespace scandroft {

class IEditCommands {
 public:
  virtual ~IEditCommands() = default;
  virtual void EditCut() = 0;
  virtual void EditCopy() = 0;
  virtual void EditPaste() = 0;
  // Deletes the selection, or the character after the caret.
  virtual void EditClear() = 0;
  virtual void EditUndo() = 0;
  virtual bool EditCanUndo() const = 0;
  // (0, -1) selects everything, (-1, any) removes the selection; other
  // values do nothing.
  virtual void EditSetSelection(std::int64_t start, std::int64_t end) = 0;
};

}  // namespace scandroft
