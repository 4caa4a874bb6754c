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
// from the new last record.
//
// Locks, always in this order: the model's command lock (held by the main
// thread for a command, by the scan for each step), then the scan lock
// (held by the scan while it changes the tables, by the main thread from
// its outermost wait to the matching end). The main thread never waits for
// the scan while it holds the command lock; the scan never waits for the
// main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundations/editdata/worker_thread.h"

namespace scandroft {

class TVXEditorText;

// Locks and wait state a text model shares with its scans.
struct TVXTextScanState {
  std::timed_mutex CommandLock;
  std::mutex ScanLock;
  int WaitNesting = 0;          // main thread only
  bool CommandLocked = false;   // main thread only: it holds CommandLock
  // The paragraph table holds its end record; both tables do. Set by the
  // scan under ScanLock, cleared by the main thread while no scan runs.
  std::atomic<bool> ParagraphsComplete{true};
  std::atomic<bool> Complete{true};
  // Paragraphs entered into the line table so far, while wrapping and
  // incomplete (guarded by ScanLock).
  std::int32_t WrappedParagraphs = 0;
  // Times a scan started its wrap again from the first paragraph because
  // the margin grew.
  std::atomic<std::int32_t> WrapRestarts{0};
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
  std::int64_t ReachedOffset() const { return FReachedOffset.load(std::memory_order_acquire); }
  std::int32_t PublishedLines() const { return FPublishedLines.load(std::memory_order_acquire); }
  std::int32_t WrappedParagraphs() const { return FWrapped.load(std::memory_order_acquire); }

 protected:
  // Under ScanLock: the published figures after a step.
  void Publish(std::int64_t reached, std::int32_t lines, std::int32_t wrapped, bool complete);
  void DoTerminate() override;

  TVXEditorText& FModel;

 private:
  bool Covers(const TVXScanTarget& target) const;
  void Wake();

  std::mutex FWakeLock;
  std::condition_variable FWake;
  TVXScanTarget FTarget;  // guarded by FWakeLock
  bool FWaiting = false;  // guarded by FWakeLock
  std::atomic<bool> FEnding{false};  // Execute is over
  std::atomic<bool> FComplete{false};
  std::atomic<std::int64_t> FReachedOffset{0};
  std::atomic<std::int32_t> FPublishedLines{0};
  std::atomic<std::int32_t> FWrapped{0};
};

// The scan of paragraphs and display lines. It always goes on from the
// tables as they stand: from the start of the last paragraph record, and
// wraps from the paragraph after the last one wrapped. So a fresh scan, an
// append after a pause and a rewrap of a complete paragraph table are one
// loop started from different tables.
class TThreadVXEditorTextParagraphs final : public TThreadVXEditorText {
 public:
  explicit TThreadVXEditorTextParagraphs(TVXEditorText& model);
  ~TThreadVXEditorTextParagraphs() override;

  void DataChanged(std::int64_t delta) override;

 protected:
  void Execute() override;

 private:
  // One step under the command lock: scan up to a batch of breaks, wrap up
  // to a batch of paragraphs, publish. True when the tables are complete.
  bool Step(bool& marginGrew);
  // Under ScanLock: the next batch of paragraphs with an end record wrapped
  // into the line table.
  void WrapBatch();
  // Under ScanLock: grows the margin for the line count (never shrinks it
  // during a scan); true when the wrap must start again for the new width.
  bool GrowMargin();
  // Reports to the main thread, fire and forget.
  void Report(bool marginGrew);

  bool FWrap;            // the line table is a wrap of the paragraphs
  bool FRewrapOnMargin;  // wrapping at the view's width, which the margin narrows
  std::int32_t FDigitWidth;
};

}  // namespace scandroft
