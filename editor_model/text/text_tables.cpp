// The paragraph and line tables of the text model: building, lookups, the
// line-number margin.
#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/line_break_scan.h"
#include "editor_model/text/text_scan.h"
#include "editor_model/update_scope.h"

namespace scandroft {

namespace {

constexpr std::int32_t kMinCapacity = 1024;

std::int32_t DecimalDigits(std::int64_t n) {
  std::int32_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

// ---- Waiting for the background scan ----

TVXEditorText::TScanWait::~TScanWait() {
  for (; FCount > 0; --FCount) FModel.EndScanWait();
}

void TVXEditorText::TScanWait::For(const TVXScanTarget& target) {
  FModel.BeginScanWait(target);
  ++FCount;
}

void TVXEditorText::TScanWait::ForOffset(std::int64_t offset) {
  TVXScanTarget target;
  target.Offset = offset;
  For(target);
}

void TVXEditorText::TScanWait::ForLine(std::int32_t line) {
  TVXScanTarget target;
  target.Line = line;
  For(target);
}

void TVXEditorText::TScanWait::ForParagraph(std::int32_t paragraph) {
  TVXScanTarget target;
  target.Paragraph = paragraph;
  For(target);
}

void TVXEditorText::TScanWait::ForEnd() {
  TVXScanTarget target;
  target.End = true;
  For(target);
}

void TVXEditorText::BeginScanWait(const TVXScanTarget& target) const {
  auto& self = const_cast<TVXEditorText&>(*this);
  // A wait inside another one never shrinks the tables the outer one read:
  // a scan that ended to wrap again waits for the outermost.
  if (FScanState->WaitNesting > 0) {
    ++FScanState->WaitNesting;
    if (FScanState->CommandLocked)
      self.ScanHere(target, false);
    else if (FScanThread && !FScanThread->Ended())
      FScanThread->Await(target);
    return;
  }
  if (FScanState->CommandLocked) {
    self.ReleaseFinishedScan();
    self.ScanHere(target, true);
    self.TakeScanResults();
    ++FScanState->WaitNesting;
    return;
  }
  for (;;) {
    self.ReleaseFinishedScan();
    // A scan held back during a change or a command (or ended to wrap
    // again) goes on now.
    if (FScanPending && !FScanThread && CommandLevel() == 0) self.StartParagraphThread();
    if (!FScanThread || FScanThread->Covers(target)) break;
    FScanThread->Await(target);
    // Covered, or paused for a change: the tables are taken as they are.
    if (!FScanThread->Ended()) break;
  }
  self.TakeScanResults();
  ++FScanState->WaitNesting;
}

void TVXEditorText::ScanHere(const TVXScanTarget& target, bool outermost) {
  // Nothing moves during a change of the data: its tables are being cut.
  while (!DataUpdating() && Data()) {
    if (FScanThread && FScanThread->StepsOver()) {
      // What ended it (a wider margin, missing widths) is dealt with at the
      // outermost wait only: it may start the line table again.
      if (!outermost) return;
      FScanThread->AwaitEnd();
      ReleaseFinishedScan();
      if (FScanThread) return;  // a change's scan, freed after it
    }
    if (!FScanThread) {
      if (!FScanPending || TablesComplete()) return;
      // Started once the command is over (or dropped with the lock).
      FScanPending = false;
      BuildScan();
    }
    if (FScanThread->Covers(target)) return;
    FScanThread->StepHere();
  }
}

void TVXEditorText::EndScanWait() const { --FScanState->WaitNesting; }

bool TVXEditorText::ScanInBackground() const {
  return Data() && Data()->Size > BackgroundScanThreshold;
}

std::int32_t TVXEditorText::ScanWrapRestarts() const { return FScanState->WrapRestarts.load(); }

bool TVXEditorText::TablesComplete() const {
  return FScanState->Complete.load(std::memory_order_acquire);
}

// ---- Starting and stopping the scan ----

bool TVXEditorText::DataUpdating() const { return Data() && Data()->UpdateCount() > 0; }

void TVXEditorText::TakeScanResults() {
  TVXTextScanState& state = *FScanState;
  const std::int32_t breaks = state.FoundBreaks.exchange(0, std::memory_order_acq_rel);
  if (breaks & TVXTextScanState::kFoundBreak) {
    FLineBreakKind = static_cast<TVXLineBreakKind>(breaks & 0xFF);
    FUniformLineBreaks = (breaks & TVXTextScanState::kUniformBreaks) != 0;
  }
  const std::int32_t digits = state.GrownMarginDigits.exchange(0, std::memory_order_acq_rel);
  if (digits > FMarginDigits && FNumberLines != numNone && View()) {
    const std::int32_t digitWidth = DigitWidth();
    FMarginDigits = digits;
    FMarginWidth = digits * digitWidth + digitWidth / 2 + FAvgCharWidth;
    UpdateTextRect();
    if (ViewHasWindow()) View()->InvalidateText();
  }
}

void TVXEditorText::ReleaseFinishedScan() const {
  // An ending scan leaves the data's worker list, which a change in
  // progress holds: it is freed once the change is over.
  if (DataUpdating()) return;
  FRetiredScan.reset();
  if (!FScanThread || !FScanThread->Ended() || FScanState->WaitNesting > 0) return;
  const bool rewrap = FScanThread->NeedsRewrap();
  const bool wrapFailed = FScanThread->WrapFailed();
  const std::vector<WideChar> missing = FScanThread->MissingWidths();
  const bool needsWidths = FScanThread->NeedsWidths();
  FScanThread.reset();
  auto& self = const_cast<TVXEditorText&>(*this);
  self.TakeScanResults();
  if (needsWidths) {
    // Measured here, on the main thread; the wrap goes on where it stopped.
    self.MeasureMissing(missing);
  } else if (wrapFailed) {
    self.FWordWrap = 0;
    self.ResetLinesForScan();
    self.FRecalcAfterScan = true;
  } else if (rewrap) {
    // The margin grew: the wrap starts again at the first paragraph with it.
    self.ResetLinesForScan();
    self.FRecalcAfterScan = true;
    FScanState->WrapRestarts.fetch_add(1, std::memory_order_relaxed);
  } else {
    return;
  }
  self.FScanPending = !TablesComplete();
}

void TVXEditorText::StopParagraphThread() {
  ReleaseFinishedScan();
  if (!FScanThread) return;
  if (DataUpdating()) {
    // It is paused for the change and ends when let go; it reads no more.
    FScanThread->Terminate();
    FRetiredScan = std::move(FScanThread);
  } else {
    FScanThread.reset();  // stops it: terminate, release a pause, wait for the end
  }
  TakeScanResults();
  if (!TablesComplete()) FScanPending = true;
}

void TVXEditorText::PauseParagraphThread() { StopParagraphThread(); }

void TVXEditorText::StartParagraphThread() {
  ReleaseFinishedScan();
  if (!FScanPending || FScanThread || !Data()) return;
  if (TablesComplete() || CommandLevel() > 0 || DataUpdating() || !ViewShowsThis()) return;
  FScanPending = false;
  StartScan();
}

void TVXEditorText::StartScan() {
  BuildScan();
  FScanThread->Start();
}

void TVXEditorText::BuildScan() {
  if (!FLinesShared) FFixedIndentFits = FixedIndentFits(FWordWrap > 0 ? FWordWrap : PixelWrapWidth());
  FScanThread = std::make_unique<TThreadVXEditorTextParagraphs>(*this);
  // Readers take what the tables hold now without a step.
  PublishCutTables();
}

void TVXEditorText::ResetLinesForScan() {
  TVXTextScanState& state = *FScanState;
  state.WrappedParagraphs = 0;
  if (!Wrapping()) {
    FLinesShared = true;
    FLines.Release();
    FLineIndents.clear();
    state.Complete.store(state.ParagraphsComplete.load());
  } else {
    FLinesShared = false;
    FLines.Clear();
    FLines.Reserve(std::max(FParagraphs.Capacity(), kMinCapacity));
    FLines.Add(FParagraphs[0].Start, FParagraphs[0].BreakBefore);
    FLineIndents.clear();
    if (FWordWrapIndent < 0) FLineIndents.push_back(0);
    state.Complete.store(false);
  }
  LinesRestarted();
}

void TVXEditorText::LinesRestarted() {}

void TVXEditorText::CutTablesForScan(std::int64_t offset) {
  TVXTextScanState& state = *FScanState;
  // Records from the change on go (a break just before it may pair with
  // what comes now); record 0 always stays.
  std::int32_t keep = 1;
  {
    std::int32_t low = 1, high = FParagraphs.Count();
    while (low < high) {
      const std::int32_t mid = low + (high - low) / 2;
      if (FParagraphs[mid].Start < offset) low = mid + 1;
      else high = mid;
    }
    keep = low;
  }
  FParagraphs.Splice(keep, FParagraphs.Count(), nullptr, 0);
  state.ParagraphsComplete.store(false);
  state.Complete.store(false);
  if (FLinesShared) {
    PublishCutTables();
    return;
  }
  const std::int32_t wrapped = std::min(state.WrappedParagraphs, keep - 1);
  if (wrapped < state.WrappedParagraphs || FLines.Last().Start >= offset) {
    // The lines of the paragraphs kept wrapped, then the next one's start.
    const TVXLineRec& next = FParagraphs[wrapped];
    std::int32_t line = FLines.Count() - 1;
    while (line > 0 && FLines[line].Start > next.Start) --line;
    while (line > 0 && FLines[line - 1].Start == next.Start) --line;
    FLines.Splice(line, FLines.Count(), nullptr, 0);
    FLines.Add(next.Start, next.BreakBefore);
    if (FWordWrapIndent < 0) {
      FLineIndents.resize(line);
      FLineIndents.push_back(0);
    }
  }
  state.WrappedParagraphs = wrapped;
  PublishCutTables();
}

void TVXEditorText::PublishCutTables() {
  if (!FScanThread) return;
  const TVXLineTable& lines = Lines();
  FScanThread->TablesCut(lines.Last().Start, lines.Count(),
                         FLinesShared ? FParagraphs.Count() - 1 : FScanState->WrappedParagraphs);
}

void TVXEditorText::ScanProgressed() {
  // A scan's last report is queued just before it ends; taken before the
  // end, it would leave what ended the scan (a wider margin, missing
  // widths) waiting for the next reader, and the scan would rest until then.
  if (FScanThread && FScanThread->StepsOver() && !DataUpdating() && FScanState->WaitNesting == 0)
    FScanThread->AwaitEnd();
  ReleaseFinishedScan();
  TakeScanResults();
  // A scan ended to wrap again goes on.
  StartParagraphThread();
  RefreshTrackedLines();
  NotifyScrollBars();
}

void TVXEditorText::RefreshTrackedLines() {
  // Deferred edits: the command's follow-up places every position.
  if (!FRecalcAfterScan || !Data() || FEditsDeferred) return;
  std::int64_t furthest = 0;
  ForEachTrackedPos([&](TTextCaretPos& pos) { furthest = std::max(furthest, pos.Offset); });
  {
    // The line of the furthest position needs its end record (under the
    // command lock taken here); a paused scan gets there later.
    TScanWait wait(*this);
    wait.ForOffset(furthest);
    if (!TablesComplete() && Lines().Last().Start <= furthest) return;
  }
  FRecalcAfterScan = false;
  RecalcCaretColumns();
}

// ---- Building ----

void TVXEditorText::SetParagraphCapacity(std::int32_t count) { FParagraphs.Reserve(count); }

void TVXEditorText::BuildParagraphTable(bool background) {
  StopParagraphThread();
  FScanPending = false;
  TVXEditorData* data = Data();
  if (!data) return;
  FParagraphs.Clear();
  if (FParagraphs.Capacity() < kMinCapacity) SetParagraphCapacity(kMinCapacity);
  FParagraphs.Add(0, lbkNone);
  FScanState->ParagraphsComplete.store(true);
  FScanState->Complete.store(true);
  if (background && data->Size > 0) {
    // About one line per 64 bytes to start with; the table grows geometrically.
    SetParagraphCapacity(static_cast<std::int32_t>(
        std::min<std::int64_t>(data->Size / 64 + kMinCapacity, 262144)));
    FScanState->ParagraphsComplete.store(false);
    ResetLinesForScan();
    FScanPending = true;
    StartParagraphThread();
    return;
  }
  if (data->Size == 0) {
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

void TVXEditorText::BuildWrapTable(bool background) {
  if (!FScanState->ParagraphsComplete.load() || (background && ScanInBackground())) {
    // The scan wraps (and scans on, when the paragraphs are not complete).
    StopParagraphThread();
    ResetLinesForScan();
    FScanPending = !TablesComplete();
    StartParagraphThread();
    return;
  }
  if (!Wrapping()) {
    FLinesShared = true;
    FLines.Release();
    FLineIndents.clear();
    return;
  }
  // At the window's width the line count sets the margin, and a wider
  // margin a narrower text: wrap again until the margin holds (it only grows).
  // There are no fewer lines than paragraphs, so the margin they need is
  // taken first: a text that filled an empty view is wrapped once.
  if (FLinesShared && FWordWrap < 0 && FNumberLines != numNone &&
      NeededMarginDigits() > FMarginDigits)
    WrapWidthChanged();
  for (;;) {
    PrepareNewLines(FParagraphs.Capacity());
    // A wrap whose lines need a wider margin is done again: it stops there.
    FWrapLineLimit = FWordWrap < 0 && FNumberLines != numNone ? LinesOutgrowingMargin() : INT32_MAX;
    try {
      WrapParagraphs(0, ParagraphRecCount() - 2);
    } catch (...) {
      FWrapLineLimit = INT32_MAX;
      FLinesShared = true;  // wrapping is off now
      FLines.Release();
      FLineIndents.clear();
      throw;
    }
    FWrapLineLimit = INT32_MAX;
    TakeNewLines();
    FLines.Add(Data()->Size, lbkNone);
    if (FWordWrapIndent < 0) FLineIndents.push_back(0);
    if (FWordWrap >= 0 || FNumberLines == numNone || NeededMarginDigits() <= FMarginDigits) return;
    WrapWidthChanged();
  }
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
  FNewLineIndents.release();
  FLinesShared = false;
}

// ---- Lookups ----

std::int32_t TVXEditorText::LineFromOffset(std::int64_t offset) {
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
  return line < FLineIndents.size() ? FLineIndents[line] : 0;
}

std::int32_t TVXEditorText::CountVisibleLines(std::int32_t fromLine, std::int32_t toLine) {
  return toLine - fromLine;
}

std::int32_t TVXEditorText::MoveVisibleLine(std::int32_t line, std::int32_t count,
                                            std::int32_t limit) {
  std::int64_t target = std::clamp<std::int64_t>(std::int64_t(line) + count, 0, INT32_MAX - 1);
  std::int32_t result = static_cast<std::int32_t>(target);
  TScanWait wait(*this);
  wait.ForLine(result + 1);
  if (result > LastLine()) result = limit >= 0 ? limit : std::max(LastLine(), 0);
  return result;
}

// ---- The line-number margin ----

std::int32_t TVXEditorText::LinesOutgrowingMargin() const {
  // NeededMarginDigits exceeds FMarginDigits once the numbers reach
  // 10^FMarginDigits (at once below four digits); the table's records are
  // the lines and the end record.
  if (FMarginDigits < 4) return 0;
  if (FMarginDigits >= 10) return INT32_MAX;
  std::int64_t numbers = 1;
  for (std::int32_t i = 0; i < FMarginDigits; ++i) numbers *= 10;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(numbers - NumberLinesOffset - 1, 0, INT32_MAX));
}

std::int32_t TVXEditorText::NeededMarginDigits() const {
  std::int64_t numbers = std::int64_t(LineRecCount()) + NumberLinesOffset;
  return std::max(4, DecimalDigits(std::max<std::int64_t>(numbers, 0)));
}

std::int32_t TVXEditorText::DigitWidth() {
  if (!View()) return 0;
  int digitWidth = 0;
  TFontMetricsArray& widths = WidthTable();
  for (WideChar digit = u'0'; digit <= u'9'; ++digit) {
    int width = widths[digit] ? widths[digit] : View()->MeasureCharWidth(widths, digit);
    digitWidth = std::max(digitWidth, width);
  }
  return digitWidth;
}

void TVXEditorText::WrapWidthChanged() {
  TakeScanResults();
  if (FNumberLines == numNone || !View()) {
    FMarginWidth = 0;
    FMarginDigits = 0;
  } else {
    const std::int32_t digitWidth = DigitWidth();
    // While the tables fill the margin only grows, so the wrap does not
    // start over.
    FMarginDigits = TablesComplete() ? NeededMarginDigits()
                                     : std::max(FMarginDigits, NeededMarginDigits());
    FMarginWidth = FMarginDigits * digitWidth + digitWidth / 2 + FAvgCharWidth;
  }
  FHeaderHeight = 0;
  UpdateTextRect();
}

}  // namespace scandroft
