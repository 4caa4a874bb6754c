// A spy model: every operation of the model base and the linear editor is
// implemented by noting its call (with its parameters in macro form) in
// Calls. Commands go through the macro hook as real commands do; caret and
// ranges are plain text positions that the test sets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor_model/base_view.h"
#include "editor_model/linear_editor.h"

namespace scandroft::test {

// Answers come from public fields or fixed values: a test sets the field, runs the code under test
// and reads the log. Plain getters and yes/no questions leave no entry, so asking for state does
// not disturb the expected text. Commands do not act on the fields, so a state that should follow
// from a command has to be set by hand.
class TStubEditor final : public TVXLinearEditor {
 public:
  explicit TStubEditor(TVXEditorBaseView* view, TVXEditorOptions options = 0);
  ~TStubEditor() override;

  // One entry per noted call, oldest first. Public, so a test can also check single entries or
  // clear the log before the part that matters.
  std::vector<std::string> Calls;
  // The calls joined by " | ", then cleared.
  std::string TakeCalls();

  // Changed by SetCaret or by the test. CaretLeft, CaretHome and the like only log, so the caret
  // stays put after them.
  TTextCaretPos Caret;
  // Changed by SetSelection, Select or the test. ClearSelection, SelectAll and DeleteSelection
  // leave it as it is, so HasSelection can still be true after a logged "ClearSelection".
  TTextSelectionRange Selection;
  // Changed by SetSearchRange or the test; ClearSearchRange and SelectionToSearchRange only log.
  TTextSelectionRange SearchRange;
  // Run by CommandDone and DataModified after noting their call.
  std::function<void()> OnFollowUp;
  // What the data handed over.
  std::vector<std::unique_ptr<TVXEditorData>> Kept;

  // A default rectangle, unrelated to where Caret is.
  TRect GetCaretRect() const override { return {}; }
  // Hands out the field itself, so a reference kept across SetCaret shows the new position. Copy
  // it to compare before and after. The same goes for the two range getters below.
  const TCaretPos& GetCaret() const override { return Caret; }
  void SetCaret(const TCaretPos& pos) override;
  const TSelectionRange& GetSearchRange() const override { return SearchRange; }
  void SetSearchRange(const TSelectionRange& range) override;
  const TSelectionRange& GetSelection() const override { return Selection; }
  void SetSelection(const TSelectionRange& range) override;
  // Caret and the ranges are not reset, so they may point beyond the end of newly attached data
  // until the test changes them.
  void DataReset() override { Note("DataReset"); }
  // Keeps no count and holds nothing back. Whether Lock and Unlock pair up can be seen only from
  // their order in the log.
  void Lock() override { Note("Lock"); }
  void Unlock() override { Note("Unlock"); }
  void CommandDone() override;
  void DataModified(bool keepStructure) override;
  std::unique_ptr<TVXViewableEditor> Clone(TVXEditorBaseView* view) const override;
  std::unique_ptr<TVXViewableEditor> CloneSettings(TVXEditorBaseView* view) const override;
  void RebuildLines(std::vector<int>&, const TSelectionRange*, bool) override;
  // There is no thread behind this, so it returns at once; StopThreads is the same.
  void StopParagraphThread() override { Note("StopParagraphThread"); }
  void UpdateMetrics() override { Note("UpdateMetrics"); }
  void GetScrollInfo(int bar, TScrollInfo& info, int& scale) override;
  void ViewResized() override { Note("ViewResized"); }

