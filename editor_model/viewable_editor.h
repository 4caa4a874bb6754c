// The abstract editor model that a view shows and drives.
//
// TVXViewableEditor declares the editor's whole command set as virtual
// operations and holds what every model shares: the options, the link to an
// undo list with its suspend counter, nested view updates with the four
// deferred notifications, nested command levels, the ring of recent edit
// positions, the persistent-selection commands and the macro hook. It holds
// no text: TVXLinearEditor adds the editor data, the concrete models the
// rest. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "editor_model/caret_pos.h"
#include "editor_model/geometry.h"
#include "editor_model/input.h"
#include "editor_model/view_host.h"
#include "platform/strings.h"

namespace scandroft {

class TMacroParamBuilder;
class TMacroRecorder;
class TUndoBase;
class TVXEditorBaseView;

// The nine editor options in a 16-bit set (element n is bit n).
using TVXEditorOptions = std::uint16_t;
constexpr TVXEditorOptions editAutoIndent = 0x0001;
constexpr TVXEditorOptions editSmartHomeKey = 0x0002;
constexpr TVXEditorOptions editUseTabChars = 0x0004;
constexpr TVXEditorOptions editSmartTabs = 0x0008;
constexpr TVXEditorOptions editPersistentSelection = 0x0010;
constexpr TVXEditorOptions editKeepColDesired = 0x0020;
constexpr TVXEditorOptions editCtrlScroll = 0x0040;
constexpr TVXEditorOptions editBeyondEOL = 0x0080;
constexpr TVXEditorOptions editScrollLock = 0x0100;

// Directions of Scroll.
constexpr unsigned sdLeft = 1;
constexpr unsigned sdRight = 2;
constexpr unsigned sdUp = 4;
constexpr unsigned sdDown = 8;

class TVXViewableEditor {
 public:
  static constexpr int kEditPositionCapacity = 4;

  virtual ~TVXViewableEditor();
  TVXViewableEditor(const TVXViewableEditor&) = delete;
  TVXViewableEditor& operator=(const TVXViewableEditor&) = delete;

  // ---- Public fields ----
  bool TypeOver = false;        // overwrite mode (the Insert key)
  TUndoBase* Undo = nullptr;    // not owned; null: no undo
  bool ReadOnly = false;        // the model refuses editing commands

  TVXEditorBaseView* View() const { return FView; }
  TVXEditorOptions Options() const { return FOptions; }
  int UpdateCount() const { return FUpdateCount; }
  int UndoDisableCount() const { return FUndoDisableCount; }
  int CommandLevel() const { return FCommandLevel; }
  int EditPositionCount() const { return FEditPositionCount; }
  int EditPositionIndex() const { return FEditPositionIndex; }
  const TCaretPos* EditPosition(int index) const { return FEditPositions[index].get(); }
  const TCaretPos* SelectionAnchor() const { return FSelectionAnchor.get(); }

  // ---- Virtual operations ----
  // The caret's rectangle in view coordinates, as UpdateCaretRect left it.
  virtual TRect GetCaretRect() const = 0;
  // The model's own caret (not a copy).
  virtual const TCaretPos& GetCaret() const = 0;
  // Moves the caret to a copy of pos.
  virtual void SetCaret(const TCaretPos& pos) = 0;
  virtual const TSelectionRange& GetSearchRange() const = 0;
  virtual void SetSearchRange(const TSelectionRange& range) = 0;
  virtual const TSelectionRange& GetSelection() const = 0;
  virtual void SetSelection(const TSelectionRange& range) = 0;
  virtual void SetOptions(TVXEditorOptions options);
  virtual bool GetReadOnly() const;
  // The data was attached or wholly replaced.
  virtual void DataReset() = 0;
  // Called when the outermost command level opens and closes.
  virtual void Lock();
  virtual void Unlock();
  // Follow-up of an outermost command that changed no data / changed data.
  virtual void CommandDone();
  virtual void DataModified(bool keepStructure);
  virtual void NotifyCaretMoved();
  virtual std::unique_ptr<TVXViewableEditor> Clone(TVXEditorBaseView* view) const = 0;
  virtual std::unique_ptr<TVXViewableEditor> CloneSettings(TVXEditorBaseView* view) const = 0;
  // First line of each printed page of the whole text or of range.
  virtual void RebuildLines(std::vector<int>& pages, const TSelectionRange* range,
                            bool folded) = 0;
  // Sends the pending notifications (the base ignores redraw).
  virtual void UpdateView(bool redraw);
  virtual void StopParagraphThread() = 0;
  virtual void UpdateMetrics() = 0;
  virtual TCursorKind GetCursorAt(int x, int y);
  virtual void StartParagraphThread();
  virtual void PauseParagraphThread();
  // bar: sbVertical or sbHorizontal; scale: factor from a thumb position
  // to the model's scroll position.
  virtual void GetScrollInfo(int bar, TScrollInfo& info, int& scale) = 0;
  virtual void ViewResized() = 0;

