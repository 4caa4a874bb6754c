/*
 * Records where the caret and selection stood before and after a navigation step, and puts them
 * back on Undo and Redo. The constructor takes the state before; SetNewCaret or SetAfter must
 * supply the state after, or Redo has nothing to restore. Merge returns the step that survives,
 * which may be either of the two, or null when both stay.
 */
#include "editor_model/text/text_undo.h"

#include "editor_model/caret_pos.h"
#include "editor_model/linear_editor.h"

namespace scandroft {

// An editor without data counts as unmodified.
TVXEditorUndoItem::TVXEditorUndoItem(TVXLinearEditor& editor)
    : ModifiedState(editor.Data() && editor.Data()->Modified ? kWasModified : kWasUnmodified),
      FEditor(editor) {}

// ---- Caret move ----

TVXEditorUndoCaretMove::TVXEditorUndoCaretMove(TVXLinearEditor& editor, const TCaretPos& caret)
    : TVXEditorUndoItem(editor), FCaretBefore(caret.CloneOffset()) {
  ModifiedState = kNavigation;
}

TVXEditorUndoCaretMove::~TVXEditorUndoCaretMove() = default;

void TVXEditorUndoCaretMove::SetNewCaret(const TCaretPos& caret) {
  FCaretAfter = caret.CloneOffset();
}

std::string TVXEditorUndoCaretMove::GetCaption() const { return "cursor move"; }

std::string TVXEditorUndoCaretMove::GetDescription() const {
  return "movement of the text cursor";
}

bool TVXEditorUndoCaretMove::CaretUnchanged() const {
  // A step whose end is not yet known never counts as unchanged, so Merge does not drop it.
  return FCaretAfter && FCaretBefore->Equals(*FCaretAfter);
}

TUndoItem* TVXEditorUndoCaretMove::Merge(TUndoItem& next) {
  auto* move = dynamic_cast<TVXEditorUndoCaretMove*>(&next);
  if (move && &move->Editor() == &Editor()) {
    // The later step survives and takes over the earlier start: 10 to 20 followed by 20 to 35
    // becomes 10 to 35.
    move->FCaretBefore = FCaretBefore->Clone();
    return move;
  }
  return CaretUnchanged() ? &next : nullptr;
}

void TVXEditorUndoCaretMove::PlaceCaret(const TCaretPos& caret) {
  Editor().SetCaret(caret);
  Editor().ScrollToCaret();
}

void TVXEditorUndoCaretMove::Redo() {
  if (FCaretAfter) PlaceCaret(*FCaretAfter);
}

void TVXEditorUndoCaretMove::Undo() { PlaceCaret(*FCaretBefore); }

// ---- Selection ----

TVXEditorUndoSelection::TVXEditorUndoSelection(TVXLinearEditor& editor,
                                               const TSelectionRange& selection,
                                               const TCaretPos& caret)
    : TVXEditorUndoCaretMove(editor, caret), FSelectionBefore(selection.CloneOffsets()) {}

TVXEditorUndoSelection::~TVXEditorUndoSelection() = default;

void TVXEditorUndoSelection::SetAfter(const TCaretPos& caret, const TSelectionRange& selection) {
  SetNewCaret(caret);
  FSelectionAfter = selection.CloneOffsets();
}

// Only the state after is taken over; this step keeps its own state before.
void TVXEditorUndoSelection::AssignFrom(const TVXEditorUndoSelection& other) {
  FCaretAfter = other.FCaretAfter ? other.FCaretAfter->Clone() : nullptr;
  FSelectionAfter = other.FSelectionAfter ? other.FSelectionAfter->Clone() : nullptr;
}

std::string TVXEditorUndoSelection::GetCaption() const { return "selection"; }

std::string TVXEditorUndoSelection::GetDescription() const {
  return "selecting a part of the text";
}

TUndoItem* TVXEditorUndoSelection::Merge(TUndoItem& next) {
  auto* move = dynamic_cast<TVXEditorUndoCaretMove*>(&next);
  if (move && &move->Editor() == &Editor()) {
    if (auto* selection = dynamic_cast<TVXEditorUndoSelection*>(move)) {
      selection->FCaretBefore = FCaretBefore->Clone();
      selection->FSelectionBefore = FSelectionBefore->Clone();
      return selection;
    }
    // A plain caret move carries no selection, so this step survives and takes only the new caret
    // position.
    FCaretAfter = move->FCaretAfter ? move->FCaretAfter->Clone() : nullptr;
    return this;
  }
  // Dropped only if both caret and selection ended where they began.
  bool unchanged = CaretUnchanged() && FSelectionAfter &&
                   FSelectionBefore->Equals(*FSelectionAfter);
  return unchanged ? &next : nullptr;
}

void TVXEditorUndoSelection::Redo() {
  // The selection goes first, so the caret ends at its own recorded place whatever SetSelection
  // does to it.
  if (FSelectionAfter) Editor().SetSelection(*FSelectionAfter);
  TVXEditorUndoCaretMove::Redo();
}

void TVXEditorUndoSelection::Undo() {
  Editor().SetSelection(*FSelectionBefore);
  TVXEditorUndoCaretMove::Undo();
}

}  // namespace scandroft
