/*
 * Keeps the nesting counters, pending flags and caret positions that an editor model's commands
 * rely on, and supplies plain defaults for the optional hooks. While an update is open the Notify
 * methods just set flags; the end of the outermost update hands them to UpdateView, which calls
 * the view. Command levels nest in the same way: the first one locks, and the last one runs
 * DataModified or CommandDone with undo suspended. Begin and end calls have to be paired, since
 * the counters are plain integers that nothing resets.
 */
#include "editor_model/viewable_editor.h"

#include "editor_model/base_view.h"
#include "editor_model/macro.h"
#include "editor_model/undo.h"

namespace scandroft {

namespace {

// Runs a function when the scope ends, also through an error.
template <typename F>
class TScopeExit {
 public:
  explicit TScopeExit(F f) : FExit(std::move(f)) {}
  // Runs during unwinding too. A destructor is noexcept by default, so an exception that leaves
  // the function ends the program.
  ~TScopeExit() { FExit(); }
  // A copy would run the function a second time.
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FExit;
};

}  // namespace

TVXViewableEditor::~TVXViewableEditor() {
  // The items refer to this model.
  if (Undo) Undo->Clear();
}

void TVXViewableEditor::SetOptions(TVXEditorOptions options) { FOptions = options; }

bool TVXViewableEditor::GetReadOnly() const { return ReadOnly; }

void TVXViewableEditor::Lock() {}
void TVXViewableEditor::Unlock() {}
void TVXViewableEditor::CommandDone() {}
void TVXViewableEditor::DataModified(bool) {}

TCursorKind TVXViewableEditor::GetCursorAt(int, int) { return crDefault; }
void TVXViewableEditor::StartParagraphThread() {}
void TVXViewableEditor::PauseParagraphThread() {}
void TVXViewableEditor::JumpToItem(bool) {}

bool TVXViewableEditor::MarginMouseDown(TMouseButton, TShift, int, int) { return false; }
bool TVXViewableEditor::MarginMouseMove(TShift, int, int) { return false; }
bool TVXViewableEditor::MarginMouseUp(TMouseButton, TShift, int, int) { return false; }

void TVXViewableEditor::EndCommand(bool changed, bool keepStructure) {
  EndCommandLevel(changed, keepStructure);
}

// The flag is ignored here, so a level opens for a read-only model as well.
void TVXViewableEditor::BeginCommand(bool) { BeginCommandLevel(); }

void TVXViewableEditor::UpdateTextRect() {
  if (!FView) return;
  TRect rect = FView->PageRect;
  // With a page rectangle starting at 10 the text starts at 9. The change is made to a copy, so
  // PageRect itself stays.
  rect.Left -= 1;
  FView->SetTextRect(rect);
}

// ---- Deferred notifications ----

void TVXViewableEditor::NotifyCaretMoved() {
  if (FUpdateCount == 0) {
    if (FView) {
      FView->UpdateScrollBars();
      FView->DoCaretMoved();
    }
  } else {
    // Flags, not counts: ten caret moves inside one update reach the view as one DoCaretMoved.
    FPendingScrollBars = true;
    FPendingCaretMoved = true;
  }
}

void TVXViewableEditor::NotifyDataChanged() {
  if (FUpdateCount == 0) {
    if (FView) {
      FView->UpdateScrollBars();
      FView->DoDataChanged();
    }
  } else {
    // Shared with the caret notification, so an update with both refreshes the scroll bars once.
    FPendingScrollBars = true;
    FPendingDataChanged = true;
  }
}

void TVXViewableEditor::NotifySelectionMoved() {
  if (FUpdateCount == 0) {
    if (FView) FView->DoSelectionMoved();
  } else {
    FPendingSelectionMoved = true;
  }
}

void TVXViewableEditor::NotifyScrollBars() {
  if (FUpdateCount == 0) {
    if (FView) FView->UpdateScrollBars();
  } else {
    FPendingScrollBars = true;
  }
}

void TVXViewableEditor::UpdateView(bool) {
  if (!FView) return;
  // The scroll bars go first, as in the undeferred path. A flag is cleared after its call returns,
  // so a call that throws leaves its own flag and the later ones set.
  if (FPendingScrollBars) {
    FView->UpdateScrollBars();
    FPendingScrollBars = false;
  }
  if (FPendingCaretMoved) {
    FView->DoCaretMoved();
    FPendingCaretMoved = false;
  }
  if (FPendingSelectionMoved) {
    FView->DoSelectionMoved();
    FPendingSelectionMoved = false;
  }
  if (FPendingDataChanged) {
    FView->DoDataChanged();
    FPendingDataChanged = false;
  }
}

void TVXViewableEditor::CloseUpdate(bool redraw) {
  if (FUpdateCount != 1) {
    --FUpdateCount;
    return;
  }
  // Zero before UpdateView runs: what the view's handlers notify in turn goes straight through
  // instead of being deferred.
  FUpdateCount = 0;
  // A model that is not shown keeps its pending flags for its next update.
  if (FView && FView->Model() == this) UpdateView(redraw);
}

// ---- Undo and command levels ----

bool TVXViewableEditor::CanAddUndo() const {
  return FUndoDisableCount == 0 && Undo && !Undo->Busy();
}

void TVXViewableEditor::BeginCommandLevel() {
  if (++FCommandLevel == 1) Lock();
}

void TVXViewableEditor::EndCommandLevel(bool changed, bool keepStructure) {
  --FCommandLevel;
  // Sticky across levels: an inner EndCommandLevel(true) followed by an outer
  // EndCommandLevel(false) still ends in DataModified, with the outer call's keepStructure.
  if (changed) FCommandChanged = true;
  if (FCommandLevel != 0) return;
  // Nothing the follow-up does is recorded. A data-changing command
  // releases the lock before its follow-up; one without change runs its
  // follow-up still locked. Counter and lock are restored on every way
  // out; an error of the follow-up then passes on.
  DisableUndo();
  TScopeExit restore([this] {
    EnableUndo();
    if (FCommandChanged)
      FCommandChanged = false;
    else
      Unlock();
  });
  if (FCommandChanged) {
    Unlock();
    DataModified(keepStructure);
  } else {
    CommandDone();
  }
}

// ---- Edit positions ----

void TVXViewableEditor::RememberEditPos() {
  const TCaretPos& caret = GetCaret();
  if (FEditPositionCount == 0) {
    FEditPositions[0] = caret.Clone();
    FEditPositionCount = 1;
  } else if (!caret.Equals(*FEditPositions[FEditPositionCount - 1])) {
    // The caret is compared with the newest entry alone, so visiting A, B and A again takes three
    // places.
    if (FEditPositionCount < kEditPositionCapacity) {
      FEditPositions[FEditPositionCount++] = caret.Clone();
    } else {
      // Shifting keeps the oldest entry at index 0: A B C D with the caret at E becomes B C D E.
      for (int i = 1; i < kEditPositionCapacity; ++i)
        FEditPositions[i - 1] = std::move(FEditPositions[i]);
      FEditPositions[kEditPositionCapacity - 1] = caret.Clone();
    }
  }
  // Also when nothing was added, so the next GoToPrevEditPos starts from the newest entry.
  FEditPositionIndex = FEditPositionCount - 1;
}

void TVXViewableEditor::GoToPrevEditPos() {
  TMacroScope macro(*this, "GoToPrevEditPos");
  if (FEditPositionCount == 0) return;
  // Remember where we are, so that cycling comes back here.
  if (FEditPositionIndex == FEditPositionCount - 1) RememberEditPos();
  // With A B C stored and the caret at D, the first call adds D and goes to C; further calls go to
  // B, A and, by wrapping round, D.
  if (--FEditPositionIndex < 0) FEditPositionIndex = FEditPositionCount - 1;
  // SetCaret copies; the entry stays in the ring.
  SetCaret(*FEditPositions[FEditPositionIndex]);
  ScrollToCaret();
}

// ---- Persistent selection ----

void TVXViewableEditor::BeginSelection() {
  TMacroScope macro(*this, "BeginSelection");
  // The caret replaces the start and the end stays: 10 to 20 with the caret at 5 becomes 5 to 20.
  // Otherwise just the anchor is set, and EndSelection does the selecting.
  if ((FOptions & editPersistentSelection) && HasSelection()) {
    const TSelectionRange& selection = GetSelection();
    // Cloned because the end belongs to the very selection that Select replaces.
    std::unique_ptr<TCaretPos> end = selection.GetEnd().Clone();
    Select(GetCaret(), *end, selection.Rectangular);
  } else {
    FSelectionAnchor = GetCaret().Clone();
  }
}

void TVXViewableEditor::EndSelection() {
  TMacroScope macro(*this, "EndSelection");
  if ((FOptions & editPersistentSelection) && HasSelection()) {
    const TSelectionRange& selection = GetSelection();
    std::unique_ptr<TCaretPos> start = selection.GetStart().Clone();
    Select(*start, GetCaret(), selection.Rectangular);
  } else if (!FSelectionAnchor) {
    // Without an anchor this call sets one, so two EndSelection calls, at 3 and then at 9, select
    // 3 to 9.
    FSelectionAnchor = GetCaret().Clone();
  } else {
    // The anchor is kept, so a later call can stretch the range from the same point.
    Select(*FSelectionAnchor, GetCaret(), GetSelection().Rectangular);
  }
}

// ---- Macro hook ----

TMacroRecorder* TVXViewableEditor::MacroRecorder() const {
  return FView ? FView->MacroRecorder : nullptr;
}

bool TVXViewableEditor::IsRecordingMacro() const {
  TMacroRecorder* recorder = MacroRecorder();
  return recorder && IsRecording(*recorder);
}

TMacroScope::TMacroScope(const TVXViewableEditor& model, std::string_view commandName,
                         const TParams& params) {
  // FRecorder then stays null, which tells the destructor that this scope has nothing to resume.
  if (!model.IsRecordingMacro()) return;
  TMacroParamBuilder builder;
  if (params) params(builder);
  FRecorder = model.MacroRecorder();
  RecordCommand(*FRecorder, std::string(commandName), builder.Take(), true);
}

TMacroScope::~TMacroScope() {
  if (FRecorder) ResumeRecording(*FRecorder);
}

}  // namespace scandroft
