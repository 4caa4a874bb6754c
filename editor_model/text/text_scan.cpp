#include "editor_model/text/text_scan.h"

#include <chrono>
#include <vector>

#include "editor_model/text/editor_text.h"
#include "editor_model/text/line_break_scan.h"
#include "platform/dispatcher.h"

namespace scandroft {

namespace {

constexpr std::int32_t kBatch = 256;
// Reports of progress (scroll bars) at most this often.
constexpr auto kReportInterval = std::chrono::milliseconds(50);

std::int32_t DecimalDigits(std::int64_t n) {
  std::int32_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

// ---- The command lock ----

void TVXCommandLock::Lock() {
  std::unique_lock<std::mutex> lock(FMutex);
  FFree.wait(lock, [this] { return !FHeld; });
  FHeld = true;
}

bool TVXCommandLock::TryLockFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(FMutex);
  if (!FFree.wait_for(lock, timeout, [this] { return !FHeld; })) return false;
  FHeld = true;
  return true;
}

void TVXCommandLock::Unlock() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FHeld = false;
  }
  FFree.notify_one();
}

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
  if (!Started()) return;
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

void TThreadVXEditorText::AwaitEnd() {
  if (!Started()) return;
  std::unique_lock<std::mutex> lock(FWakeLock);
  FWake.wait(lock, [this] { return FEnding.load(); });
}

bool TThreadVXEditorText::TakeStep() {
  const bool over = Step();
  if (over) FStepsOver.store(true, std::memory_order_release);
  return over;
}

