// The screen view that also takes the standard edit commands; the
// windowed editor controls and the undo-history view derive from it.
#pragma once

#include "editor_model/view/edit_commands.h"
#include "editor_model/view/editor_view.h"

namespace scandroft {

class TVXEditorMsgView : public TVXEditorView, public IEditCommands {
 public:
  using TVXEditorView::TVXEditorView;

  void EditCut() override;
  void EditCopy() override;
  void EditPaste() override;
  void EditClear() override;
  void EditUndo() override;
  bool EditCanUndo() const override { return HasUndo(); }
  void EditSetSelection(std::int64_t start, std::int64_t end) override;
};

}  // namespace scandroft
