// The text model: construction, the layout settings, clones, printed pages,
// spelling words, the reset after new data, and the pixel widths the
// geometry, wrap and painting share.
#include "editor_model/text/editor_text.h"

#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/code_units.h"
#include "editor_model/text/text_scan.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/update_scope.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

namespace {

// MaxLineWidth stays far enough below the 32-bit limit that scroll ranges
// computed from it cannot overflow.
constexpr std::int64_t kMaxLineWidth = std::int64_t(1) << 30;

// One bit per Unicode category, so membership in a set is a single AND; the category must stay
// below 32, the width of the mask.
constexpr std::uint32_t CategoryBit(int category) { return std::uint32_t(1) << category; }

// The marks Mn and Me belong here so that a combining accent does not split a word, and Pc so that
// an underscore joins its neighbours.
constexpr std::uint32_t kWordCategories =
    CategoryBit(ucLu) | CategoryBit(ucLl) | CategoryBit(ucLt) | CategoryBit(ucLm) |
    CategoryBit(ucLo) | CategoryBit(ucMn) | CategoryBit(ucMe) | CategoryBit(ucNd) |
    CategoryBit(ucNl) | CategoryBit(ucNo) | CategoryBit(ucPc);
constexpr std::uint32_t kNumberCategories = CategoryBit(ucNd) | CategoryBit(ucNl) | CategoryBit(ucNo);

bool IsSpellWordChar(WideChar ch) {
  // The apostrophe is punctuation by category, so it is let in by hand; "don't" stays one word.
  return ch == u'\'' || (kWordCategories & CategoryBit(UnicodeCategories[ch])) != 0;
}

}  // namespace

TVXEditorText::TVXEditorText(TVXEditorBaseView* view)
    : TVXLinearEditor(view), FScanState(std::make_unique<TVXTextScanState>()) {
  FScanState->Alive = std::make_shared<std::atomic<TVXEditorText*>>(this);
  if (ViewHasWindow()) {
    MeasureFont();
    FTextWidth = view->PageRect.Width();
    FTextHeight = view->PageRect.Height() - FHeaderHeight;
    // A page holds at least one line: a height of 50 with 16-pixel lines gives 3, a height of 10
    // gives 1 instead of 0.
    FLinesPerPage = FLineHeight > 0 ? std::max(1, FTextHeight / FLineHeight) : 1;
  }
  SetOptions(editUseTabChars | editCtrlScroll);
  // During construction this virtual call cannot reach an override in a subclass.
  WrapWidthChanged();
}

TVXEditorText::~TVXEditorText() {
  FScanState->Alive->store(nullptr);  // reports still queued find no model
  // The scan works on this model's tables, so it has to end before the members are destroyed.
  StopParagraphThread();
}

bool TVXEditorText::ViewHasWindow() const { return View() && View()->WindowExists(); }

bool TVXEditorText::ViewShowsThis() const { return ViewHasWindow() && View()->Model() == this; }

// ---- Settings ----

void TVXEditorText::SetNumberLines(TNumberLines value) {
  if (value == FNumberLines) return;
  FNumberLines = value;
  // Without a window the value is only stored, since margin and wrap width need a view that can
  // measure.
  if (!ViewHasWindow()) return;
  WrapWidthChanged();
  if (!Data()) return;
  TUpdateScope update(*this);
  if (FWordWrap == -1) RewrapKeepingTop();  // the margin changed the wrap width
  SelectionChanged();
}

void TVXEditorText::SetTabSize(std::int32_t value) {
  // NextTabStop divides by the tab size, so zero must never be stored.
  if (value <= 0 || value == FTabSize) return;
  FTabSize = value;
  ForgetColumnMarks();
  if (Data() && Data()->Size > 0 && ViewHasWindow()) {
    RecalcCaretColumns();
    SelectionChanged();
  }
}

void TVXEditorText::SetColumnLeaders(std::vector<std::int32_t> value) {
  // Marks hold columns reached with the old stops; a walk resumed from one would mix both layouts.
  ForgetColumnMarks();
  FColumnLeaders = std::move(value);
  if (Data() && Data()->Size > 0 && ViewHasWindow()) {
    RecalcCaretColumns();
    SelectionChanged();
  }
}