  // Commands (recorded under their own names).
  virtual void Backspace() = 0;
  virtual void BeheadLine() = 0;
  virtual void BeheadWord() = 0;
  virtual bool CanDropFrom(TVXViewableEditor& source, const TCaretPos& position) = 0;
  virtual void CaretDown(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                         bool rectangular) = 0;
  virtual void CaretEnd(bool wholeText, bool wholePage, bool expandSel, bool rectangular) = 0;
  virtual void CaretHome(bool wholeText, bool wholePage, bool expandSel, bool rectangular) = 0;
  virtual void CaretLeft(bool wholeUnit, bool expandSel, bool rectangular) = 0;
  virtual void CaretRight(bool wholeUnit, bool expandSel, bool rectangular) = 0;
  virtual void CaretUp(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                       bool rectangular) = 0;
  virtual void CaretToPoint(int x, int y) = 0;
  virtual void ClearSearchRange() = 0;
  virtual void ClearSelection() = 0;
  virtual void ConvertUppercase() = 0;
  virtual void ConvertLowercase() = 0;
  virtual void ConvertTitleCase() = 0;
  virtual void ConvertInvertCase() = 0;
  // Alt+Up / Alt+Down; the base does nothing.
  virtual void JumpToItem(bool upward);
  virtual void CopyToClipboard(bool append) = 0;
  virtual void CutToClipboard(bool append) = 0;
  virtual void DeleteChar() = 0;
  virtual void DeleteLine() = 0;
  virtual void DeleteSelection() = 0;
  virtual void DropText(const TCaretPos& position, WideStringView text, bool select,
                        bool rectangular, bool indent) = 0;
  virtual void DropTextBeforeAfter(const TCaretPos& position, WideStringView before,
                                   WideStringView after, bool select, bool indent) = 0;
  virtual void DuplicateLine() = 0;
  // A copy of the selection at position (at the selection when null).
  virtual void DuplicateSelection(const TCaretPos* position) = 0;
  virtual void ExpandSelection(bool fixedStart, bool rectangular) = 0;
  // The position under a view point; null when there is none.
  virtual std::unique_ptr<TCaretPos> PointToCaretPos(int x, int y, bool exactOnly,
                                                     bool allowVirtual) = 0;
  // The caret rectangle a caret at pos would have.
  virtual TRect CaretPosToPoint(const TCaretPos& pos) = 0;
  // The rectangle spanned by the selection's ends.
  virtual TRect GetSelectionPoints() = 0;
  virtual bool HasSearchRange() const = 0;
  virtual bool HasSelection() const = 0;
  virtual void InsertPageBreak() = 0;
  virtual void InsertRectangularString(WideStringView s) = 0;
  virtual void InsertString(WideStringView s) = 0;
  virtual void InsertTypedChar(char c) = 0;
  virtual void InsertTypedCharWide(WideChar c) = 0;
  // A typed character of several code units (a surrogate pair) as one
  // step, overwriting like InsertTypedCharWide; the base inserts it.
  virtual void InsertTypedText(WideStringView text) { InsertString(text); }
  virtual void InstantSearch(bool backward) = 0;
  // Presses in the left margin; true when the model handled them.
  virtual bool MarginMouseDown(TMouseButton button, TShift shift, int x, int y);
  virtual bool MarginMouseMove(TShift shift, int x, int y);
  virtual bool MarginMouseUp(TMouseButton button, TShift shift, int x, int y);
  virtual void MoveSelection(const TCaretPos* position) = 0;
  virtual void NewLine() = 0;
  virtual void PasteFromClipboard(bool swap) = 0;
  virtual void Select(const TCaretPos& from, const TCaretPos& to, bool rectangular) = 0;
  virtual void SelectAll() = 0;
  virtual void SelectFullParas() = 0;
  virtual void SelectFullUnits() = 0;
  virtual void SelectionToSearchRange() = 0;
  virtual void Tab(bool backward) = 0;
  virtual void DropMove(TVXViewableEditor& source, const TCaretPos& position, bool move) = 0;
  virtual void TruncateLine() = 0;
  virtual void TruncateWord() = 0;
  virtual bool IsCaretInView() = 0;
  virtual void MoveCaretIntoView() = 0;
  virtual void ScrollCaretIntoView() = 0;
  virtual void SelectionChanged() = 0;
  // The view's paint entry: paints the part of the text area inside rect.
  virtual void InvalidateCaretLine(const TRect& rect) = 0;
  virtual void PaintFrom(int firstLine, int lastLine, bool honourFolds) = 0;
  // directions: sdLeft | sdRight | sdUp | sdDown. True when the text can
  // still scroll further in a given direction.
  virtual bool Scroll(unsigned directions, bool byPage, bool toEnd, int count) = 0;
  virtual void SetHorzScrollPos(std::int64_t pos) = 0;
  virtual void SetVertScrollPos(std::int64_t pos) = 0;
  virtual void ScrollToCaret() = 0;
  virtual void ScrollToCaretCentered(bool onlyWhenHidden) = 0;
  virtual void EndCommand(bool changed, bool keepStructure);
  virtual void BeginCommand(bool modifying);
  virtual void UpdateCaretRect() = 0;
  // Gives the view its text rectangle: the page rectangle one pixel wider
  // on the left.
  virtual void UpdateTextRect();

