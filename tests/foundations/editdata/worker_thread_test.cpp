#include "foundations/editdata/worker_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "foundations/editdata/wide_string_data.h"
#include "platform/dispatcher.h"
#include "tests/foundations/editdata/scanning_worker.h"

namespace scandroft {
namespace {

using testing::ScanningWorker;

// Runs fn on another thread and reports whether it finished in time (a
// deadlock guard: the limit is generous and only reached on a hang).
template <class Fn>
bool FinishesOnOtherThread(Fn fn) {
  auto f = std::async(std::launch::async, fn);
  return f.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

// Waits (pumping the main thread's queue) until pred holds.
template <class Pred>
bool Eventually(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    CheckSynchronize(1);
  }
  return true;
}

WideString Letters(std::mt19937& rng, int n) {
  WideString s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<WideChar>(u'a' + rng() % 26));
  return s;
}

TEST(WorkerProtocol, WithoutWorkersAnUpdateOnlyCounts) {
  TVXEditorDataWideString d(u"abc");
  d.BeginUpdate(0);
  d.BeginUpdate(2);
  EXPECT_EQ(d.UpdateCount(), 2);
  d.EndUpdate(0);
  d.EndUpdate(0);
  EXPECT_EQ(d.UpdateCount(), 0);
  EXPECT_EQ(d.WorkerCount(), 0u);
}

TEST(WorkerProtocol, NestedUpdatesPauseOnceAndReportOnce) {
  TVXEditorDataWideString d(u"abcdefghijklmnop");
  auto* w = new ScanningWorker(d);  // the data frees it in Clear
  w->Start();
  ASSERT_TRUE(Eventually([&] { return w->CharsRead() > 0; }));
  d.BeginUpdate(10);
  EXPECT_TRUE(w->Paused());
  EXPECT_EQ(w->ChangePosition(), 10);
  d.BeginUpdate(20);
  EXPECT_EQ(w->ChangePosition(), 10);
  const std::int64_t readWhilePaused = w->CharsRead();
  d.EndUpdate(5);
  EXPECT_TRUE(w->Paused());
  EXPECT_TRUE(w->Deltas().empty());
  EXPECT_EQ(w->CharsRead(), readWhilePaused);
  d.EndUpdate(-4);
  EXPECT_EQ(w->Deltas(), std::vector<std::int64_t>{-4});
  EXPECT_TRUE(Eventually([&] { return w->CharsRead() > readWhilePaused; }));
  d.Clear();
  EXPECT_EQ(d.WorkerCount(), 0u);
}

TEST(WorkerProtocol, EditsReportTheirPositionAndDelta) {
  TVXEditorDataWideString d(u"abcdef");
  auto* w = new ScanningWorker(d);
  w->Start();
  TVXDataCursor c(8);
  d.Delete(c, 4);
  EXPECT_EQ(w->ChangePosition(), 4);
  d.InsertTextAt(2, u"xy");
  EXPECT_EQ(w->ChangePosition(), 2);
  EXPECT_EQ(w->Deltas(), (std::vector<std::int64_t>{-4, 4}));
}

// A worker whose Execute ends while BeginUpdate waits for it releases the
// wait; its removal from the list waits until the update is over.
class EndsWhenAskedToPause : public TThreadVXEditData {
 public:
  using TThreadVXEditData::TThreadVXEditData;
  ~EndsWhenAskedToPause() override { Stop(); }
  void DataChanged(std::int64_t) override { ++Changes; }
  int Changes = 0;