void TVXEditorText::SetShowSpaces(bool value) {
  if (value == FShowSpaces) return;
  FShowSpaces = value;
  // Only the pixel marks go: a space changes its width in pixels here, but columns stay as they
  // were.
  ForgetPixelMarks();
  FShownSpaceWidth = value ? FDotWidth : FSpaceWidth;
  FShownSpaceOverhang = value ? FDotOverhang : FSpaceOverhang;
  if (Data() && Data()->Size > 0 && ViewHasWindow()) SelectionChanged();
}

void TVXEditorText::RewrapKeepingTop() {
  StopParagraphThread();
  std::int64_t topOffset = FTopLine < LineRecCount() ? Lines()[FTopLine].Start : 0;
  BuildWrapTable(ScanInBackground());
  RecalcCaretColumns();
  SetTopLine(topOffset == 0 ? 0 : LineFromOffset(topOffset));
}

void TVXEditorText::SetWordWrap(std::int32_t mode, std::int32_t indent) {
  if (mode == FWordWrap && indent == FWordWrapIndent) return;
  StopParagraphThread();
  FWordWrap = mode;
  FWordWrapIndent = indent;
  // SetMaxLineWidth only ever raises this value, so the width from the old layout has to be
  // dropped here.
  FMaxLineWidth = 0;
  if (!Data() || Data()->Size == 0) return;
  {
    TUpdateScope update(*this);
    RewrapKeepingTop();
    if (mode != 0 && FSelection.Rectangular) ClearSelection();
    // Reset before ScrollToCaret, which may then scroll sideways again for the caret.
    FHorzScroll = 0;
    ScrollToCaret();
    if (ViewHasWindow()) SelectionChanged();
  }
  // Sent after the update scope has closed, when tables, caret and scroll position agree.
  NotifyCaretMoved();
}

// ---- Clones ----

void TVXEditorText::CopySettingsTo(TVXEditorText& clone) const {
  // The private settings are written straight to the fields, bypassing setters that would rewrap
  // or repaint for each one; UpdateMetrics follows once, when all are in place.
  clone.AllowPageBreak = AllowPageBreak;
  clone.FNumberLines = FNumberLines;
  clone.NumberLinesOffset = NumberLinesOffset;
  clone.ShowParaMarkers = ShowParaMarkers;
  clone.FShowSpaces = FShowSpaces;
  clone.IndentSize = IndentSize;
  clone.FTabSize = FTabSize;
  clone.FColumnLeaders = FColumnLeaders;
  clone.FLineBreakKind = FLineBreakKind;
  clone.FUniformLineBreaks = FUniformLineBreaks;
  clone.SetOptions(Options());
  clone.FWordWrap = FWordWrap;
  clone.FWordWrapIndent = FWordWrapIndent;
  clone.BackgroundScanThreshold = BackgroundScanThreshold;
  clone.UpdateMetrics();
}

std::unique_ptr<TVXViewableEditor> TVXEditorText::Clone(TVXEditorBaseView* view) const {
  TScanWait wait(*this);
  // The paragraph table is copied below, so it must be complete; a partial copy would leave the
  // clone without its later lines.
  wait.ForEnd();
  std::unique_ptr<TVXEditorText> clone = NewInstance(view);
  CopySettingsTo(*clone);
  clone->ShareData(Data());
  clone->FParagraphs = FParagraphs;
  // Paragraphs depend only on the data and can be copied, but the display lines are wrapped anew
  // because the clone's view may have another width.
  clone->BuildWrapTable(clone->ScanInBackground());
  clone->WrapWidthChanged();
  return clone;
}

std::unique_ptr<TVXViewableEditor> TVXEditorText::CloneSettings(TVXEditorBaseView* view) const {
  std::unique_ptr<TVXEditorText> clone = NewInstance(view);
  CopySettingsTo(*clone);
  return clone;
}

// ---- Printed pages ----

