/*
 * Runs both ends of a drag for one editor view. StartDrag packs the selection and blocks in the
 * backend while DragOver and Drop arrive, on this helper or on another editor's, and the flags
 * they set tell it afterwards whether to delete the selection. A drop on the editor that started
 * the drag moves or duplicates the selection inside the model and never reads the dragged data;
 * other drops are turned into a data object and inserted at the pointer.
 */
#include "editor_model/drag_drop_helper.h"

#include <cstdio>
#include <exception>

#include "editor_model/base_view.h"
#include "editor_model/caret_pos.h"
#include "editor_model/linear_editor.h"
#include "editor_model/macro.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/binary_data.h"

namespace scandroft {

namespace {

constexpr int kAutoScrollStep = 3;

// Ends a drag's flags on every way out.
struct TDragFlags {
  bool& Self;
  // Runs on early returns and on exceptions too. The two flags about the drop are left alone, as
  // they describe the last drop.
  ~TDragFlags() {
    Self = false;
    TDragDropHelper::DragInProgress = false;
  }
};

}  // namespace

TDragDropHelper::TDragDropHelper(TVXEditorBaseView& view, IDragBackend& backend)
    : FView(view), FBackend(backend) {}

TDragDropHelper::~TDragDropHelper() = default;

TVXLinearEditor* TDragDropHelper::Model() const {
  // Null when the view's model is of another kind; the callers test for it before they use the
  // model.
  return dynamic_cast<TVXLinearEditor*>(FView.Model());
}

bool TDragDropHelper::MacroHoldsCommands() const {
  const TMacroRecorder* recorder = FView.MacroRecorder;
  return recorder && recorder->Macro && !recorder->Macro->Commands.empty();
}

void TDragDropHelper::ShowGhost(const TCaretPos* pos) {
  if (!OnGhostCaret) return;
  if (!pos) {
    OnGhostCaret(nullptr);
    return;
  }
  const TRect rect = Model()->CaretPosToPoint(*pos);
  OnGhostCaret(&rect);
}

void TDragDropHelper::StartDrag() {
  FDraggingFromSelf = true;
  DragInProgress = true;
  // Results of an earlier drag must go before this one runs: with DropLandedInEditor still true, a
  // move into another program would delete the selection here.
  FDroppedOnSelf = false;
  DropLandedInEditor = false;
  TDragFlags flags{FDraggingFromSelf};
  TVXLinearEditor* model = Model();
  if (!model) return;
  std::unique_ptr<TVXEditorData> data = model->GetSelectedData();
  if (!data) return;
  // Bytes travel as they are; everything else as UTF-16 text.
  if (!dynamic_cast<TVXEditorDataBinary*>(data.get())) {
    WideString text;
    data->GetAllText(text);
    data = TVXEditorDataBigBuffer::CreateFromText(text);
  }
  FSource.SetData(std::move(data));
  FSource.SetRectangular(model->GetSelection().Rectangular);
  // Drop runs inside this call and sets FDroppedOnSelf and DropLandedInEditor, which the test
  // below reads.
  const unsigned effect = FBackend.ExecuteDrag(FSource, deCopy | deMove);
  FSource.Clear();
  // A move into another program leaves the text here.
  if (effect == deMove && !FDroppedOnSelf && DropLandedInEditor && !model->GetReadOnly())
    model->DeleteSelection();
}

void TDragDropHelper::DragOver(TDropInfo& info) {
  if (MacroHoldsCommands()) {
    info.Effect = deNone;
    return;
  }
  TVXLinearEditor* model = Model();
  std::unique_ptr<TCaretPos> pos =
      model ? model->PointToCaretPos(info.Point.X, info.Point.Y, false,
                                     model->Options() & editBeyondEOL)
            : nullptr;
  if (!pos) {
    info.Effect = deScroll;
  } else if (!DragInProgress) {
    // A drag from outside keeps the effect it proposed: deCopy comes back as deCopy | deScroll.
    info.Effect |= deScroll;
  } else if (info.Ctrl) {
    // Drop repeats these tests, ContainsAfter for a copy and Contains for a move. Keep the pairs
    // alike, or the pointer promises a drop that does nothing.
    const bool onSelf = FDraggingFromSelf && model->GetSelection().ContainsAfter(*pos);
    info.Effect = onSelf ? deScroll : deScroll | deCopy;
  } else {
    const bool onSelf = FDraggingFromSelf && model->GetSelection().Contains(*pos);
    info.Effect = onSelf ? deScroll : deScroll | deMove;
  }
  // A null position, with the pointer at no place for a caret, hides the ghost.
  ShowGhost(pos.get());
}

void TDragDropHelper::Drop(TDropInfo& info) {
  if (MacroHoldsCommands()) {
    info.Effect = deNone;
    return;
  }
  // Both flags are set before the early returns below, so StartDrag learns where the drop landed
  // even if nothing is inserted.
  DropLandedInEditor = DragInProgress;
  FDroppedOnSelf = FDraggingFromSelf;
  ShowGhost(nullptr);
  TVXLinearEditor* model = Model();
  if (!model) return;
  std::unique_ptr<TCaretPos> pos = model->PointToCaretPos(info.Point.X, info.Point.Y, false,
                                                          model->Options() & editBeyondEOL);
  if (!pos) return;
  if (!FDraggingFromSelf) {
    if (!info.Files.empty()) {
      std::unique_ptr<TVXEditorData> handled;
      // True ends the drop even with null data, when the subclass has dealt with the files itself;
      // false goes on to the default loading.
      if (HandleDroppedFiles(info.Files, handled)) {
        if (handled) model->InsertDataAt(*pos, handled, false, false, true);
        return;
      }
    }
    bool rectangular = false;
    std::unique_ptr<TVXEditorData> data;
    try {
      data = DroppedData(info, rectangular);
    } catch (const std::exception& e) {
      // Inside the platform's event handler an error must not pass on.
      info.Effect = deNone;
      FTarget.Clear();
      ReportDropError(e.what());
      return;
    }
    // TakeData leaves the column flag standing, so the target is cleared before the next drop.
    FTarget.Clear();
    if (data && data->Size > 0) model->InsertDataAt(*pos, data, true, rectangular, false);
    return;
  }
  const TSelectionRange& selection = model->GetSelection();
  // Move is tested first and wins if both bits are set. A position inside the selection leaves the
  // text as it is.
  if (info.Effect & deMove) {
    if (!selection.Contains(*pos)) model->MoveSelection(pos.get());
  } else if (info.Effect & deCopy) {
    if (!selection.ContainsAfter(*pos)) model->DuplicateSelection(pos.get());
  }
}

std::unique_ptr<TVXEditorData> TDragDropHelper::DroppedData(const TDropInfo& info,
                                                            bool& rectangular) {
  rectangular = false;
  // Made for this drop alone: a later drop never sees its content.
  if (!info.Files.empty()) return LoadDroppedFiles(info.Files);
  if (!info.URL.empty()) return DataFromURL(info.URL);
  if (!FTarget.Assign(info.Formats)) return nullptr;
  rectangular = FTarget.IsRectangular();
  return FTarget.TakeData();
}

void TDragDropHelper::DragLeave() {
  ShowGhost(nullptr);
  FTarget.Clear();
}

void TDragDropHelper::AutoScroll(unsigned& request) {
  TVXLinearEditor* model = Model();
  if (model) {
    // The bits combine: a request of 5 scrolls up and left in one call.
    if (request & kScrollUp) model->Scroll(sdUp, false, false, kAutoScrollStep);
    if (request & kScrollDown) model->Scroll(sdDown, false, false, kAutoScrollStep);
    if (request & kScrollLeft) model->Scroll(sdLeft, false, false, kAutoScrollStep);
    if (request & kScrollRight) model->Scroll(sdRight, false, false, kAutoScrollStep);
  }
  // Cleared without a model too, so a request is not kept for later.
  request = 0;
}

bool TDragDropHelper::HandleDroppedFiles(const std::vector<std::string>&,
                                         std::unique_ptr<TVXEditorData>& data) {
  data.reset();
  return false;
}

void TDragDropHelper::ReportDropError(const std::string& message) {
  const std::string text = "The dropped text could not be read: " + message;
  if (OnDropError) {
    OnDropError(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace scandroft
