// The background line scan of a text model: a worker that finds the line
// breaks of large data and fills the model's tables in batches while the
// view already shows the first page.
//
// While a scan runs the tables are incomplete: their last record is the
// start of the paragraph (and display line) being scanned, so every lookup
// works on what is there. Each step of the scan appends what it found and
// publishes at once; it keeps nothing between steps, so a change of the
// data (made while the scan is paused by the data's worker protocol) only
// has to cut the tables back to before the change: the next step goes on
// from the new last record. Steps run under the command lock; while the
// main thread holds it for a command, it takes the steps it needs itself.
//
// The tables never move under a reader (TStableArray): the scan appends
// and publishes counts, so the main thread reads what was published without
// a lock. Everything else the scan finds (a wider margin, the dominant line
// break, that the wrap must start again) it leaves in the shared state; the
// main thread takes it over. The main thread changes the tables only while
// the scan is paused or gone, or under the command lock. The scan never
// waits for the main thread; the main thread, holding the command lock,
// waits for nothing the scan does under it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "editor_model/text/editor_text.h"
#include "foundations/editdata/worker_thread.h"

namespace scandroft {

// A lock held for a command by the main thread and for each step by the
// scan. Always released by the thread that took it; the scan's timed tries
// let it reach its pause point while a command changes the data.
class TVXCommandLock {
 public:
  void Lock();
  bool TryLockFor(std::chrono::milliseconds timeout);
  void Unlock();

 private:
  std::mutex FMutex;
  std::condition_variable FFree;
  bool FHeld = false;
};

// State a text model shares with its scans.
struct TVXTextScanState {
  // Lock order: CommandLock, then any lock of a model built on the text
  // model (the fold lock); awaiting the scan holds no lock.
  TVXCommandLock CommandLock;
  bool CommandLocked = false;  // main thread only: it holds CommandLock
  int WaitNesting = 0;         // main thread only
  // The paragraph table holds its end record; both tables do. Set by the
  // scan, cleared by the main thread while no scan runs.
  std::atomic<bool> ParagraphsComplete{true};
  std::atomic<bool> Complete{true};
  // Paragraphs entered into the line table so far, while wrapping and
  // incomplete: the scan's while it runs, else the main thread's.
  std::int32_t WrappedParagraphs = 0;
  // Times the wrap started again from the first paragraph because the
  // margin grew.
  std::atomic<std::int32_t> WrapRestarts{0};
  // Left by the scan for the main thread: margin digits grown to (0: none),
  // and the dominant break once the paragraphs are complete (kFoundBreak
  // set, the kind in the low byte, kUniformBreaks).
  std::atomic<std::int32_t> GrownMarginDigits{0};
  std::atomic<std::int32_t> FoundBreaks{0};
  static constexpr std::int32_t kFoundBreak = 0x100;
  static constexpr std::int32_t kUniformBreaks = 0x200;
  // Cleared when the model goes, so reports queued for it are dropped.
  std::shared_ptr<std::atomic<TVXEditorText*>> Alive;
};

// What a reader waits for.
struct TVXScanTarget {
  std::int64_t Offset = -1;     // ReachedOffset beyond it
  std::int32_t Line = -1;       // published display lines beyond it
  std::int32_t Paragraph = -1;  // wrapped paragraphs beyond it
  bool End = false;             // the whole text
};

class TThreadVXEditorText : public TThreadVXEditData {
 public:
  explicit TThreadVXEditorText(TVXEditorText& model);
  ~TThreadVXEditorText() override;