  // Commands without parameters leave out the second argument, which makes the entry the bare
  // name, "Backspace".
  void Backspace() override { Command("Backspace"); }
  void BeheadLine() override { Command("BeheadLine"); }
  void BeheadWord() override { Command("BeheadWord"); }
  // Refuses any source and position, so a caller that asks first takes its path for a rejected
  // drop.
  bool CanDropFrom(TVXViewableEditor&, const TCaretPos&) override { return false; }
  void CaretDown(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                 bool rectangular) override;
  void CaretEnd(bool wholeText, bool wholePage, bool expandSel, bool rectangular) override;
  void CaretHome(bool wholeText, bool wholePage, bool expandSel, bool rectangular) override;
  void CaretLeft(bool wholeUnit, bool expandSel, bool rectangular) override;
  void CaretRight(bool wholeUnit, bool expandSel, bool rectangular) override;
  void CaretUp(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
               bool rectangular) override;
  void CaretToPoint(int x, int y) override;
  void ClearSearchRange() override { Command("ClearSearchRange"); }
  void ClearSelection() override { Command("ClearSelection"); }
  // The four case conversions are noted without a macro scope, so they do not pass through the
  // macro hook as the commands around them do.
  void ConvertUppercase() override { Note("ConvertUppercase"); }
  void ConvertLowercase() override { Note("ConvertLowercase"); }
  void ConvertTitleCase() override { Note("ConvertTitleCase"); }
  void ConvertInvertCase() override { Note("ConvertInvertCase"); }
  void CopyToClipboard(bool append) override;
  void CutToClipboard(bool append) override;
  void DeleteChar() override { Command("DeleteChar"); }
  void DeleteLine() override { Command("DeleteLine"); }
  void DeleteSelection() override { Command("DeleteSelection"); }
  void DropText(const TCaretPos& position, WideStringView text, bool select, bool rectangular,
                bool indent) override;
  void DropTextBeforeAfter(const TCaretPos& position, WideStringView before,
                           WideStringView after, bool select, bool indent) override;
  // Calls CaretHome and InsertString, as a command built on others does.
  void DuplicateLine() override;
  // The target is neither read nor logged, so null is fine here; MoveSelection treats its target
  // the same way.
  void DuplicateSelection(const TCaretPos*) override { Command("DuplicateSelection"); }
  void ExpandSelection(bool fixedStart, bool rectangular) override;
  // No point maps to a position, so code under test gets null and must cope with it.
  std::unique_ptr<TCaretPos> PointToCaretPos(int, int, bool, bool) override { return nullptr; }
  TRect CaretPosToPoint(const TCaretPos&) override { return {}; }
  TRect GetSelectionPoints() override { return {}; }
  // Follows the field: giving SearchRange two different ends is what makes this true. HasSelection
  // works likewise on Selection.
  bool HasSearchRange() const override { return !SearchRange.IsEmpty(); }
  bool HasSelection() const override { return !Selection.IsEmpty(); }
  void InsertPageBreak() override { Command("InsertPageBreak"); }
  void InsertRectangularString(WideStringView s) override;
  void InsertString(WideStringView s) override;
  void InsertTypedChar(char c) override;
  void InsertTypedCharWide(WideChar c) override;
  void InsertTypedText(WideStringView text) override;
  void InstantSearch(bool backward) override;
  void MoveSelection(const TCaretPos*) override { Command("MoveSelection"); }
  void NewLine() override { Command("NewLine"); }
  void PasteFromClipboard(bool swap) override;
  void Select(const TCaretPos& from, const TCaretPos& to, bool rectangular) override;
  void SelectAll() override { Command("SelectAll"); }
  void SelectFullParas() override { Command("SelectFullParas"); }
  void SelectFullUnits() override { Command("SelectFullUnits"); }
  void SelectionToSearchRange() override { Note("SelectionToSearchRange"); }
  void Tab(bool backward) override;
  // Source, position and flag are left out of the entry, and the source model is not touched.
  void DropMove(TVXViewableEditor&, const TCaretPos&, bool) override { Note("DropMove"); }
  void TruncateLine() override { Command("TruncateLine"); }
  void TruncateWord() override { Command("TruncateWord"); }
  // Code that scrolls only when the caret is out of view takes its path without scrolling.
  bool IsCaretInView() override { return true; }
  void MoveCaretIntoView() override { Note("MoveCaretIntoView"); }
  void ScrollCaretIntoView() override { Note("ScrollCaretIntoView"); }
  void SelectionChanged() override { Note("SelectionChanged"); }
  void InvalidateCaretLine(const TRect& rect) override;
  // The arguments are not logged, so a test can tell that painting was asked for but not from
  // where.
  void PaintFrom(int, int, bool) override { Note("PaintFrom"); }
  // Noted as "Scroll <directions> ByPage=1 ToEnd=1 Count=n"; answers
  // ScrollResult.
  bool Scroll(unsigned directions, bool byPage, bool toEnd, int count) override;
  // One answer for all directions and counts, false until a test sets it. It does not change by
  // itself after a number of calls, so a loop that scrolls while the answer is true needs another
  // way to end.
  bool ScrollResult = false;
  // What GetScrollInfo answers for both bars.
  TScrollInfo ScrollInfo;
  // Starts at 1, so positions are unscaled unless a test asks for more.
  int ScrollScale = 1;
  void JumpToItem(bool upward) override;
  void SetHorzScrollPos(std::int64_t pos) override;
  void SetVertScrollPos(std::int64_t pos) override;
  void ScrollToCaret() override { Note("ScrollToCaret"); }
  void ScrollToCaretCentered(bool) override { Note("ScrollToCaretCentered"); }
  void UpdateCaretRect() override { Note("UpdateCaretRect"); }

  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) override;
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) override;
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override;
  void StopThreads() override { Note("StopThreads"); }
  // Reads the same field as GetCaret, so the two agree.
  std::int64_t GetCaretOffset() const override { return Caret.Offset; }
  void ClampOffset(std::int64_t offset) override;
  // The start as set, not the lower end: after Select from 5 to 2 this gives 5 and GetSelEnd gives
  // 2.
  std::int64_t GetSelStart() const override { return Selection.Start.Offset; }
  std::int64_t GetSelEnd() const override { return Selection.End.Offset; }
  void InsertDataAt(const TCaretPos&, std::unique_ptr<TVXEditorData>&, bool, bool, bool) override;
  void InsertData(std::unique_ptr<TVXEditorData>&, const std::string&) override;
  void InsertFile(std::unique_ptr<TVXEditorData>&, const std::string&) override;
  // No state is kept between begin and end; matches replaced in between appear as plain entries in
  // the log.
  void BeginReplaceAll() override { Note("BeginReplaceAll"); }
  void EndReplaceAll() override { Note("EndReplaceAll"); }
  void ReplaceMatch(std::int64_t&, std::int64_t&, std::unique_ptr<TVXEditorData>) override;
  void ReplaceSelection(std::unique_ptr<TVXEditorData>) override;
  void Find(bool, bool, TVXDataCursor&, TVXDataCursor&, std::int64_t&, std::int64_t&, bool&,
            bool&) override;
  void FindNext(TVXDataCursor&, TVXDataCursor&, std::int64_t&, std::int64_t&, bool,
                bool&) override;
  void FindPrevious(TVXDataCursor&, TVXDataCursor&, std::int64_t&, std::int64_t&, bool,
                    bool&) override;
  bool FindNextInRange(TVXDataCursor&, TVXDataCursor&, std::int64_t, std::int64_t&,
                       std::int64_t&) override;
  bool FindPreviousInRange(TVXDataCursor&, TVXDataCursor&, std::int64_t, std::int64_t&,
                           std::int64_t&) override;
  // Null even while HasSelection is true, so callers must check the pointer rather than rely on
  // the selection.
  std::unique_ptr<TVXEditorData> GetSelectedData() override { return nullptr; }
  void SelectOffsets(bool rectangular, std::int64_t a, std::int64_t b) override;

 private:
  // The one place where entries join Calls, which keeps them in call order. There is no lock, so
  // calls must not come from two threads at once.
  void Note(std::string call) { Calls.push_back(std::move(call)); }
  // A command without inner calls: recorded when a macro records, noted
  // with its parameters.
  void Command(std::string_view name, const TMacroScope::TParams& params = nullptr);
};

// A view that notes what its model tells it.
class TRecordingView final : public TVXEditorBaseView {
 public:
  explicit TRecordingView(IViewHost& host) : TVXEditorBaseView(host) {}
  // Filled by the overrides below in the order the view is told, and independent of the log of a
  // stub model.
  std::vector<std::string> Events;
  // The events joined by " ", then cleared.
  std::string TakeEvents();

  // This and the three overrides below only add their word and do not call the base. SetTextRect
  // does, because the view has to know its rectangle.
  void UpdateScrollBars() override { Events.push_back("scrollbars"); }
  void DoCaretMoved() override { Events.push_back("caret"); }
  void DoSelectionMoved() override { Events.push_back("selection"); }
  void DoDataChanged() override { Events.push_back("data"); }
  void SetTextRect(const TRect& rect) override;
};

}  // namespace scandroft::test
