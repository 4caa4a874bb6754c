/*
 * Ties a model to its data through the data's single listener slot, which SetData takes and the
 * destructor gives back. The clipboard and offset helpers build on operations of the derived model
 * and of the data.
 */
#include "editor_model/linear_editor.h"

#include "editor_model/base_view.h"
#include "editor_model/macro.h"

namespace scandroft {

TVXLinearEditor::~TVXLinearEditor() {
  // Another model may have taken the data's listener over meanwhile.
  if (FData && FData->Listener == this) FData->Listener = nullptr;
  FData = nullptr;
}

void TVXLinearEditor::SetData(TVXEditorData* newData) {
  // Done before the equality test, so that setting the same data again takes the slot back from
  // another model.
  if (newData) newData->Listener = this;
  if (newData == FData) return;
  // Threads that read the old data end before the model lets go of it.
  if (FData) StopThreads();
  if (FData && FData->Listener == this) FData->Listener = nullptr;
  FData = newData;
  if (FData) DataReset();
}

bool TVXLinearEditor::GetReadOnly() const { return ReadOnly || (FData && FData->ReadOnly); }

bool TVXLinearEditor::CanModify() {
  bool refresh = true;
  if (View() && View()->OnRefreshQuery) View()->OnRefreshQuery(*View(), refresh);
  return refresh;
}

void TVXLinearEditor::StopThreads() {}

void TVXLinearEditor::CutToClipboard(bool append) {
  if (!FData) return;
  TMacroScope macro(*this, "CutToClipboard",
                    [&](TMacroParamBuilder& p) { p.Flag("Append", append); });
  // The selection must exist before the copy, so that copying and deleting act on the same
  // stretch.
  if (!HasSelection()) SelectFullParas();
  CopyToClipboard(append);
  DeleteSelection();
}

std::int64_t TVXLinearEditor::ConvertOffset(bool forward, std::int64_t offset) {
  if (!FData) return 0;
  TVXDataCursor cursor(offset);
  FData->AlignPosition(cursor, forward);
  return cursor.Position;
}

}  // namespace scandroft