  // ---- Non-virtual operations ----
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { CloseUpdate(true); }
  void EndUpdateNoRedraw() { CloseUpdate(false); }
  bool NotUpdating() const { return FUpdateCount == 0; }
  void DisableUndo() { ++FUndoDisableCount; }
  void EnableUndo() { --FUndoDisableCount; }
  // Undo is set, not suspended, and not busy undoing or redoing.
  bool CanAddUndo() const;
  void BeginCommandLevel();
  // Closes a level; the outermost one runs the follow-up (see the .cpp).
  void EndCommandLevel(bool changed, bool keepStructure);
  bool NotInCommand() const { return FCommandLevel == 0; }
  void NotifyDataChanged();
  void NotifySelectionMoved();
  void NotifyScrollBars();
  // Pushes the caret into the ring of edit positions.
  void RememberEditPos();
  void GoToPrevEditPos();
  void BeginSelection();
  void EndSelection();
  // The view has a recorder and it records.
  bool IsRecordingMacro() const;
  // The recorder of the view, when there is one.
  TMacroRecorder* MacroRecorder() const;

 protected:
  // A derived constructor calls SetOptions.
  explicit TVXViewableEditor(TVXEditorBaseView* view) : FView(view) {}

  // For the models that keep these positions in step with their text.
  TCaretPos* MutableSelectionAnchor() { return FSelectionAnchor.get(); }
  TCaretPos* MutableEditPosition(int index) { return FEditPositions[index].get(); }
  void ClearEditPositions() {
    FEditPositionCount = 0;
    FEditPositionIndex = 0;
  }

 private:
  void CloseUpdate(bool redraw);

  TVXEditorOptions FOptions = 0;
  int FUpdateCount = 0;
  int FUndoDisableCount = 0;
  int FCommandLevel = 0;
  bool FCommandChanged = false;
  bool FPendingScrollBars = false;
  bool FPendingCaretMoved = false;
  bool FPendingSelectionMoved = false;
  bool FPendingDataChanged = false;
  std::unique_ptr<TCaretPos> FSelectionAnchor;
  TVXEditorBaseView* FView;  // not owned
  std::array<std::unique_ptr<TCaretPos>, kEditPositionCapacity> FEditPositions;  // oldest first
  int FEditPositionCount = 0;
  int FEditPositionIndex = 0;
};

// Records a command while a macro records, and keeps the commands it calls
// out of the macro until it ends (also by an error):
//   TMacroScope macro(*this, "CaretDown",
//                     [&](TMacroParamBuilder& p) { p.Flag("WholePage", wholePage); });
class TMacroScope {
 public:
  using TParams = std::function<void(TMacroParamBuilder&)>;
  TMacroScope(const TVXViewableEditor& model, std::string_view commandName,
              const TParams& params = nullptr);
  ~TMacroScope();
  TMacroScope(const TMacroScope&) = delete;
  TMacroScope& operator=(const TMacroScope&) = delete;

 private:
  TMacroRecorder* FRecorder = nullptr;  // set while this command suspends recording
};

}  // namespace scandroft