bool TThreadVXEditorText::StepHere() {
  if (StepsOver()) return true;
  try {
    return TakeStep();
  } catch (const std::exception&) {
    // The tables stay as far as they got.
    FStepsOver.store(true, std::memory_order_release);
    return true;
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
      FWrapWidth(model.FWordWrap > 0 ? model.FWordWrap : model.PixelWrapWidth()),
      FNumbered(model.FNumberLines != numNone),
      FMarginDigits(FNumbered ? model.FMarginDigits : 0),
      FNumberOffset(model.NumberLinesOffset),
      FWidths(FWrap && model.FWordWrap < 0 ? model.FreezeWidths() : nullptr) {}

TThreadVXEditorTextParagraphs::~TThreadVXEditorTextParagraphs() { Stop(); }

std::vector<WideChar> TThreadVXEditorTextParagraphs::MissingWidths() const {
  return FWidths ? FWidths->Missing : std::vector<WideChar>();
}

void TThreadVXEditorTextParagraphs::DataChanged(std::int64_t) {
  // Nothing kept: the model cut its tables back before the change, and the
  // scan goes on from them.
}

void TThreadVXEditorTextParagraphs::Execute() {
  TVXTextScanState& state = *FModel.FScanState;
  auto lastReport = std::chrono::steady_clock::now();
  try {
    for (;;) {
      // A command of the main thread holds the lock: changes it makes to the
      // data still find this scan at its pause point, and the steps it takes
      // itself may end the scan.
      while (!state.CommandLock.TryLockFor(std::chrono::milliseconds(2))) {
        if (!PausePoint()) return;
        if (StepsOver()) {
          Report();
          return;
        }
      }
      bool over = StepsOver();
      bool grew = false;
      if (!over && !Terminated()) {
        const std::int32_t digits = FMarginDigits;
        try {
          over = TakeStep();
        } catch (...) {
          state.CommandLock.Unlock();
          throw;
        }
        grew = FMarginDigits != digits;
      }
      state.CommandLock.Unlock();
      if (Terminated()) return;
      const auto now = std::chrono::steady_clock::now();
      if (grew || over || now - lastReport >= kReportInterval) {
        lastReport = now;
        Report();
      }
      if (over || !PausePoint()) return;
    }
  } catch (const std::exception&) {
    // A read error ends the scan; the tables stay as far as they got.
  }
}

bool TThreadVXEditorTextParagraphs::Step() {
  TVXEditorText& m = FModel;
  TVXTextScanState& state = *m.FScanState;
  TVXEditorData& data = *Data();
  const std::int64_t size = data.Size;
  TVXLineTable& paragraphs = m.FParagraphs;
  std::vector<TVXLineRec> found;
  bool reachedEnd = false;
  const bool scanning = !state.ParagraphsComplete.load(std::memory_order_acquire);
  // The scan runs at most a batch ahead of the wrap.
  if (scanning && (!FWrap || paragraphs.Count() - 1 - state.WrappedParagraphs < kBatch)) {
    found.reserve(kBatch);
    TVXLineBreakScanner scanner(data, paragraphs.Last().Start, size);
    for (TVXLineRec rec; static_cast<std::int32_t>(found.size()) < kBatch && scanner.Next(rec);)
      found.push_back(rec);
    reachedEnd = static_cast<std::int32_t>(found.size()) < kBatch;
  }
  if (reachedEnd) found.push_back({size, lbkNone});
  paragraphs.Append(found.data(), static_cast<std::int32_t>(found.size()));
  if (reachedEnd) {
    // The dominant kind from every break of the table, as a whole scan counts them.
    TVXBreakCounts counts;
    for (std::int32_t i = 0, count = paragraphs.Count(); i < count; ++i) {
      const TVXLineBreakKind kind = paragraphs[i].BreakBefore;
      if (kind == lbkCRLF) ++counts.CrLf;
      else if (kind == lbkLF) ++counts.Lf;
      else if (kind == lbkCR) ++counts.Cr;
    }
    TVXLineBreakKind kind = lbkCRLF;  // a text without breaks gets the default kind
    bool uniform = true;
    if (!DominantLineBreak(counts, kind, uniform)) {
      kind = lbkCRLF;
      uniform = true;
    }
    state.FoundBreaks.store(TVXTextScanState::kFoundBreak | kind |
                                (uniform ? TVXTextScanState::kUniformBreaks : 0),
                            std::memory_order_release);
    state.ParagraphsComplete.store(true, std::memory_order_release);
  }
  if (FWrap) {
    try {
      if (!WrapBatch()) {
        // The main thread measures what was missing; the scan goes on
        // from these tables.
        FNeedsWidths.store(true, std::memory_order_release);
        return true;
      }
    } catch (const std::exception&) {
      // The main thread turns wrapping off.
      FWrapFailed.store(true, std::memory_order_release);
      return true;
    }
  }
  if (GrowMargin() && FWrap && FRewrapOnMargin) {
    // The wrap width shrank with the margin: the main thread wraps again
    // from the first paragraph.
    FNeedsRewrap.store(true, std::memory_order_release);
    return true;
  }
  const TVXLineTable& lines = FWrap ? m.FLines : paragraphs;
  const bool complete = state.ParagraphsComplete.load(std::memory_order_acquire) &&
                        (!FWrap || state.WrappedParagraphs == paragraphs.Count() - 1);
  state.Complete.store(complete, std::memory_order_release);
  Publish(lines.Last().Start, lines.Count(),
          FWrap ? state.WrappedParagraphs : paragraphs.Count() - 1, complete);
  return complete;
}

bool TThreadVXEditorTextParagraphs::WrapBatch() {
  TVXEditorText& m = FModel;
  TVXTextScanState& state = *m.FScanState;
  const std::int32_t first = state.WrappedParagraphs;
  // Paragraphs first .. last have their end record.
  const std::int32_t last = std::min(first + kBatch, m.FParagraphs.Count() - 1) - 1;
  if (last < first) return true;
  m.FNewLines.Clear();
  m.FNewLineIndents.clear();
  m.WrapParagraphRange(first, last, FWrapWidth, FWidths.get());
  if (FWidths && !FWidths->Missing.empty()) {
    m.FNewLines.Clear();
    m.FNewLineIndents.clear();
    return false;
  }
  // The first new line is the line table's last record already (the start
  // of paragraph first); the next paragraph's start ends the new lines.
  const TVXLineRec& next = m.FParagraphs[last + 1];
  m.FNewLines.Add(next.Start, next.BreakBefore);
  if (m.FWordWrapIndent < 0) {
    // Indents first: a published line always has its indent.
    m.FNewLineIndents.push_back(0);
    for (std::int32_t i = 1; i < m.FNewLineIndents.size(); ++i)
      m.FLineIndents.push_back(m.FNewLineIndents[i]);
  }
  m.FLines.Append(m.FNewLines, 1, m.FNewLines.Count());
  m.FNewLines.Clear();
  m.FNewLineIndents.clear();
  state.WrappedParagraphs = last + 1;
  return true;
}

bool TThreadVXEditorTextParagraphs::GrowMargin() {
  // Digits are counted also while the model shows no numbers: they may be
  // switched on while the scan runs (the file control does so after the
  // load), and the main thread takes the count only when they are on.
  const TVXEditorText& m = FModel;
  const std::int32_t count = FWrap ? m.FLines.Count() : m.FParagraphs.Count();
  const std::int32_t needed =
      std::max(4, DecimalDigits(std::max<std::int64_t>(std::int64_t(count) + FNumberOffset, 0)));
  if (needed <= FMarginDigits) return false;
  // Only a shown margin the wrap width was taken with makes a wider one
  // rewrap (a hidden one would start the wrap over for nothing, each time).
  const bool rewrap = FNumbered && FMarginDigits > 0;
  FMarginDigits = needed;
  m.FScanState->GrownMarginDigits.store(needed, std::memory_order_release);
  return rewrap;
}

void TThreadVXEditorTextParagraphs::Report() {
  std::weak_ptr<std::atomic<TVXEditorText*>> alive = FModel.FScanState->Alive;
  MainThreadDispatcher().Queue([alive] {
    if (auto token = alive.lock())
      if (TVXEditorText* model = token->load()) model->ScanProgressed();
  });
}

}  // namespace scandroft