 protected:
  void Execute() override {
    while (!PauseRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

TEST(WorkerProtocol, AWorkerThatEndsReleasesBeginUpdate) {
  TVXEditorDataWideString d(u"abc");
  auto* w = new EndsWhenAskedToPause(d);
  w->Start();
  d.BeginUpdate(0);
  EXPECT_EQ(d.WorkerCount(), 1u);  // still listed: the update holds the lock
  EXPECT_FALSE(w->Finished());
  d.EndUpdate(0);
  ASSERT_TRUE(Eventually([&] { return w->Finished(); }));
  EXPECT_EQ(d.WorkerCount(), 0u);
  delete w;
}

TEST(WorkerProtocol, AWorkerThatEndsInsteadOfPausingGetsNoChange) {
  TVXEditorDataWideString d(u"abcdef");
  auto* ends = new ScanningWorker(d, ScanningWorker::OnPause::EndAfter, 1);
  auto* stays = new ScanningWorker(d);
  ends->Start();
  stays->Start();
  d.InsertTextAt(0, u"x");
  d.InsertTextAt(0, u"y");
  d.InsertTextAt(0, u"z");
  ASSERT_TRUE(Eventually([&] { return ends->Finished(); }));
  EXPECT_EQ(ends->Deltas(), std::vector<std::int64_t>{2});
  EXPECT_EQ(stays->Deltas(), (std::vector<std::int64_t>{2, 2, 2}));
  EXPECT_EQ(d.WorkerCount(), 1u);
  delete ends;
}

TEST(WorkerProtocol, AWorkerCreatedInsideAnUpdateLeavesTheLockToIt) {
  TVXEditorDataWideString d(u"abc");
  d.BeginUpdate(0);
  d.BeginUpdate(0);
  auto* w = new ScanningWorker(d);  // creates the lock inside two open levels
  d.EndUpdate(0);
  d.EndUpdate(0);
  // Both levels left the lock: another thread can take it.
  EXPECT_TRUE(FinishesOnOtherThread([&] { return d.WorkerCount(); }));
  w->Start();
  d.InsertTextAt(0, u"q");
  EXPECT_EQ(w->Deltas(), std::vector<std::int64_t>{2});
}

TEST(WorkerProtocol, ClearStopsPausedAndRunningWorkers) {
  TVXEditorDataWideString d(u"abcdefgh");
  auto* a = new ScanningWorker(d);
  auto* b = new ScanningWorker(d);
  a->Start();
  b->Start();
  d.BeginUpdate(0);
  EXPECT_TRUE(a->Paused());
  d.Clear();  // frees both, one of them paused inside the update
  EXPECT_EQ(d.WorkerCount(), 0u);
  d.EndUpdate(-16);
  // Without an update as well.
  auto* c = new ScanningWorker(d);
  c->Start();
  d.SetText(u"new text");
  EXPECT_EQ(d.WorkerCount(), 0u);
}

TEST(WorkerProtocol, AWorkerDeletedByItsOwnerLeavesTheList) {
  TVXEditorDataWideString d(u"abcdefgh");
  auto* w = new ScanningWorker(d);
  w->Start();
  delete w;
  EXPECT_EQ(d.WorkerCount(), 0u);
  auto* never = new ScanningWorker(d);  // never started
  d.InsertTextAt(0, u"a");                // does not wait for it
  delete never;
  EXPECT_EQ(d.WorkerCount(), 0u);
}

// Workers that synchronise with the main thread while it edits: the update
// on the main thread must not wait for one that waits for it, and one that
// starts synchronising after the update began pauses first.
TEST(WorkerProtocol, SynchronisingWorkersDoNotDeadlockTheMainThread) {
  TVXEditorDataWideString d(u"abcdefghijklmnopqrstuvwxyz");
  auto* w1 = new ScanningWorker(d, ScanningWorker::OnPause::Pause, 0, 1);
  auto* w2 = new ScanningWorker(d, ScanningWorker::OnPause::Pause, 0, 3);
  w1->Start();
  w2->Start();
  std::vector<std::int64_t> deltas;
  for (int i = 0; i < 300; ++i) {
    d.InsertTextAt(0, u"k");
    d.DeleteRange(0, 2);
    deltas.push_back(2);
    deltas.push_back(-2);
    CheckSynchronize(0);
  }
  EXPECT_TRUE(Eventually([&] { return w1->Syncs() > 10 && w2->Syncs() > 10; }));
  EXPECT_EQ(w1->Deltas(), deltas);
  EXPECT_EQ(w2->Deltas(), deltas);
  d.Clear();
}

// Three workers scan while the main thread makes 1,000 random edits: every
// worker sees every change, none reads outside the data, nothing deadlocks
// (one worker synchronises with the main thread, one ends instead of
// pausing half-way).
TEST(WorkerProtocol, StressThreeWorkersAndRandomEdits) {
  std::mt19937 rng(20261214);
  TVXEditorDataWideString d(Letters(rng, 2000));
  auto* plain = new ScanningWorker(d);
  auto* syncing = new ScanningWorker(d, ScanningWorker::OnPause::Pause, 0, 5);
  auto* ending = new ScanningWorker(d, ScanningWorker::OnPause::EndAfter, 500);
  plain->Start();
  syncing->Start();
  ending->Start();
  std::vector<std::int64_t> deltas;
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t n = d.Size / 2;
    const std::int64_t at = 2 * static_cast<std::int64_t>(rng() % (n + 1));
    if (rng() % 2 == 0 || n < 10) {
      const WideString s = Letters(rng, 1 + static_cast<int>(rng() % 20));
      d.InsertTextAt(at, s);
      deltas.push_back(2 * static_cast<std::int64_t>(s.size()));
    } else {
      const std::int64_t len = 2 * std::min<std::int64_t>(1 + rng() % 20, (d.Size - at) / 2);
      if (len == 0) continue;
      if (i % 3 == 0) {
        // Nested brackets: the workers hear of it once, from the outer one.
        d.BeginUpdate(at);
        d.DeleteRange(at, at + len);
        d.EndUpdate(-len);
      } else {
        d.DeleteRange(at, at + len);
      }
      deltas.push_back(-len);
    }
    if (i % 7 == 0) CheckSynchronize(0);
  }
  ASSERT_TRUE(Eventually([&] { return ending->Finished(); }));
  EXPECT_EQ(plain->Deltas(), deltas);
  EXPECT_EQ(syncing->Deltas(), deltas);
  const auto endingSaw = ending->Deltas();
  ASSERT_LE(endingSaw.size(), deltas.size());
  EXPECT_TRUE(std::equal(endingSaw.begin(), endingSaw.end(), deltas.begin()));
  EXPECT_EQ(endingSaw.size(), 500u);
  EXPECT_FALSE(plain->Broken());
  EXPECT_FALSE(syncing->Broken());
  EXPECT_FALSE(ending->Broken());
  EXPECT_GT(plain->CharsRead(), 0);
  delete ending;  // off the list since it ended: its owner frees it
  EXPECT_EQ(d.WorkerCount(), 2u);
  d.Clear();
}

}  // namespace
}  // namespace scandroft
