/*
 * Carries out the standard edit commands on the view's model, and does nothing while there is
 * none.
 */
#include "editor_model/view/msg_view.h"

#include "editor_model/viewable_editor.h"

namespace scandroft {

void TVXEditorMsgView::EditCut() {
  if (Model()) Model()->CutToClipboard(false);
}

void TVXEditorMsgView::EditCopy() {
  if (Model()) Model()->CopyToClipboard(false);
}

void TVXEditorMsgView::EditPaste() {
  if (Model()) Model()->PasteFromClipboard(false);
}

void TVXEditorMsgView::EditClear() {
  TVXViewableEditor* m = Model();
  if (!m) return;
  if (m->HasSelection())
    m->DeleteSelection();
  else
    m->DeleteChar();
}

void TVXEditorMsgView::EditUndo() { UndoStep(); }

// Only two requests have an effect: (0, -1) selects everything and a start of -1 clears the
// selection. Other ranges, such as (3, 7), leave it unchanged.
void TVXEditorMsgView::EditSetSelection(std::int64_t start, std::int64_t end) {
  TVXViewableEditor* m = Model();
  if (!m) return;
  if (start == 0 && end == -1)
    m->SelectAll();
  else if (start == -1)
    m->ClearSelection();
}

}  // namespace scandroft
