#include "editor_model/text_scan.h"

#include <chrono>
#include <vector>

#include "editor_model/editor_text.h"
#include "editor_model/line_break_scan.h"
#include "platform/dispatcher.h"

namespace scandroft {

namespace {

constexpr std::int32_t kBatch = 256;
// Reports of progress (scroll bars) at most this often.
constexpr auto kReportInterval = std::chrono::milliseconds(50);

}  // namespace

// ---- Waits ----

TThreadVXEditorText::TThreadVXEditorText(TVXEditorText& model)
    : TThreadVXEditData(*model.Data()), FModel(model) {}

TThreadVXEditorText::~TThreadVXEditorText() { Stop(); }

bool TThreadVXEditorText::Covers(const TVXScanTarget& t) const {
  if (FComplete.load(std::memory_order_acquire)) return true;
  if (t.End) return false;
  return (t.Offset < 0 || ReachedOffset() > t.Offset) && (t.Line < 0 || PublishedLines() > t.Line) &&
         (t.Paragraph < 0 || WrappedParagraphs() > t.Paragraph);
}

void TThreadVXEditorText::Await(const TVXScanTarget& target) {
  std::unique_lock<std::mutex> lock(FWakeLock);
  // A paused scan waits for the main thread: the tables are taken as they are.
  if (Covers(target) || FEnding.load() || Paused() || PauseRequested()) return;
  FTarget = target;
  FWaiting = true;
  FWake.wait(lock, [this] { return !FWaiting || FEnding.load(); });
  FWaiting = false;
}

void TThreadVXEditorText::Publish(std::int64_t reached, std::int32_t lines, std::int32_t wrapped,
                                  bool complete) {
  FReachedOffset.store(reached, std::memory_order_release);
  FPublishedLines.store(lines, std::memory_order_release);
  FWrapped.store(wrapped, std::memory_order_release);
  FComplete.store(complete, std::memory_order_release);
  std::lock_guard<std::mutex> lock(FWakeLock);
  if (FWaiting && Covers(FTarget)) {
    FWaiting = false;
    FWake.notify_all();
  }
}

void TThreadVXEditorText::Wake() {
  std::lock_guard<std::mutex> lock(FWakeLock);
  FWaiting = false;
  FWake.notify_all();
}

void TThreadVXEditorText::DoTerminate() {
  // Only the main thread clears the model's pointer and frees this object.
  FEnding.store(true, std::memory_order_release);
  Wake();
  TThreadVXEditData::DoTerminate();
}

// ---- The paragraph scan ----

TThreadVXEditorTextParagraphs::TThreadVXEditorTextParagraphs(TVXEditorText& model)
    : TThreadVXEditorText(model),
      FWrap(!model.FLinesShared),
      FRewrapOnMargin(model.FWordWrap < 0),
      FDigitWidth(model.FNumberLines == numNone ? 0 : model.DigitWidth()) {
  if (FWrap && model.FWordWrap < 0) model.FMinWrapWidth = model.MinWrapWidth();
}

TThreadVXEditorTextParagraphs::~TThreadVXEditorTextParagraphs() { Stop(); }

void TThreadVXEditorTextParagraphs::DataChanged(std::int64_t) {
  // Nothing kept: the model cut its tables back before the change, and the
  // scan goes on from them.
}

void TThreadVXEditorTextParagraphs::Execute() {
  TVXTextScanState& state = *FModel.FScanState;
  auto lastReport = std::chrono::steady_clock::now();
  try {
    for (;;) {
      std::unique_lock<std::timed_mutex> command(state.CommandLock, std::defer_lock);
      // A command of the main thread holds the lock: changes it makes to the
      // data still find this scan at its pause point.
      while (!command.try_lock_for(std::chrono::milliseconds(2)))
        if (!PausePoint()) return;
      if (Terminated()) return;
      bool marginGrew = false;
      const bool complete = Step(marginGrew);
      command.unlock();
      const auto now = std::chrono::steady_clock::now();
      if (marginGrew || complete || now - lastReport >= kReportInterval) {
        lastReport = now;
        Report(marginGrew);
      }
      if (complete || !PausePoint()) return;
    }
  } catch (const std::exception&) {
    // A read error ends the scan; the tables stay as far as they got.
  }
}

bool TThreadVXEditorTextParagraphs::Step(bool& marginGrew) {
  TVXEditorText& m = FModel;
  TVXTextScanState& state = *m.FScanState;
  TVXEditorData& data = *Data();
  const std::int64_t size = data.Size;
  // The tables change only here and, while this scan is paused or gone, on
  // the main thread: reading them without the lock is safe.
  std::vector<TVXLineRec> found;
  bool reachedEnd = false;
  const bool scanning = !state.ParagraphsComplete.load(std::memory_order_acquire);
  // The scan runs at most a batch ahead of the wrap.
  if (scanning && (!FWrap || m.FParagraphs.Count() - 1 - state.WrappedParagraphs < kBatch)) {
    found.reserve(kBatch);
    TVXLineBreakScanner scanner(data, m.FParagraphs.Last().Start, size);
    for (TVXLineRec rec; static_cast<std::int32_t>(found.size()) < kBatch && scanner.Next(rec);)
      found.push_back(rec);
    reachedEnd = static_cast<std::int32_t>(found.size()) < kBatch;
  }
  std::lock_guard<std::mutex> lock(state.ScanLock);
  TVXLineTable& paragraphs = m.FParagraphs;
  for (const TVXLineRec& rec : found) paragraphs.Add(rec.Start, rec.BreakBefore);
  if (reachedEnd) {
    paragraphs.Add(size, lbkNone);
    // The dominant kind from every break of the table, as a whole scan counts them.
    TVXBreakCounts counts;
    for (const TVXLineRec& rec : paragraphs.Records()) {
      if (rec.BreakBefore == lbkCRLF) ++counts.CrLf;
      else if (rec.BreakBefore == lbkLF) ++counts.Lf;
      else if (rec.BreakBefore == lbkCR) ++counts.Cr;
    }
    if (!DominantLineBreak(counts, m.FLineBreakKind, m.FUniformLineBreaks)) {
      m.FLineBreakKind = lbkCRLF;  // a text without breaks gets the default kind
      m.FUniformLineBreaks = true;
    }
    state.ParagraphsComplete.store(true, std::memory_order_release);
  }
  if (FWrap) WrapBatch();
  marginGrew = GrowMargin();
  if (marginGrew && FWrap && FRewrapOnMargin) {
    // The wrap width shrank with the margin: everything is wrapped again.
    m.ResetLinesForScan();
    state.WrapRestarts.fetch_add(1, std::memory_order_acq_rel);
  }
  const bool complete = state.ParagraphsComplete.load(std::memory_order_acquire) &&
                        (!FWrap || state.WrappedParagraphs == paragraphs.Count() - 1);
  const TVXLineTable& lines = m.Lines();
  state.Complete.store(complete, std::memory_order_release);
  Publish(lines.Last().Start, lines.Count(),
          FWrap ? state.WrappedParagraphs : paragraphs.Count() - 1, complete);
  return complete;
}

void TThreadVXEditorTextParagraphs::WrapBatch() {
  TVXEditorText& m = FModel;
  TVXTextScanState& state = *m.FScanState;
  const std::int32_t first = state.WrappedParagraphs;
  // Paragraphs first .. last have their end record.
  const std::int32_t last = std::min(first + kBatch, m.FParagraphs.Count() - 1) - 1;
  if (last < first) return;
  m.FNewLines.Clear();
  m.FNewLineIndents.clear();
  try {
    m.WrapParagraphs(first, last);
  } catch (const std::exception&) {
    // Wrapping is off now (WrapParagraphs switched it off): the line table
    // becomes the paragraph table again.
    FWrap = false;
    m.FLinesShared = true;
    m.FLines.Release();
    m.FLineIndents.clear();
    return;
  }
  // The end record of the wrapped lines gives way to the new lines, then
  // the next paragraph's start ends them.
  m.FLines.Splice(m.FLines.Count() - 1, m.FLines.Count(), m.FNewLines.Records().data(),
                  m.FNewLines.Count());
  const TVXLineRec& next = m.FParagraphs[last + 1];
  m.FLines.Add(next.Start, next.BreakBefore);
  if (m.FWordWrapIndent < 0) {
    m.FLineIndents.pop_back();
    m.FLineIndents.insert(m.FLineIndents.end(), m.FNewLineIndents.begin(),
                          m.FNewLineIndents.end());
    m.FLineIndents.push_back(0);
  }
  m.FNewLines.Clear();
  m.FNewLineIndents.clear();
  state.WrappedParagraphs = last + 1;
}

bool TThreadVXEditorTextParagraphs::GrowMargin() {
  TVXEditorText& m = FModel;
  if (m.FNumberLines == numNone || FDigitWidth <= 0) return false;
  const std::int32_t needed = m.NeededMarginDigits();
  if (needed <= m.FMarginDigits) return false;
  m.FMarginDigits = needed;
  m.FMarginWidth = needed * FDigitWidth + FDigitWidth / 2 + m.FAvgCharWidth;
  return true;
}

void TThreadVXEditorTextParagraphs::Report(bool marginGrew) {
  std::weak_ptr<std::atomic<TVXEditorText*>> alive = FModel.FScanState->Alive;
  MainThreadDispatcher().Queue([alive, marginGrew] {
    if (auto token = alive.lock())
      if (TVXEditorText* model = token->load()) model->ScanProgressed(marginGrew);
  });
}

}  // namespace scandroft