void TVXEditorText::RebuildLines(std::vector<int>& pages, const TSelectionRange* range,
                                 bool folded) {
  TScanWait wait(*this);
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (!Data() || Data()->Size == 0) {
    wait.ForEnd();
  } else if (!range) {
    wait.ForEnd();
    // A complete table ends with a record starting at the data size. If the wait could not bring
    // that about, the missing table is built here in the foreground; rebuilding the paragraphs
    // rebuilds the lines too.
    if (FParagraphs.Empty() || FParagraphs.Last().Start < Data()->Size)
      BuildParagraphTable(false);
    else if (Lines().Last().Start < Data()->Size)
      BuildWrapTable(false);
    // The end record is no line, so its index serves as the exclusive end: three lines make four
    // records and last is 3.
    last = LineRecCount() - 1;
  } else {
    const TTextSelectionRange& text = AsTextSelectionRange(*range);
    std::int64_t low, high;
    text.GetOrderedOffsets(low, high);
    wait.ForOffset(high);
    first = LineFromOffset(low);
    last = LineFromOffset(high);
    if (high > Lines()[last].Start) ++last;
  }
  pages.clear();
  pages.push_back(first);
  // Each round adds the start of the next page, the final one being last itself: 120 lines at 50
  // per page without form feeds give 0, 50, 100, 120. An empty range leaves just first.
  for (std::int32_t line = first; line < last;) {
    std::int32_t limit = folded ? MoveVisibleLine(line, std::min(last - line, FLinesPerPage), last)
                                : std::min(line + FLinesPerPage, last);
    // Stepping before testing guarantees progress, and keeps a form feed before the page's own
    // first line from ending that page at once.
    do {
      ++line;
    } while (line < limit && Lines()[line].BreakBefore != lbkFF);
    pages.push_back(line);
  }
}

// ---- Words for a spelling checker ----

void TVXEditorText::NextSpellCheckWord(std::int64_t& pos, std::int64_t& wordEnd, bool& skipped) {
  TVXEditorData* data = Data();
  // Each round examines one word; another follows only when the word held a number. The caller
  // must clear skipped beforehand, as it is only ever set here.
  while (data && pos >= 0 && pos < data->Size) {
    TVXDataCursor cursor(pos);
    data->LocateCursor(cursor);
    WideChar ch = 0;
    std::int64_t start = pos;
    for (;;) {
      if (cursor.Position >= data->Size) {
        pos = -1;
        return;
      }
      start = cursor.Position;
      ch = data->ReadNext(cursor);
      if (IsSpellWordChar(ch)) break;
      // Space separators pass silently; anything else between words, such as punctuation or a tab,
      // is reported as skipped.
      if (UnicodeCategories[ch] != ucZs) skipped = true;
    }
    bool number = false;
    std::int64_t end = cursor.Position;
    while (IsSpellWordChar(ch)) {
      number = number || (kNumberCategories & CategoryBit(UnicodeCategories[ch])) != 0;
      // The end is taken before the next character is read, so the one that stops the word stays
      // outside. For "cat," in a one-byte encoding the cursor ends at 4 but end remains 3.
      end = cursor.Position;
      if (cursor.Position >= data->Size) break;
      ch = data->ReadNext(cursor);
    }
    if (!number) {
      pos = start;
      wordEnd = end;
      return;
    }
    // For "x86 cpu" in a one-byte encoding the first word is rejected, pos becomes 4 and the next
    // round returns 4 to 7.
    skipped = true;
    pos = cursor.Position;  // behind the character that ended the word
  }
  pos = -1;
}

// ---- New data ----

void TVXEditorText::DataReset() {
  ForgetColumnMarks();
  ClearEditPositions();
  BuildParagraphTable(ScanInBackground());
  // Recorded steps hold offsets into the old data and cannot be applied to the new.
  if (CanAddUndo()) Undo->Clear();
  FTopLine = 0;
  if (ViewHasWindow()) {
    WrapWidthChanged();
    bool shown = ViewShowsThis();
    {
      // Placing the caret at the start is part of the reset and must not become an undo step.
      TUndoDisabled noUndo(*this);
      TUpdateScope update(*this);
      SetCaretOffset(FCaret, false, 0, false);
      if (shown) {
        Select(FCaret, FCaret, false);
        FSearchRange.Assign(FSelection);
        SelectionChanged();
      } else {
        // A model that is not on display gets its ends set directly, without the selection call
        // and repaint meant for the visible one.
        FSelection.Start = FSelection.End = FCaret;
        FSearchRange.Start = FSearchRange.End = FCaret;
      }
    }
    if (shown) {
      NotifyCaretMoved();
      View()->DoModeChanged();
    }
  } else {
    FCaret = TTextCaretPos();
    FSelection = TTextSelectionRange();
    FSearchRange = TTextSelectionRange();
  }
  ClearEditPositions();
  NotifyDataChanged();
  // No edit is pending any more; the tables were just built from the new data, so nothing is left
  // to rescan.
  FEditStart = -1;
  FEditDelta = 0;
  FEditsDeferred = false;
}

