// The undo batch that turns a command's changes into one undo step, and
// the insertion of whole data objects.
#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_batch_internal.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/text/text_scan.h"
#include "editor_model/undo.h"
#include "editor_model/update_scope.h"

namespace scandroft {

void TVXEditorText::BeginUndoBatch(std::unique_ptr<TVXEditorUndoEdit> item) {
  FUndoBatch = std::move(item);
  FUndoBatchSelection = std::make_unique<TVXEditorUndoSelection>(*this, FSelection, FCaret);
}

void TVXEditorText::EndUndoBatch() {
  std::unique_ptr<TVXEditorUndoEdit> item = std::move(FUndoBatch);
  std::unique_ptr<TVXEditorUndoSelection> selection = std::move(FUndoBatchSelection);
  if (!item) return;
  selection->SetAfter(FCaret, FSelection);
  item->SetSelectionItem(std::move(selection));
  if (Undo) Undo->AddUndoItem(std::move(item));
}

void TVXEditorText::BeginCommand(bool modifying) {
  // A data-changing command never runs beside the scan: it would wait for
  // the scan to pause while the scan waits for the command lock. Any other
  // command holds the command lock, so the scan does not move meanwhile.
  if (modifying) StopParagraphThread();
  TVXLinearEditor::BeginCommand(modifying);
  ReleaseFinishedScan();
  // The command's own moves read the positions' lines: after a change that
  // cut the tables back, the scan steps taken here give them.
  if (CommandLevel() == 1) RefreshTrackedLines();
}

void TVXEditorText::EndCommand(bool changed, bool keepStructure) {
  TVXLinearEditor::EndCommand(changed, keepStructure);
  if (CommandLevel() > 0) return;
  // An unfinished scan goes on from the tables cut back before the edits.
  StartParagraphThread();
  RefreshTrackedLines();
}

void TVXEditorText::Lock() {
  FScanState->CommandLock.Lock();
  FScanState->CommandLocked = true;
}

void TVXEditorText::Unlock() {
  FScanState->CommandLocked = false;
  FScanState->CommandLock.Unlock();
  // A scan stepped here during the command has no worker: it is dropped
  // (or what ended it dealt with), and a worker goes on once the command
  // is over.
  if (FScanThread && !FScanThread->Started()) StopParagraphThread();
}

void TVXEditorText::InsertDataAt(const TCaretPos& pos, std::unique_ptr<TVXEditorData>& data,
                                 bool select, bool rectangular, bool asCopy) {
  if (GetReadOnly() || !Data()) return;
  std::int64_t start = AsTextCaretPos(pos).Offset;
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoDragDrop>(*this));
  TUpdateScope update(*this);
  SetCaret(pos);
  ClearSelection();
  if (rectangular) {
    WideString text;
    data->GetAllText(text);
    if (!asCopy) data.reset();
    InsertRectangularString(text);
  } else if (asCopy) {
    Data()->InsertDataCopyAt(FCaret.Offset, *data);
  } else {
    Data()->InsertDataAt(FCaret.Offset, data);
  }
  if (select || (Options() & editPersistentSelection))
    SelectOffsets(rectangular, start, FCaret.Offset);
}

void TVXEditorText::InsertWholeData(std::unique_ptr<TVXEditorData>& data,
                                    std::unique_ptr<TVXEditorUndoEdit> item) {
  if (GetReadOnly() || !Data()) return;
  TBatchScope batch(*this, std::move(item));
  TUpdateScope update(*this);
  if (FCaret.VirtualColumns > 0)
    Data()->InsertTextAt(FCaret.Offset, WideString(FCaret.VirtualColumns, u' '));
  Data()->InsertDataAt(FCaret.Offset, data);
}

void TVXEditorText::InsertData(std::unique_ptr<TVXEditorData>& data, const std::string& name) {
  InsertWholeData(data, std::make_unique<TVXEditorUndoInsertData>(*this, name));
}

void TVXEditorText::InsertFile(std::unique_ptr<TVXEditorData>& data,
                               const std::string& fileName) {
  InsertWholeData(data, std::make_unique<TVXEditorUndoInsertFile>(*this, fileName));
}

}  // namespace scandroft