  // Main thread, holding no lock: blocks until the published tables cover
  // target, the scan ended or it is paused.
  void Await(const TVXScanTarget& target);
  bool Covers(const TVXScanTarget& target) const;
  // Main thread, while this scan is paused: the tables were cut back, and
  // readers wait for what they show now.
  void TablesCut(std::int64_t reached, std::int32_t lines, std::int32_t wrapped) {
    Publish(reached, lines, wrapped, false);
  }
  // Main thread, holding the command lock: the worker waits for the lock
  // between its steps (or was never started), so the main thread takes a
  // step itself. True when the scan is over; a read error ends it, as it
  // does on the worker.
  bool StepHere();
  // A step, here or on the worker, found the scan over (complete, or ended
  // for the main thread to go on): the worker leaves at its next look.
  bool StepsOver() const { return FStepsOver.load(std::memory_order_acquire); }
  // Main thread, once StepsOver: blocks until Ended. The worker wants
  // nothing of this thread on its way out.
  void AwaitEnd();
  // Execute is over (the object may still be finishing), or the steps of a
  // scan never started are.
  bool Ended() const {
    return FEnding.load(std::memory_order_acquire) || (!Started() && StepsOver());
  }
  // It ended because the margin grew while wrapping at the view's width:
  // the wrap starts again with the new margin.
  bool NeedsRewrap() const { return FNeedsRewrap.load(std::memory_order_acquire); }
  // It ended because wrapping failed: wrapping is off.
  bool WrapFailed() const { return FWrapFailed.load(std::memory_order_acquire); }
  // It ended because the pixel wrap met characters its frozen widths lack:
  // the main thread measures them (read once Ended) and the scan goes on.
  bool NeedsWidths() const { return FNeedsWidths.load(std::memory_order_acquire); }
  virtual std::vector<WideChar> MissingWidths() const { return {}; }
  std::int64_t ReachedOffset() const { return FReachedOffset.load(std::memory_order_acquire); }
  std::int32_t PublishedLines() const { return FPublishedLines.load(std::memory_order_acquire); }
  std::int32_t WrappedParagraphs() const { return FWrapped.load(std::memory_order_acquire); }

 protected:
  // The published figures after a step.
  void Publish(std::int64_t reached, std::int32_t lines, std::int32_t wrapped, bool complete);
  void DoTerminate() override;
  // One step under the command lock, on either thread: scan up to a batch
  // of breaks, wrap up to a batch of paragraphs, publish. True when the
  // scan is over.
  virtual bool Step() = 0;
  // Step, noting that the scan is over.
  bool TakeStep();

  TVXEditorText& FModel;
  std::atomic<bool> FNeedsRewrap{false};
  std::atomic<bool> FWrapFailed{false};
  std::atomic<bool> FNeedsWidths{false};

 private:
  void Wake();

  std::mutex FWakeLock;
  std::condition_variable FWake;
  TVXScanTarget FTarget;  // guarded by FWakeLock
  bool FWaiting = false;  // guarded by FWakeLock
  std::atomic<bool> FEnding{false};  // Execute is over
  std::atomic<bool> FStepsOver{false};
  std::atomic<bool> FComplete{false};
  std::atomic<std::int64_t> FReachedOffset{0};
  std::atomic<std::int32_t> FPublishedLines{0};
  std::atomic<std::int32_t> FWrapped{0};
};

// The scan of paragraphs and display lines. It always goes on from the
// tables as they stand: from the start of the last paragraph record, and
// wraps from the paragraph after the last one wrapped. So a fresh scan, an
// append after a pause and a rewrap of a complete paragraph table are one
// loop started from different tables. Built on the main thread, which it
// copies the settings it wraps with from.
class TThreadVXEditorTextParagraphs final : public TThreadVXEditorText {
 public:
  explicit TThreadVXEditorTextParagraphs(TVXEditorText& model);
  ~TThreadVXEditorTextParagraphs() override;

  void DataChanged(std::int64_t delta) override;
  std::vector<WideChar> MissingWidths() const override;

 protected:
  void Execute() override;
  bool Step() override;

 private:
  // The next batch of paragraphs with an end record wrapped into the line
  // table; false when widths were missing (nothing entered).
  bool WrapBatch();
  // The digits the margin needs for the published lines grow (never shrink
  // during a scan); left for the main thread with a report at once.
  bool GrowMargin();
  // Reports to the main thread, fire and forget.
  void Report();

  bool FWrap;            // the line table is a wrap of the paragraphs
  bool FRewrapOnMargin;  // wrapping at the view's width, which the margin narrows
  std::int32_t FWrapWidth;     // columns, or pixels at the view's width
  bool FNumbered;              // the model showed numbers when the scan began
  std::int32_t FMarginDigits;  // as far as this scan grew them
  std::int64_t FNumberOffset;
  // The view's widths as the scan started, for a pixel wrap; null else.
  std::unique_ptr<TVXEditorText::TFrozenWidths> FWidths;
};

}  // namespace scandroft
