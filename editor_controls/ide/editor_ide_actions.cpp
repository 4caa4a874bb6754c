// What the user does to folds (box clicks, caret moves into hidden lines),
// the fold timer, line marks and paragraph styles, resets and clones.
#include <algorithm>

#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/ide/file_navigator_parser.h"
#include "editor_controls/ide/indent_folding.h"
#include "editor_model/base_view.h"
#include "editor_model/timers.h"
#include "editor_model/update_scope.h"

namespace scandroft {

// ---- Line marks and paragraph styles ----

std::int32_t TVXEditorIDE::LineMarkNumber(std::int32_t paragraph) const {
  // Lower numbers win: if marks 2 and 5 sit on the same paragraph, the answer is 2. The result
  // counts from 1, so 0 is free to mean no mark. Unset slots hold -1, so the paragraph asked for
  // must be 0 or more.
  for (int i = 0; i < kLineMarkCount; ++i)
    if (LineMarks[static_cast<std::size_t>(i)] == paragraph) return i + 1;
  return 0;
}

bool TVXEditorIDE::LineMarkNumberSet() const {
  return std::any_of(LineMarks.begin(), LineMarks.end(), [](std::int32_t m) { return m >= 0; });
}

// Mark numbers count from 1 and map to slot number - 1; numbers out of range are ignored. A
// negative paragraph of whatever size is stored as -1, which clears the mark.
void TVXEditorIDE::SetLineMark(std::int32_t number, std::int32_t paragraph) {
  if (number < 1 || number > kLineMarkCount) return;
  LineMarks[static_cast<std::size_t>(number - 1)] = paragraph < 0 ? -1 : paragraph;
  InvalidatePageFromAnyThread();
}

// Paragraph styles are dropped in either case; clearMarks decides only about the line marks.
void TVXEditorIDE::ResetLineMarks(bool clearMarks) {
  FParagraphStyles.clear();
  if (clearMarks) LineMarks.fill(-1);
  InvalidatePageFromAnyThread();
}

// An empty table means no styles and stays empty. Growing is done at once, cutting waits for
// complete tables: with 10 styles and 4 paragraphs scanned so far all 10 stay, and once the scan
// ends at 4 the rest is cut. The minimum of 1 keeps the table from turning empty here.
void TVXEditorIDE::FitParagraphStyles() {
  if (FParagraphStyles.empty()) return;
  // While the tables fill, styles of paragraphs not scanned yet stay.
  const auto count = static_cast<std::size_t>(std::max(ParagraphRecCount(), 1));
  if (TablesComplete() || FParagraphStyles.size() < count) FParagraphStyles.resize(count, 0u);
}

void TVXEditorIDE::SetParagraphStyle(std::int32_t paragraph, std::uint32_t style) {
  if (paragraph < 0) return;
  TScanWait wait(*this);
  // The wait has to come before the count is read, or a style for a paragraph not scanned yet
  // would be dropped as out of range.
  wait.ForParagraph(paragraph);
  if (paragraph >= ParagraphRecCount()) return;
  if (FParagraphStyles.empty()) FParagraphStyles.assign(static_cast<std::size_t>(ParagraphRecCount()), 0u);
  FParagraphStyles[static_cast<std::size_t>(paragraph)] = style;
  InvalidatePageFromAnyThread();
}

// ---- The margin ----

void TVXEditorIDE::WrapWidthChanged() {
  TVXEditorBaseView* view = View();
  const bool foldArea = view && view->HasFoldingArea;
  const std::int32_t areaWidth = std::max(FAvgCharWidth, FoldAreaWidth);
  if (NumberLines() != numNone && view) {
    // Four digits, one more for every tenfold beyond 9,999 numbers.
    const std::int32_t digit = DigitWidth();
    FMarginWidth = (foldArea ? areaWidth : FAvgCharWidth) + 4 * digit + digit / 2;
    FMarginDigits = 4;
    // For 123,456 numbers n runs 12, 1, 0, so two digits are added and the margin holds six. The
    // sum is taken in 64 bits so that a large offset can't overflow it.
    for (std::int64_t n = (std::int64_t(LineRecCount()) + NumberLinesOffset) / 10000; n > 0; n /= 10) {
      FMarginWidth += digit;
      ++FMarginDigits;
    }
  } else {
    FMarginDigits = 0;
    FMarginWidth = foldArea ? areaWidth : 0;
  }
  FHeaderHeight = FColumnHeaderMode != 0 ? FLineHeight : 0;
  FoldsChanged();  // the lines may wrap anew
  UpdateTextRect();
}

// ---- Collapsing and expanding ----

TRect TVXEditorIDE::FoldArea() const {
  // The area takes the right end of the margin, below the column header. Without a view or margin
  // the rectangle is empty, and Inside then fails for every point.
  if (!View() || FMarginWidth <= 0) return {};
  const TRect& page = View()->PageRect;
  const std::int32_t right = page.Left + FMarginWidth;
  return {right - std::max(FAvgCharWidth, FoldAreaWidth), page.Top + FHeaderHeight, right,
          page.Bottom};
}

// The start list is ordered by FirstParagraph, so the search can stop at the first fold that isn't
// before the paragraph. The pointer goes into the live list: hold FFoldLock from the call until
// you are done with it, as both mouse methods do.
TFoldingPoint* TVXEditorIDE::FoldWithHeader(std::int32_t paragraph) const {
  TFoldingPoint* fold = FFirstFold;
  while (fold && fold->FirstParagraph < paragraph) fold = fold->NextByStart;
  return fold && fold->FirstParagraph == paragraph ? fold : nullptr;
}

namespace {

// Right and bottom edges are outside, so adjoining rectangles never both claim a point.
bool Inside(const TRect& r, int x, int y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

}  // namespace

// Presses outside the fold area go to the base class. Inside it, true means the row has a fold
// header, and the press toggled it or was the second half of a double click.
bool TVXEditorIDE::MarginMouseDown(TMouseButton button, TShift shift, int x, int y) {
  if (button != TMouseButton::mbLeft || !Inside(FoldArea(), x, y))
    return TVXEditorSyntax::MarginMouseDown(button, shift, x, y);
  if (!FFirstFold || !Data() || LineRecCount() < 2) return false;
  TCriticalSectionGuard guard(FFoldLock);
  const std::int32_t line = RowFromY(y);
  const std::int32_t paragraph = ParagraphFromOffset(LineStart(line));
  // A wrapped paragraph takes several rows, and its box counts for the first one only; a press on
  // a continuation row returns false.
  if (Paragraphs()[paragraph].Start != LineStart(line)) return false;
  TFoldingPoint* fold = FoldWithHeader(paragraph);
  if (!fold) return false;
  if (shift & ssDouble) return true;  // the first press toggled it
  if (fold->Collapsed) {
    fold->Collapsed = false;
    FoldsChanged();
    // Expanding moves nothing above the header, so painting from the clicked row down is enough.
    PaintLine(line, PageLastLine());
    UpdateCaretRect();
    NotifyScrollBars();
  } else {
    fold->Collapsed = true;
    FoldsChanged();
    TUpdateScope update(*this, false);
    // Top line, selection and caret must leave the hidden lines before the repaint, which compares
    // the header's line with TopLine.
    MoveOutOfFold(fold->FirstParagraph, fold->LastParagraph);
    RepaintFromParagraph(fold->FirstParagraph);
  }
  return true;
}

// Makes the same tests as MarginMouseDown, so the hand shows just where a press would toggle a
// fold. Keep the two in step.
TCursorKind TVXEditorIDE::GetCursorAt(int x, int y) {
  if (FFirstFold && Data() && LineRecCount() >= 2 && Inside(FoldArea(), x, y)) {
    TCriticalSectionGuard guard(FFoldLock);
    const std::int32_t line = RowFromY(y);
    const std::int32_t paragraph = ParagraphFromOffset(LineStart(line));
    if (Paragraphs()[paragraph].Start == LineStart(line) && FoldWithHeader(paragraph))
      return crHandPoint;
  }
  return TVXEditorSyntax::GetCursorAt(x, y);
}

void TVXEditorIDE::MoveOutOfFold(std::int32_t first, std::int32_t last) {
  TVXEditorData& data = *Data();
  TScanWait wait(*this);
  // One paragraph beyond the fold is needed, because the hidden range ends at that paragraph's
  // start.
  wait.ForParagraph(last + 1);
  const std::int32_t headerLine = FirstLineOfParagraph(first);
  const TVXLineRec& next = Lines()[headerLine + 1];
  // Hidden: from the end of the header's first line to the fold's end.
  const std::int64_t hideStart = next.Start - data.LineBreakLengths[next.BreakBefore];
  const std::int64_t hideEnd = Paragraphs()[std::min(last + 1, ParagraphRecCount() - 1)].Start;
  auto hidden = [&](std::int64_t at) { return at >= hideStart && at < hideEnd; };
  const std::int64_t top = LineStart(TopLine());
  if (top > hideStart && top < hideEnd) SetTopLine(headerLine);
  if (HasSelection()) {
    const TTextSelectionRange& sel = Selection();
    std::int64_t anchor = sel.Start.Offset, end = sel.End.Offset;
    // Unlike hidden, this counts hideEnd as inside, so a selection that covers exactly the hidden
    // text is cleared and not left with nothing visible.
    auto within = [&](std::int64_t at) { return at >= hideStart && at <= hideEnd; };
    if (sel.Rectangular ? hidden(anchor) || hidden(end) : within(anchor) && within(end)) {
      ClearSelection();
    } else if (hidden(anchor) || hidden(end)) {
      auto out = [&](std::int64_t& at, std::int64_t other) {
        // With 10 to 50 hidden, a selection from 30 to 80 becomes 50 to 80, and one from 5 to 30
        // becomes 5 to 10: the visible part survives and the direction is kept.
        if (hidden(at)) at = other > hideEnd ? hideEnd : hideStart;
      };
      out(anchor, end);
      out(end, anchor);
      WrapPointHint = headerLine;
      SelectOffsets(false, anchor, end);
    }
  }
  // The selection is already out of the fold here, so its end is a visible place for the caret.
  // Without one, the caret goes to the end of the header's first line, which ExpandFoldsAtCaret
  // treats as visible and so doesn't reopen the fold.
  if (hidden(Caret().Offset)) {
    if (HasSelection()) {
      SetCaret(Selection().End);
    } else {
      WrapPointHint = headerLine;
      SetCaret(*CaretPosFromOffset(hideStart));
    }
  }
}

void TVXEditorIDE::RepaintFromParagraph(std::int32_t paragraph) {
  const std::int32_t line = FirstLineOfParagraph(paragraph);
  const std::int32_t pageLast = PageLastLine();
  if (line >= TopLine() && line <= pageLast) {
    // The top line that still fills the page, found by stepping back a page of visible lines from
    // the end. If collapsing left the view below it, the view scrolls up; otherwise painting from
    // the header down will do.
    const std::int32_t highest = MoveVisibleLine(LineRecCount() - 1, -LinesPerPage(), -1);
    if (highest < TopLine()) {
      SetTopLine(highest);
    } else {
      PaintLine(line, pageLast);
      UpdateCaretRect();
    }
  }
  NotifyScrollBars();
}

// Opens every collapsed fold that hides the caret, nested ones included. The pending flag is
// cleared first, so even an early return settles a postponed request.
void TVXEditorIDE::ExpandFoldsAtCaret() {
  FExpandPending = false;
  if (!FFirstFold || !Data() || LineRecCount() < 2) return;
  const std::int64_t offset = Caret().Offset;
  TCriticalSectionGuard guard(FFoldLock);
  std::int32_t paragraph;
  bool onFirstLine;
  {
    TScanWait wait(*this);
    wait.ForOffset(offset);
    paragraph = ParagraphFromOffset(offset);
    // The early return above guarantees at least two line records, which keeps the upper bound of
    // the clamp from going below 0.
    const std::int32_t line = std::clamp(Caret().Line, 0, LineRecCount() - 2);
    onFirstLine = LineStart(line) <= Paragraphs()[paragraph].Start;
  }
  bool expanded = false;
  // With the caret in paragraph 12, folds 5 to 20 and 10 to 15 both open, while one that starts at
  // 13 ends the loop. A fold that ends before 12 is merely skipped, as a later one may still
  // contain the caret.
  for (TFoldingPoint* fold = FFirstFold; fold && fold->FirstParagraph <= paragraph;
       fold = fold->NextByStart) {
    if (!fold->Collapsed || fold->LastParagraph < paragraph) continue;
    if (fold->FirstParagraph == paragraph && onFirstLine) continue;  // the visible header line
    fold->Collapsed = false;
    expanded = true;
  }
  if (!expanded) return;
  FoldsChanged();
  SelectionChanged();
  NotifyScrollBars();
}

// During an update the caret may move several times, so the folds wait for UpdateView, which opens
// them before the base class updates the view.
void TVXEditorIDE::NotifyCaretMoved() {
  if (NotUpdating())
    ExpandFoldsAtCaret();
  else
    FExpandPending = true;
  TVXEditorSyntax::NotifyCaretMoved();
}

void TVXEditorIDE::UpdateView(bool redraw) {
  if (FExpandPending) ExpandFoldsAtCaret();
  TVXEditorSyntax::UpdateView(redraw);
}

// ---- Fold timer ----

bool TVXEditorIDE::FoldTimerActive() const { return FFoldTimer && FFoldTimer->Active(); }

// Setting the count back to zero makes the wait start over, so a series of changes leads to one
// run after the last of them.
void TVXEditorIDE::RestartFoldTimer() {
  if (!FFoldTimer) return;
  FFoldTimerTicks = 0;
  FFoldTimer->Start(kFoldTimerInterval);
}

void TVXEditorIDE::FoldTimerTick() {
  if (++FFoldTimerTicks < kFoldTimerTicks) return;
  if (FFoldTimer) FFoldTimer->Stop();
  StartFoldSources();
}

void TVXEditorIDE::StartFoldSources() {
  StartNavigatorParse();
  StartIndentFolding();
}

// ---- Indentation folding ----

void TVXEditorIDE::StartIndentFolding() {
  if (FIndentFoldingPending || !FoldingEnabled || !FoldByIndentation || !Data() ||
      Data()->Size == 0)
    return;
  FreeIndentThread();
  // A model that isn't on display does no work now; StartParagraphThread picks up the pending
  // request.
  if (!ViewShowsThis()) {
    FIndentFoldingPending = true;
    return;
  }
  // The run reads no setting of the model: it gets copies.
  TIndentSettings settings{TabSize(), ColumnLeaders(), LinesPerPage()};
  // The generation travels with the run so that TakeIndentFolds can tell whether the text has
  // changed since.
  FIndentThread = new TVXEditorFoldingIndentThread(*this, std::move(settings), FEditGeneration);
  FIndentThread->Start();
}

void TVXEditorIDE::FreeIndentThread() {
  if (!FIndentThread) return;
  FIndentThread->Abandon();
  delete FIndentThread;  // stops and waits; clears FIndentThread
}

void TVXEditorIDE::IndentThreadGone(const TVXEditorFoldingIndentThread* thread) {
  // The comparison keeps a thread that is no longer the current one from clearing the pointer to
  // its successor.
  if (FIndentThread == thread) FIndentThread = nullptr;
}

void TVXEditorIDE::TakeIndentFolds(std::uint64_t generation,
                                   const std::vector<std::int64_t>& firsts,
                                   const std::vector<std::int64_t>& lasts) {
  // A run started at generation 7 is dropped if an edit has raised the count to 8, since its
  // paragraph numbers may no longer fit.
  if (generation != FEditGeneration) return;
  TCriticalSectionGuard guard(FFoldLock);
  // New ranges replace the expanded folds; the ones the user collapsed stay.
  RemoveFolds(false);
  if (!firsts.empty()) ApplyFoldRanges(firsts, lasts, false);
}

void TVXEditorIDE::PauseParagraphThread() {
  // Both tests must run before the timer is stopped: a ticking timer also stands for work still
  // owed, and that would be lost.
  if (FoldByIndentation && FoldingEnabled && (FIndentThread || FoldTimerActive()))
    FIndentFoldingPending = true;
  if (FNavigator && (IsParserRunning(*FNavigator) || FoldTimerActive()))
    FNavigatorParsePending = true;
  if (FFoldTimer) FFoldTimer->Stop();
  TVXEditorSyntax::PauseParagraphThread();
}

void TVXEditorIDE::StartParagraphThread() {
  if (FNavigatorParsePending) {
    // Clear the flag before the call, because the start method returns at once while it is set.
    // The same holds for the indentation run below.
    FNavigatorParsePending = false;
    StartNavigatorParse();
  }
  if (FIndentFoldingPending) {
    FIndentFoldingPending = false;
    StartIndentFolding();
  }
  TVXEditorSyntax::StartParagraphThread();
}

void TVXEditorIDE::StopThreads() {
  if (FNavigator) StopParser(*FNavigator);
  FreeIndentThread();
  TVXEditorSyntax::StopThreads();
}

// ---- Resets ----

void TVXEditorIDE::DataReset() {
  // Raised before anything else, so results from the old text no longer match. The fold sources
  // start last, after the base class has dealt with the new data.
  ++FEditGeneration;
  FoldsChanged();
  if (FFoldTimer) FFoldTimer->Stop();
  FreeIndentThread();
  ResetNavigator();
  ClearFolds();
  ResetLineMarks(true);
  TVXEditorSyntax::DataReset();
  if (Data() && Data()->Size > 0) StartFoldSources();
}

void TVXEditorIDE::DataModified(bool keepStructure) {
  ++FEditGeneration;
  FoldsChanged();
  if (FFoldTimer) FFoldTimer->Stop();
  FreeIndentThread();
  ResetNavigator();
  // Folds and marks are kept by paragraph number, so they can stay only if the caller vouches that
  // the paragraphs are unchanged.
  if (!keepStructure) {
    ClearFolds();
    ResetLineMarks(true);
  }
  TVXEditorSyntax::DataModified(keepStructure);
  if (Data() && Data()->Size > 0) StartFoldSources();
}

void TVXEditorIDE::DataAppended(std::unique_ptr<TVXEditorData> inserted) {
  ++FEditGeneration;
  // The base class goes first, because FitParagraphStyles sizes the styles by the paragraph count.
  // Existing folds stay, and the timer puts off the new search while more text comes in.
  TVXEditorSyntax::DataAppended(std::move(inserted));
  FoldsChanged();
  FitParagraphStyles();
  if (FoldingEnabled) RestartFoldTimer();
}

void TVXEditorIDE::ReloadLines() {
  ++FEditGeneration;
  TVXEditorSyntax::ReloadLines();
  FoldsChanged();
  if (FoldingEnabled) RestartFoldTimer();
}

void TVXEditorIDE::BuildParagraphTable(bool background) {
  TVXEditorSyntax::BuildParagraphTable(background);
  FoldsChanged();
}

void TVXEditorIDE::BuildWrapTable(bool background) {
  TVXEditorSyntax::BuildWrapTable(background);
  FoldsChanged();
}

// ---- Clones ----

std::unique_ptr<TVXViewableEditor> TVXEditorIDE::Clone(TVXEditorBaseView* view) const {
  std::unique_ptr<TVXViewableEditor> clone = TVXEditorSyntax::Clone(view);
  // The cast relies on the base class creating an object of this class for the clone.
  auto& ide = static_cast<TVXEditorIDE&>(*clone);
  CopyFoldSettingsTo(ide);
  ide.FParagraphStyles = FParagraphStyles;
  TCriticalSectionGuard guard(FFoldLock);
  TFoldingPoint* lastByStart = nullptr;
  for (const TFoldingPoint* fold = FFirstFold; fold; fold = fold->NextByStart) {
    auto* copy = new TFoldingPoint(fold->FirstParagraph, fold->LastParagraph, fold->Level,
                                   fold->Collapsed);
    (lastByStart ? lastByStart->NextByStart : ide.FFirstFold) = copy;
    lastByStart = copy;
    // The end order by the insertion rule: behind every fold ending at or after it.
    TFoldingPoint* e = ide.FFirstFoldByEnd;
    // The list runs from the largest end to the smallest. With ends 20 and 15 present, 17 goes
    // between them, a second 20 goes behind the first, and 25 clears e and becomes the new head.
    if (e && copy->LastParagraph > e->LastParagraph) e = nullptr;
    while (e && e->NextByEnd && e->NextByEnd->LastParagraph >= copy->LastParagraph) e = e->NextByEnd;
    TFoldingPoint*& link = e ? e->NextByEnd : ide.FFirstFoldByEnd;
    copy->NextByEnd = link;
    link = copy;
  }
  return clone;
}

std::unique_ptr<TVXViewableEditor> TVXEditorIDE::CloneSettings(TVXEditorBaseView* view) const {
  std::unique_ptr<TVXViewableEditor> clone = TVXEditorSyntax::CloneSettings(view);
  CopyFoldSettingsTo(static_cast<TVXEditorIDE&>(*clone));
  return clone;
}

void TVXEditorIDE::CopyFoldSettingsTo(TVXEditorIDE& clone) const {
  clone.FoldingEnabled = FoldingEnabled;
  clone.FoldByIndentation = FoldByIndentation;
  clone.FoldAreaWidth = FoldAreaWidth;
  clone.StyleColors = StyleColors;
  clone.FirstColumnNumber = FirstColumnNumber;
  clone.SetColumnHeaders(&FColumnHeaders);
  clone.FHeaderText = FHeaderText;
  clone.FColumnHeaderMode = FColumnHeaderMode;
  // Must stay last, since the margin and header height are worked out from the values copied
  // above.
  clone.WrapWidthChanged();
}

}  // namespace scandroft
