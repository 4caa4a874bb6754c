// The paragraph and line tables of the text model: building, lookups, the
// line-number margin.
#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/editor_text.h"
#include "editor_model/line_break_scan.h"
#include "editor_model/text_scan.h"

namespace scandroft {

namespace {

constexpr std::int32_t kMinCapacity = 1024;

// Divides by ten until one digit is left: 1234 goes 123, 12, 1 and gives 4. Zero and negative
// numbers give 1.
std::int32_t DecimalDigits(std::int64_t n) {
  std::int32_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

// ---- Waiting for the background scan ----

TVXEditorText::TScanWait::~TScanWait() {
  // Ends as many waits as were counted, so one lookup may wait several times and the tables stay
  // held until its scope closes.
  for (; FCount > 0; --FCount) FScan->EndWait();
}

void TVXEditorText::TScanWait::ForOffset(std::int64_t offset) {
  if (!FScan) return;
  FScan->WaitForOffset(offset);
  // Counted only once the wait has returned: a wait that throws is not ended by the destructor.
  ++FCount;
}

void TVXEditorText::TScanWait::ForLine(std::int32_t line) {
  if (!FScan) return;
  FScan->WaitForLine(line);
  ++FCount;
}

void TVXEditorText::TScanWait::ForParagraph(std::int32_t paragraph) {
  if (!FScan) return;
  FScan->WaitForParagraph(paragraph);
  ++FCount;
}

void TVXEditorText::TScanWait::ForEnd() {
  if (!FScan) return;
  FScan->WaitForEnd();
  ++FCount;
}

bool TVXEditorText::ScanInBackground() const {
  return Data() && Data()->Size > BackgroundScanThreshold;
}

void TVXEditorText::StopParagraphThread() { FScanThread.reset(); }

// ---- Building ----

void TVXEditorText::SetParagraphCapacity(std::int32_t count) { FParagraphs.Reserve(count); }

void TVXEditorText::BuildParagraphTable(bool) {
  // The scan appends to FParagraphs too, so it has to be gone before the table is cleared.
  StopParagraphThread();
  TVXEditorData* data = Data();
  if (!data) return;
  FParagraphs.Clear();
  if (FParagraphs.Capacity() < kMinCapacity) SetParagraphCapacity(kMinCapacity);
  // N paragraphs take N + 1 records, the last one marking the end. In single-byte text, "ab",
  // CRLF, "cd" gives starts 0, 4 and 6.
  FParagraphs.Add(0, lbkNone);
  if (data->Size == 0) {
    // An empty text still has one paragraph: its start and end records are both 0.
    FParagraphs.Add(0, lbkNone);
    FUniformLineBreaks = true;
    if (FLineBreakKind == lbkNone) FLineBreakKind = lbkCRLF;
    BuildWrapTable(false);
    return;
  }
  TVXLineBreakScanner scanner(*data, 0, data->Size);
  TVXLineRec rec;
  while (scanner.Next(rec)) {
    if (FParagraphs.Count() == FParagraphs.Capacity())
      SetParagraphCapacity(FParagraphs.Capacity() * 2);
    FParagraphs.Add(rec.Start, rec.BreakBefore);
  }
  FParagraphs.Add(data->Size, lbkNone);
  if (!DominantLineBreak(scanner.Counts(), FLineBreakKind, FUniformLineBreaks))
    FUniformLineBreaks = true;  // the kind stays as it was
  BuildWrapTable(false);
}

bool TVXEditorText::Wrapping() const {
  return FWordWrap != 0 && Data() && Data()->Size > 0 && View() && View()->PageRect.Width() > 0;
}

void TVXEditorText::BuildWrapTable(bool) {
  if (!Wrapping()) {
    FLinesShared = true;
    FLines.Release();
    FLineIndents.clear();
    return;
  }
  PrepareNewLines(FParagraphs.Capacity());
  try {
    // The last record only ends the text, so with starts 0, 4 and 6 the paragraphs wrapped are 0
    // and 1.
    WrapParagraphs(0, ParagraphRecCount() - 2);
  } catch (...) {
    FLinesShared = true;  // wrapping is off now
    FLines.Release();
    FLineIndents.clear();
    throw;
  }
  TakeNewLines();
  // Wrapping enters line starts only; the end record is added here. The extra indent below keeps
  // the indent list as long as the line table.
  FLines.Add(Data()->Size, lbkNone);
  if (FWordWrapIndent < 0) FLineIndents.push_back(0);
}

void TVXEditorText::PrepareNewLines(std::int32_t capacity) {
  FNewLines.Clear();
  FNewLines.Reserve(std::max(capacity, kMinCapacity));
  FNewLineIndents.clear();
  if (FWordWrapIndent < 0) FNewLineIndents.reserve(FNewLines.Capacity());
}

void TVXEditorText::TakeNewLines() {
  FLines.Swap(FNewLines);
  FNewLines.Release();
  FLineIndents.swap(FNewLineIndents);
  // Swapping with a temporary frees the old storage, which clear() would keep.
  std::vector<std::int32_t>().swap(FNewLineIndents);
  FLinesShared = false;
}

// ---- Lookups ----

std::int32_t TVXEditorText::LineFromOffset(std::int64_t offset) {
  // Lives until the function returns, so Find is done before the scan may change the tables again.
  TScanWait wait(*this);
  wait.ForOffset(offset);
  return Lines().Find(offset);
}

std::int32_t TVXEditorText::ParagraphFromOffset(std::int64_t offset) {
  TScanWait wait(*this);
  wait.ForOffset(offset);
  return FParagraphs.Find(offset);
}

std::int32_t TVXEditorText::ParagraphEndingAt(std::int64_t offset) {
  TScanWait wait(*this);
  wait.ForOffset(offset);
  return FParagraphs.FindEndingAt(offset);
}

std::int32_t TVXEditorText::LineCount() {
  TScanWait wait(*this);
  wait.ForEnd();
  return std::max(ParagraphRecCount() - 1, 0);
}

std::int64_t TVXEditorText::LineTextEnd(std::int32_t line) const {
  // The break belongs to the record after it, so line + 1 must exist. With a next start of 4 and a
  // CRLF length of 2, the text ends at 2.
  const TVXLineRec& next = Lines()[line + 1];
  return next.Start - Data()->LineBreakLengths[next.BreakBefore];
}

std::int64_t TVXEditorText::ParagraphTextEnd(std::int32_t paragraph) const {
  const TVXLineRec& next = FParagraphs[paragraph + 1];
  return next.Start - Data()->LineBreakLengths[next.BreakBefore];
}

std::int32_t TVXEditorText::LineIndent(std::int32_t line) const {
  if (FLinesShared || FWordWrapIndent == 0 || line <= 0 || line >= LineRecCount()) return 0;
  if (Lines()[line].BreakBefore != lbkNone) return 0;
  if (FWordWrapIndent > 0) return FFixedIndentFits ? FWordWrapIndent : 0;
  return line < static_cast<std::int32_t>(FLineIndents.size()) ? FLineIndents[line] : 0;
}

std::int32_t TVXEditorText::CountVisibleLines(std::int32_t fromLine, std::int32_t toLine) {
  return toLine - fromLine;
}

std::int32_t TVXEditorText::MoveVisibleLine(std::int32_t line, std::int32_t count,
                                            std::int32_t limit) {
  // The 64-bit sum cannot overflow, and the upper bound leaves room for the result + 1 below.
  std::int64_t target = std::clamp<std::int64_t>(std::int64_t(line) + count, 0, INT32_MAX - 1);
  std::int32_t result = static_cast<std::int32_t>(target);
  TScanWait wait(*this);
  // One line further than the target, so that the record ending the target is there too.
  wait.ForLine(result + 1);
  if (result > LastLine()) result = limit >= 0 ? limit : std::max(LastLine(), 0);
  return result;
}

// ---- The line-number margin ----

std::int32_t TVXEditorText::NeededMarginDigits() const {
  // The end record counts as well: 9999 lines with offset 0 make 10000, hence 5 digits.
  std::int64_t numbers = std::int64_t(LineRecCount()) + NumberLinesOffset;
  return std::max(4, DecimalDigits(std::max<std::int64_t>(numbers, 0)));
}

std::int32_t TVXEditorText::DigitWidth() {
  int digitWidth = 0;
  TFontMetricsArray& widths = WidthTable();
  for (WideChar digit = u'0'; digit <= u'9'; ++digit) {
    // A zero entry counts as not measured yet and is measured through the view.
    int width = widths[digit] ? widths[digit] : View()->MeasureCharWidth(widths, digit);
    digitWidth = std::max(digitWidth, width);
  }
  return digitWidth;
}

void TVXEditorText::WrapWidthChanged() {
  if (FNumberLines == numNone || !View()) {
    FMarginWidth = 0;
    FMarginDigits = 0;
  } else {
    const std::int32_t digitWidth = DigitWidth();
    FMarginDigits = NeededMarginDigits();
    // Must match the formula in GrowMargin, or the margin would jump during a scan. With 4 digits
    // of width 7 and an average of 6: 28 + 3 + 6 = 37.
    FMarginWidth = FMarginDigits * digitWidth + digitWidth / 2 + FAvgCharWidth;
  }
  FHeaderHeight = 0;
  UpdateTextRect();
}

}  // namespace scandroft