// ---- Widths shared by geometry, wrap and painting ----

std::int32_t TVXEditorText::NextTabStop(std::int32_t column) const {
  // Returning the first leader beyond column relies on ascending order. Regular stops count from
  // column 0, not from the last leader: with leaders 4 and 10 and size 8, column 5 goes to 10 and
  // column 10 to 16.
  for (std::int32_t leader : FColumnLeaders)
    if (leader > column) return leader;
  return (column / FTabSize + 1) * FTabSize;
}

TFontMetricsArray& TVXEditorText::WidthTable() const {
  TFontStyles style = View()->Font().Style;
  return View()->GetCharWidths(style & fsBold, style & fsItalic);
}

TFontMetricsOverhangArray& TVXEditorText::OverhangTable() const {
  TFontStyles style = View()->Font().Style;
  return View()->GetCharOverhangs(style & fsBold, style & fsItalic);
}

int TVXEditorText::TableWidth(TFontMetricsArray& widths, WideChar ch) {
  return TableWidth(widths, ch, View()->Font().Style);
}

int TVXEditorText::TableWidth(TFontMetricsArray& widths, WideChar ch, TFontStyles style) {
  // Zero means not measured yet, so a character that really is 0 wide is measured on each call.
  // The table passed in must be the one for style.
  if (widths[ch]) return widths[ch];
  TVXEditorBaseView& view = *View();
  return style == view.Font().Style ? view.MeasureCharWidth(widths, ch)
                                    : view.MeasureCharWidthStyle(widths, ch, style);
}

int TVXEditorText::CharPixelWidth(TFontMetricsArray& widths, WideChar ch, std::int32_t colBefore,
                                  std::int32_t colAfter, bool noColumn) {
  return CharPixelWidth(widths, View()->Font().Style, ch, colBefore, colAfter, noColumn);
}

int TVXEditorText::CharPixelWidth(TFontMetricsArray& widths, TFontStyles style, WideChar ch,
                                  std::int32_t colBefore, std::int32_t colAfter, bool noColumn) {
  int width = 0;
  if (BlankPixelWidth(ch, colBefore, colAfter, noColumn, width)) return width;
  return TableWidth(widths, ch, style);
}

bool TVXEditorText::BlankPixelWidth(WideChar ch, std::int32_t colBefore, std::int32_t colAfter,
                                    bool noColumn, int& width) const {
  // Tested first, so that a character without a column is 0 wide whatever it is. When false is
  // returned, width is left untouched.
  if (noColumn) {
    width = 0;
  } else if (ch == u'\t') {
    // With 7-pixel spaces a tab from column 5 to 8 is 21 wide; from 7 to 8 it is 7, raised to the
    // mark's width when marks are shown.
    width = (colAfter - colBefore) * FSpaceWidth;
    if (FShowSpaces) width = std::max(width, FTabMarkWidth);
  } else if (ch == u' ') {
    width = FShownSpaceWidth;
  } else {
    return false;
  }
  return true;
}

int TVXEditorText::CharPixelOverhang(WideChar ch) {
  return CharPixelOverhang(ch, View()->Font().Style);
}

int TVXEditorText::CharPixelOverhang(WideChar ch, TFontStyles style) {
  if (ch == u'\t') return FSpaceOverhang;
  if (ch == u' ') return FShownSpaceOverhang;
  TFontMetricsOverhangArray& table = View()->GetCharOverhangs(style & fsBold, style & fsItalic);
  // A separate marker is needed because 0 is a valid overhang.
  if (table[ch] != kOverhangNotMeasured) return table[ch];
  TVXEditorBaseView& view = *View();
  return style == view.Font().Style ? view.MeasureCharOverhang(table, ch)
                                    : view.MeasureCharOverhangStyle(table, ch, style);
}

TFontStyles TVXEditorText::MeasureStyleAt(std::int64_t, std::int64_t& styleEnd) {
  styleEnd = INT64_MAX;
  return View()->Font().Style;
}

void TVXEditorText::SetMaxLineWidth(std::int64_t width) {
  // Clamped while still 64-bit, so the cast below cannot lose bits.
  width = std::min(width, kMaxLineWidth);
  if (width > FMaxLineWidth) FMaxLineWidth = static_cast<std::int32_t>(width);
}

}  // namespace scandroft
