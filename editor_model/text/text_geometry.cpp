// Columns and caret placement: offsets to display columns and back, tab
// expansion, column spans, and the three ways to set a position.
#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_undo.h"
#include "editor_model/text/text_walker.h"
#include "editor_model/update_scope.h"

namespace scandroft {

// ---- Font ----

void TVXEditorText::MeasureFont() {
  // Pixel marks hold widths in the old font, so they go before anything is measured again.
  ForgetPixelMarks();
  TVXEditorBaseView* view = View();
  TFontMetricsOverhangArray& overhangs = OverhangTable();
  // Takes the overhang from the table, and asks the view to measure only characters whose entry
  // still holds the not-measured value.
  auto overhang = [&](WideChar ch) {
    int value = overhangs[ch];
    return value != kOverhangNotMeasured ? value : view->MeasureCharOverhang(overhangs, ch);
  };
  FAvgCharWidth = TableWidth(u'x');
  FLineHeight = view->GetFontInfo(u"AJjYy_");
  // A narrow and a wide letter of equal width are taken as the sign of a fixed-width font.
  FMonospaced = TableWidth(u'i') == TableWidth(u'M');
  FParaMarkWidth = TableWidth(0x00B6) + overhang(0x00B6);
  FSpaceWidth = TableWidth(u' ');
  FTabMarkWidth = TableWidth(0x00BB);
  FDotWidth = TableWidth(0x00B7);
  FShownSpaceWidth = FShowSpaces ? FDotWidth : FSpaceWidth;
  FSpaceOverhang = overhang(u' ');
  FTabMarkOverhang = overhang(0x00BB);
  FDotOverhang = overhang(0x00B7);
  FShownSpaceOverhang = FShowSpaces ? FDotOverhang : FSpaceOverhang;
}

void TVXEditorText::UpdateMetrics() {
  if (!View()) return;
  // The order matters: the page's line count below divides by the line height that this call sets.
  MeasureFont();
  WrapWidthChanged();
  FTextHeight = View()->PageRect.Height() - FHeaderHeight;
  // A page 500 high with lines of 16 holds 31 whole lines. The count kept for paging is at least
  // 1, so paging still moves when the view is lower than one line.
  std::int32_t lines = FLineHeight > 0 ? FTextHeight / FLineHeight : 0;
  FLinesPerPage = std::max(lines, 1);
  if (lines < 1 || !Data() || Data()->Size == 0) return;
  {
    TUpdateScope update(*this);
    if (FWordWrap == -1) {
      FMaxLineWidth = 0;
      RewrapKeepingTop();
    }
    // Rewrapping may have left fewer lines, so the top line is pulled back to the last one, or to
    // 0 when there is none.
    FTopLine = std::min(FTopLine, std::max(LastLine(), 0));
    // A rectangular selection relies on columns lining up, which they don't in a proportional
    // font.
    if (!FMonospaced && FSelection.Rectangular) ClearSelection();
    ScrollToCaret();
    if (ViewHasWindow()) SelectionChanged();
  }
  NotifyScrollBars();
}

// ---- Columns ----

const std::vector<TVXEditorText::TColumnMark>* TVXEditorText::ColumnMarksFor(
    std::int64_t from, std::int32_t startCol) const {
  // Marks apply only to a walk over the same data at the same size, from the same offset and start
  // column; any difference makes them unusable.
  const TColumnMarks& marks = FColumnMarks;
  if (!marks.Data || marks.Data != Data() || marks.Size != Data()->Size || marks.From != from ||
      marks.StartColumn != startCol)
    return nullptr;
  return &marks.Marks;
}

void TVXEditorText::PassColumnMark(std::int64_t from, std::int32_t startCol, std::int64_t offset,
                                   std::int32_t column, WideChar previous) {
  if (!ColumnMarksFor(from, startCol)) {
    // A short walk from elsewhere leaves the marks of a long line alone.
    if (offset - from < kColumnMarkStep) return;
    // The marks serve one walk origin at a time, so a long walk from elsewhere throws the old ones
    // out and takes over the key.
    FColumnMarks.Marks.clear();
    FColumnMarks.Data = Data();
    FColumnMarks.Size = Data()->Size;
    FColumnMarks.From = from;
    FColumnMarks.StartColumn = startCol;
  }
  std::vector<TColumnMark>& marks = FColumnMarks.Marks;
  // Marks are only appended, and at least one step apart. That keeps them rising by offset, as the
  // binary searches need, and stops a repeated walk from adding duplicates.
  const std::int64_t last = marks.empty() ? from : marks.back().Offset;
  if (offset - last >= kColumnMarkStep) marks.push_back({offset, column, previous});
}

namespace {

// The last of marks (rising by offset and by column) at or before offset
// whose column is below column.
template <class TMark>
const TMark* LastMarkBefore(const std::vector<TMark>& marks, std::int64_t offset,
                            std::int32_t column) {
  // Takes the earlier of the two bounds and steps back one. For marks at offsets 100, 200 and 300
  // with columns 100, 210 and 310, offset 250 and column 205 allow the first mark only, as the
  // second is already past the column.
  auto byOffset = std::upper_bound(marks.begin(), marks.end(), offset,
                                   [](std::int64_t o, const TMark& m) { return o < m.Offset; });
  auto byColumn = std::lower_bound(marks.begin(), marks.end(), column,
                                   [](const TMark& m, std::int32_t c) { return m.Column < c; });
  auto after = std::min(byOffset, byColumn);
  return after == marks.begin() ? nullptr : &*std::prev(after);
}

}  // namespace

TVXEditorText::TColumnMark TVXEditorText::WalkSeed(std::int64_t from, std::int32_t startCol,
                                                   std::int64_t offset,
                                                   std::int32_t column) const {
  // Without a usable mark the walk starts at its origin, with no previous character.
  TColumnMark seed{from, startCol, 0};
  if (const auto* marks = ColumnMarksFor(from, startCol))
    if (const TColumnMark* mark = LastMarkBefore(*marks, offset, column)) seed = *mark;
  // Measuring walks count columns as well.
  for (const TPixelMarks& pixels : FPixelMarks) {
    if (pixels.From != from || pixels.StartColumn != startCol || pixels.Data != Data() ||
        pixels.Size != Data()->Size)
      continue;
    // A pixel mark replaces the seed only when it lies further along, so the walk has the least
    // left to cover.
    if (const TPixelMark* mark = LastMarkBefore(pixels.Marks, offset, column))
      if (mark->Offset > seed.Offset) seed = {mark->Offset, mark->Column, mark->Previous};
  }
  return seed;
}

void TVXEditorText::KeepMarksBefore(std::int64_t offset, std::int64_t delta) {
  // Call this after the change, with `delta` as the growth in size: marks survive only if their
  // old size plus `delta` gives the present one. Marks at or behind the change go, since text
  // there has moved or differs.
  auto before = [offset](const auto& mark) { return mark.Offset < offset; };
  TColumnMarks& columns = FColumnMarks;
  // A walk that starts at or behind the change has lost its origin, so all its marks are dropped.
  if (columns.Data != Data() || columns.Size + delta != Data()->Size || columns.From >= offset) {
    columns.Data = nullptr;
    columns.Marks.clear();
  } else {
    columns.Marks.erase(std::partition_point(columns.Marks.begin(), columns.Marks.end(), before),
                        columns.Marks.end());
    columns.Size = Data()->Size;
  }
  for (TPixelMarks& pixels : FPixelMarks) {
    if (pixels.Data != Data() || pixels.Size + delta != Data()->Size || pixels.From >= offset) {
      pixels.Data = nullptr;
      pixels.Marks.clear();
      continue;
    }
    pixels.Marks.erase(std::partition_point(pixels.Marks.begin(), pixels.Marks.end(), before),
                       pixels.Marks.end());
    pixels.Size = Data()->Size;
    // Within the line its text end moves with the change (a break put in or
    // taken out moves it elsewhere, and the marks go unused).
    if (pixels.To >= offset) pixels.To += delta;
  }
}

std::int32_t TVXEditorText::ColumnAt(std::int32_t startCol, std::int64_t from,
                                     std::int64_t target) {
  // The largest column sets no limit, so only the offset decides which mark is used.
  const TColumnMark start = WalkSeed(from, startCol, target, INT32_MAX);
  if (start.Offset == target) return start.Column;
  TTextWalker walker(*Data(), *this, start.Offset, Data()->Size, start.Column);
  // Gives the walker the character in front of the mark, as if it had walked there from the start.
  walker.Char = start.Previous;
  do {
    if (!walker.More()) break;
    walker.Read();
    PassColumnMark(from, startCol, walker.End, walker.Column, walker.Char);
    // Plain runs are skipped in strides of at most one step, so that marks are still left along
    // the way, and never beyond the target.
    if (walker.End < target &&
        walker.SkipPlain(std::min(target, walker.End + kColumnMarkStep)))
      PassColumnMark(from, startCol, walker.End, walker.Column, walker.Char);
  } while (walker.End < target);
  return walker.Column;
}

std::int32_t TVXEditorText::ColumnOfPos(const TTextCaretPos& pos) {
  TScanWait wait(*this);
  // The wait comes before the line table is read, as the clamp and the line bounds depend on it.
  wait.ForLine(pos.Line + 1);
  std::int32_t line = std::clamp(pos.Line, 0, std::max(LastLine(), 0));
  std::int64_t lineStart = LineStart(line);
  std::int64_t textEnd = LineTextEnd(line);
  std::int32_t indent = LineIndent(line);
  // Positions at or before the line's start, and all those in an empty line, get the indent as
  // their column.
  if (pos.Offset <= lineStart || textEnd <= lineStart) return indent;
  const std::int64_t target = std::min(pos.Offset, textEnd);
  // Far into a line the caret's cell is measured next: measuring now leaves
  // the pixel marks it goes on from, and gives the column on the way.
  if (View() && target - lineStart >= kFarColumn) {
    // A mark close to the target makes the measuring walk needless, so it runs only when the
    // nearest one is far off as well.
    if (target - WalkSeed(lineStart, indent, target, INT32_MAX).Offset >= kFarColumn)
      MeasureTo(line, target);
  }
  return ColumnAt(indent, lineStart, target);
}

std::int64_t TVXEditorText::OffsetFromColumn(std::int32_t startCol, std::int32_t targetCol,
                                             std::int64_t from, std::int64_t to,
                                             std::int32_t& col, bool nearest) {
  // A walk from the start passes a mark whose column is below the target
  // (every column before it is too), so it may go on from there.
  const TColumnMark seed = WalkSeed(from, startCol, to, targetCol);
  // `col` always matches the returned offset. It may end above the target, when a tab jumps over
  // it, or below, when the text runs out at `to`.
  col = seed.Column;
  std::int64_t result = seed.Offset;
  const WideChar previous = seed.Previous;
  TTextWalker walker(*Data(), *this, result, to, col);
  walker.Char = previous;
  while (col < targetCol && walker.More()) {
    walker.Read();
    PassColumnMark(from, startCol, walker.End, walker.Column, walker.Char);
    if (nearest && walker.Char == u'\t') {
      // For a tab from column 2 to 8, half the span is 3. Target 4 is 2 in and lands before the
      // tab with `col` still 2; target 5 is 3 in and lands behind it at 8.
      std::int32_t before = walker.ColumnBefore;
      // Within the first half of the tab's span: before the tab.
      if (targetCol - before < (walker.Column - before) / 2) return walker.Start;
    }
    col = walker.Column;
    result = walker.End;
    // Plain characters take a column each.
    const std::int64_t columns = std::min<std::int64_t>(targetCol - col, kColumnMarkStep);
    // The stride is no longer than the columns still missing, so skipping can't overshoot the
    // target: from column 10 to 50 it covers at most 40 characters.
    if (columns > 0 && walker.SkipPlain(walker.End + columns)) {
      PassColumnMark(from, startCol, walker.End, walker.Column, walker.Char);
      col = walker.Column;
      result = walker.End;
    }
  }
  // A caret never stands between a character and its marks.
  while (walker.MarkFollows()) {
    // Only the offset moves on here; `col` stays, as these marks take no column of their own.
    walker.Read();
    result = walker.End;
  }
  return result;
}

WideString TVXEditorText::ExpandTabs(WideStringView text, std::int32_t startCol,
                                     bool showMarks) const {
  WideString result;
  result.reserve(text.size());
  std::int32_t col = startCol;
  for (std::size_t i = 0; i < text.size(); ++i) {
    WideChar ch = text[i];
    if (ch == u'\t') {
      // A tab at column 3 with the next stop at 8 fills five cells: the first is the tab sign or a
      // space, the other 8 - 3 - 1 = 4 are spaces.
      std::int32_t next = NextTabStop(col);
      result += showMarks ? WideChar(0x00BB) : u' ';
      result.append(static_cast<std::size_t>(next - col - 1), u' ');
      col = next;
      continue;
    }
    result += showMarks && ch == u' ' ? WideChar(0x00B7) : ch;
    // A combining mark shares the cell of its character, so the column stands still and later tabs
    // keep their stops.
    if (!IsMarkAt(text, i)) ++col;
  }
  return result;
}

void TVXEditorText::MeasureLine(std::int32_t line, std::int32_t leftCol, std::int32_t rightCol,
                                std::int64_t& startOffset, std::int64_t& endOffset,
                                std::int32_t& gap, std::int32_t& pad) {
  TScanWait wait(*this);
  wait.ForLine(line + 1);
  std::int64_t lineStart = LineStart(line);
  std::int64_t lineEnd = LineTextEnd(line);
  // `gap` is the distance from the line's end to the left column, and `pad` the spaces needed to
  // fill the span. A line ending at column 5 with a span of 8 to 12 gives a gap of 3 and a pad of
  // 4.
  gap = 0;
  pad = 0;
  if (lineEnd <= lineStart) {
    startOffset = endOffset = lineStart;
    gap = leftCol;
    pad = rightCol - leftCol;
    return;
  }
  std::int32_t col = 0;
  // For a left column of 0 the walk is skipped and `col` stays 0, which matches the line start.
  startOffset = leftCol >= 1 ? OffsetFromColumn(0, leftCol, lineStart, lineEnd, col, false)
                             : lineStart;
  if (startOffset >= lineEnd && col < leftCol) {  // the line ends left of the span
    startOffset = endOffset = lineEnd;
    gap = leftCol - col;
    pad = rightCol - leftCol;
    return;
  }
  if (col >= rightCol) {  // one tab covers the whole span
    endOffset = startOffset;
    return;
  }
  // The second walk goes on from where the first one stopped, so `col` serves both as its start
  // column and as its result. Ending at 10 with a right column of 12 leaves a pad of 2.
  endOffset = OffsetFromColumn(col, rightCol, startOffset, lineEnd, col, false);
  pad = std::max(rightCol - col, 0);
}

void TVXEditorText::GetSelectedText(WideString& text) {
  text.clear();
  if (FSelection.IsEmpty() || !Data()) return;
  // Within a single line a rectangle covers the same text as an ordinary selection, so the plain
  // range will do.
  if (!FSelection.Rectangular || !FSelection.IsMultiLine()) {
    Data()->GetRangeText(text, FSelection.Start.Offset, FSelection.End.Offset);
    return;
  }
  std::int32_t left, right, bottom, top;
  FSelection.GetColumnRange(left, right, bottom, top);
  WideString piece;
  for (std::int32_t line = top; line <= bottom; ++line) {
    std::int64_t start, end;
    std::int32_t gap, pad;
    MeasureLine(line, left, right, start, end, gap, pad);
    if (end > start) {
      Data()->GetRangeText(piece, start, end);
      text += ExpandTabs(piece, left, false);
    }
    // Short lines are filled with spaces up to the right column, and each row, the last one
    // included, ends in a line break.
    text.append(static_cast<std::size_t>(pad), u' ');
    text += LineBreakTexts[FLineBreakKind];
  }
}

// ---- Setting positions ----

std::unique_ptr<TVXEditorUndoCaretMove> TVXEditorText::BeginCaretMove(const TTextCaretPos& pos) {
  // The comparison is by address: only the editor's own caret is recorded, not a copy of it. This
  // must run before the position changes, as the item takes the present caret as the old one.
  if (&pos != &FCaret || FUndoBatch || !CanAddUndo()) return nullptr;
  return std::make_unique<TVXEditorUndoCaretMove>(*this, FCaret);
}

void TVXEditorText::EndCaretMove(std::unique_ptr<TVXEditorUndoCaretMove> item,
                                 std::int32_t oldLine) {
  if (item) {
    item->SetNewCaret(FCaret);
    Undo->AddUndoItem(std::move(item));
  }
  // The move is recorded before anything is repainted or told of it, and inside an update the
  // caret rectangle is left alone.
  if (NotUpdating()) UpdateCaretRect();
  RepaintActiveLines(oldLine, FCaret.Line);
  NotifyCaretMoved();
}

void TVXEditorText::RepaintActiveLines(std::int32_t oldLine, std::int32_t newLine) {
  if (oldLine == newLine || oldLine < 0 || !View() || !View()->ActiveLineHighlight ||
      !View()->Focused())
    return;
  if (!Data() || Data()->Size == 0) {
    SelectionChanged();
    return;
  }
  // The old line may be gone after a change to the text, so it is repainted only if it still
  // exists.
  if (oldLine <= LastLine()) RepaintLines(oldLine, oldLine);
  RepaintLines(newLine, newLine);
}

void TVXEditorText::SetCaretOffset(TTextCaretPos& pos, bool keepVirtual, std::int64_t offset,
                                   bool keepPreferred) {
  // Offsets past the end count as the end, and without data every offset becomes 0.
  offset = std::min(offset, Data() ? Data()->Size : std::int64_t(0));
  auto item = BeginCaretMove(pos);
  std::int32_t oldLine = pos.Line;
  if (offset <= 0 || LineRecCount() < 2) {
    pos.Offset = 0;
    pos.Line = 0;
    pos.Column = keepVirtual ? pos.VirtualColumns : 0;
    if (!keepVirtual) pos.VirtualColumns = 0;
  } else {
    pos.Offset = offset;
    std::int32_t line = std::min(LineFromOffset(offset), LastLine());
    const TVXLineRec& rec = Lines()[line];
    if (line > 0 && rec.BreakBefore == lbkNone && rec.Start == offset && WrapPointHint == line - 1)
      --line;  // shown at the end of the line before
    pos.Line = line;
    // Line and offset must be set by now, because `ColumnOfPos` reads both. Virtual columns are
    // added afterwards, as they have no text behind them.
    pos.Column = ColumnOfPos(pos);
    if (keepVirtual)
      pos.Column += pos.VirtualColumns;
    else
      pos.VirtualColumns = 0;
  }
  if (!keepPreferred) pos.PreferredColumn = pos.Column;
  pos.Recalculate = false;
  if (&pos == &FCaret) EndCaretMove(std::move(item), oldLine);
}

void TVXEditorText::SetCaretColumn(TTextCaretPos& pos, std::int32_t col, bool allowBeyondEnd,
                                   bool setPreferred, bool nearest) {
  auto item = BeginCaretMove(pos);
  std::int32_t oldLine = pos.Line;
  // The requested column is kept as the preferred one even if the line is too short to reach it,
  // unless `setPreferred` replaces it below with the column reached.
  pos.PreferredColumn = col;
  TScanWait wait(*this);
  wait.ForLine(pos.Line + 1);
  pos.Line = std::clamp(pos.Line, 0, std::max(LastLine(), 0));
  std::int64_t lineStart = LineRecCount() >= 2 ? LineStart(pos.Line) : 0;
  std::int64_t lineEnd = LineRecCount() >= 2 ? LineTextEnd(pos.Line) : 0;
  std::int32_t indent = LineIndent(pos.Line);
  if (col > indent && lineEnd > lineStart) {
    // To the far end of a long line (End): measuring there leaves the pixel
    // marks the caret's cell goes on from, and the walk to the column too.
    if (col == INT32_MAX && View() && lineEnd - lineStart >= kFarColumn &&
        lineEnd - WalkSeed(lineStart, indent, lineEnd, col).Offset >= kFarColumn)
      MeasureTo(pos.Line, lineEnd);
    std::int32_t reached;
    pos.Offset = OffsetFromColumn(indent, col, lineStart, lineEnd, reached, nearest);
    pos.Column = reached;
    pos.VirtualColumns = 0;
    // In a line ending at column 20, column 25 gives 5 virtual columns behind the end. If a tab
    // overshoots the column nothing is added.
    if (allowBeyondEnd && col > reached && pos.Offset >= lineEnd) {
      pos.VirtualColumns = col - reached;
      pos.Column = col;
    }
  } else {
    // An empty line, or a column within the indent, puts the offset at the line start. With an
    // indent of 4 and column 9 allowed beyond the end, 5 columns are virtual.
    pos.Offset = lineStart;
    bool beyond = allowBeyondEnd && col > indent;
    pos.Column = beyond ? col : indent;
    pos.VirtualColumns = beyond ? col - indent : 0;
  }
  if (setPreferred) pos.PreferredColumn = pos.Column;
  pos.Recalculate = false;
  if (&pos == &FCaret) EndCaretMove(std::move(item), oldLine);
}

void TVXEditorText::SetCaretLine(TTextCaretPos& pos, std::int32_t line, bool allowBeyondEnd) {
  {
    TScanWait wait(*this);
    wait.ForLine(line + 1);
    line = std::clamp(line, 0, std::max(LastLine(), 0));
  }
  auto item = BeginCaretMove(pos);
  std::int32_t oldLine = pos.Line;
  {
    // Undo is off for the inner call, so that the move is recorded once, by the item taken above
    // with the caret's old line.
    TUndoDisabled noUndo(*this);
    pos.Line = line;
    SetCaretColumn(pos, pos.PreferredColumn, allowBeyondEnd, false, true);
  }
  if (&pos != &FCaret) return;
  if (item) {
    item->SetNewCaret(FCaret);
    Undo->AddUndoItem(std::move(item));
  }
  // The inner call saw the new line as its old one and so repainted neither; the line left behind
  // is known only here.
  RepaintActiveLines(oldLine, FCaret.Line);
}

std::unique_ptr<TTextCaretPos> TVXEditorText::CaretPosFromOffset(std::int64_t offset) {
  auto pos = std::make_unique<TTextCaretPos>();
  pos->Offset = offset;
  UpdatePosLine(*pos, false);
  return pos;
}

void TVXEditorText::UpdatePosLine(TTextCaretPos& pos, bool keepPreferred) {
  // Bringing a position up to date is no move by the user, so it leaves no undo step. Virtual
  // columns are kept.
  TUndoDisabled noUndo(*this);
  SetCaretOffset(pos, true, pos.Offset, keepPreferred);
}

void TVXEditorText::RecalcCaretColumns() {
  FCaret.Line = -1;  // no active-line repaint for this move
  // The old line is read from the position before it is set anew, so the -1 reaches
  // `RepaintActiveLines`, which returns at once on a negative line.
  ForEachTrackedPos([this](TTextCaretPos& pos) { UpdatePosLine(pos, false); });
}

}  // namespace scandroft
