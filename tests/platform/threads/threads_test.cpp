/*
 * Exercises thread objects, the main-thread dispatcher, events and critical sections with real
 * threads. A test usually wraps a lambda in FnThread, starts it and joins it with WaitFor, which
 * on the main thread also runs the calls posted to that thread. The lambdas capture locals by
 * reference, so those locals are declared before the thread that uses them and the join comes
 * before they are read. Plain variables are used where a join or a Synchronize orders the
 * accesses, atomics where threads overlap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/dispatcher.h"
#include "platform/exceptions.h"
#include "platform/threads.h"

using namespace scandroft;

namespace {

// A thread running a given function.
class FnThread : public TThread {
 public:
  explicit FnThread(std::function<void(FnThread&)> fn) : FFn(std::move(fn)) {}
  // The join has to happen in this destructor: FFn is destroyed right after the body, while
  // Execute could still be running it.
  ~FnThread() override {
    if (!FreeOnTerminate()) {
      Terminate();
      WaitFor();
    }
  }
  using TThread::SetReturnValue;

 protected:
  // Hands the lambda its own thread object, so that it can poll Terminated or set the return
  // value.
  void Execute() override { FFn(*this); }

 private:
  std::function<void(FnThread&)> FFn;
};

}  // namespace

TEST(Threads, WaitForOnTheMainThreadServesSynchronize) {
  ASSERT_TRUE(IsMainThread());
  std::vector<int> order;  // touched only on the main thread
  FnThread t([&](FnThread& self) {
    for (int i = 0; i < 50; ++i)
      TThread::Synchronize([&] {
        EXPECT_TRUE(IsMainThread());
        order.push_back(i);
      });
    self.SetReturnValue(7);
  });
  t.Start();
  EXPECT_EQ(t.WaitFor(), 7);  // would hang if WaitFor did not pump
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(t.Finished());
}

TEST(Threads, OnTerminateRunsOnTheMainThreadBeforeWaitForReturns) {
  // Raised once by the worker and once by the handler, hence the 2 below.
  std::atomic<int> count{0};
  bool onMain = false;
  FnThread t([&](FnThread&) { ++count; });
  t.OnTerminate = [&](TThread& th) {
    onMain = IsMainThread();
    EXPECT_EQ(&th, &t);
    ++count;
  };
  t.Start();
  t.WaitFor();
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(onMain);
}

TEST(Threads, ExceptionsInSynchronizeReachTheCaller) {
  std::string caught;
  FnThread t([&](FnThread&) {
    try {
      // Thrown on the main thread while that pumps inside WaitFor, then rethrown in the worker
      // that called Synchronize, where the catch sees the formatted text.
      TThread::Synchronize([] { throw EConvertError("bad value %d", {3}); });
    } catch (const EConvertError& e) {
      caught = e.Message();
    }
    // An exception escaping Execute is kept, not lost.
    throw std::runtime_error("escaped");
  });
  t.Start();
  t.WaitFor();
  EXPECT_EQ(caught, "bad value 3");
  ASSERT_TRUE(t.FatalException());
  EXPECT_THROW(std::rethrow_exception(t.FatalException()), std::runtime_error);
}

TEST(Threads, SynchronizeOnTheMainThreadRunsAtOnce) {
  int ran = 0;
  // Waiting for a pump here would hang, since this is the thread that pumps. Both calls run
  // inline, which leaves the queue empty and makes CheckSynchronize return false.
  TThread::Synchronize([&] { ++ran; });
  TThread::Queue([&] { ++ran; });
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(Threads, QueuedCallsRunInOrderWhenPumped) {
  std::vector<int> got;
  TEvent posted;
  FnThread t([&](FnThread&) {
    // The index is captured by value because the calls run after the loop has moved on.
    for (int i = 0; i < 5; ++i) TThread::Queue([&got, i] { got.push_back(i); });
    posted.SetEvent();
  });
  t.Start();
  // An event, not the thread's WaitFor, tells that all five are posted: WaitFor would pump and run
  // them before the check for an empty list.
  ASSERT_EQ(posted.WaitFor(5000), TWaitResult::wrSignaled);
  EXPECT_TRUE(got.empty());  // nothing runs until the main thread pumps
  EXPECT_TRUE(CheckSynchronize(1000));
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
  t.WaitFor();
}

TEST(Threads, QueuedExceptionLeavesTheRestPending) {
  int ran = 0;
  // ForceQueue posts even from the main thread, where Queue would run the call at once.
  MainThreadDispatcher().ForceQueue([] { throw EAbort("stop"); });
  MainThreadDispatcher().ForceQueue([&] { ++ran; });
  // The throwing call leaves the queue and ends this pump; the second call stays for the next one.
  EXPECT_THROW(CheckSynchronize(), EAbort);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ(ran, 1);
}

TEST(Threads, CheckSynchronizeOffTheMainThreadRaises) {
  std::atomic<bool> raised{false};
  FnThread t([&](FnThread&) {
    try {
      CheckSynchronize();
    } catch (const EThread&) {
      raised = true;
    }
  });
  t.Start();
  t.WaitFor();
  EXPECT_TRUE(raised);
}

TEST(Threads, FreeOnTerminateDeletesTheObject) {
  // Static because a local struct cannot use the function's automatic variables, and set to zero
  // by hand because a repeated run would find the old count.
  static std::atomic<int> destroyed;
  destroyed = 0;
  // Its destructor stops and waits, as thread classes do; run by the thread
  // deleting itself, that wait must return at once.
  struct SelfWaiting : TThread {
    ~SelfWaiting() override {
      Terminate();
      WaitFor();
      ++destroyed;
    }
    void Execute() override {}
  };
  TEvent done;
  auto* t = new SelfWaiting;
  // Set before Start, after which the thread may delete the object at any moment; nothing below
  // touches t again.
  t->SetFreeOnTerminate(true);
  t->OnTerminate = [&](TThread&) { done.SetEvent(); };
  t->Start();
  // OnTerminate is synchronised: pump until it ran.
  while (done.WaitFor(0) != TWaitResult::wrSignaled) CheckSynchronize(100);
  // The deletion follows OnTerminate and signals nothing, so it is polled for, up to 500 times 10
  // ms, about 5 seconds.
  for (int i = 0; i < 500 && destroyed == 0; ++i) TThread::Sleep(10);
  EXPECT_EQ(destroyed, 1);
}

TEST(Threads, TerminateStopsAPollingThreadAndWaitForFromAnotherThread) {
  // Waited for below so that Terminate arrives after Execute has begun; a thread terminated before
  // it starts skips Execute and would never return 3.
  std::atomic<bool> running{false};
  FnThread worker([&](FnThread& self) {
    running = true;
    while (!self.Terminated()) TThread::Sleep(1);
    self.SetReturnValue(3);
  });
  worker.Start();
  while (!running) TThread::Sleep(1);
  // A second thread terminates the worker and waits for it (no pumping).
  std::atomic<int> seen{0};
  FnThread waiter([&](FnThread&) {
    worker.Terminate();
    seen = worker.WaitFor();
  });
  waiter.Start();
  waiter.WaitFor();
  EXPECT_EQ(seen, 3);
  EXPECT_TRUE(worker.Terminated());
}

TEST(Threads, MisuseRaises) {
  FnThread t([](FnThread&) {});
  EXPECT_EQ(t.WaitFor(), 0);  // never started
  t.Start();
  EXPECT_THROW(t.Start(), EThread);
  t.WaitFor();
  std::atomic<bool> raised{false};
  // A thread waiting for itself while it runs could never finish, so the call raises instead of
  // blocking.
  FnThread self([&](FnThread& me) {
    try {
      me.WaitFor();
    } catch (const EThread&) {
      raised = true;
    }
  });
  self.Start();
  self.WaitFor();
  EXPECT_TRUE(raised);
}

TEST(Threads, TerminatedBeforeStartSkipsExecute) {
  std::atomic<bool> ran{false};
  FnThread t([&](FnThread&) { ran = true; });
  t.Terminate();
  t.Start();
  t.WaitFor();
  EXPECT_FALSE(ran);
}

TEST(Events, ManualResetReleasesEveryWaiterUntilReset) {
  // The first argument selects manual reset, the second the initial state, here not set.
  TEvent e(true, false);
  EXPECT_EQ(e.WaitFor(10), TWaitResult::wrTimeout);
  // Waiters may arrive before or after SetEvent; as the event stays set, all four get through
  // either way.
  std::atomic<int> through{0};
  std::vector<std::unique_ptr<FnThread>> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.push_back(std::make_unique<FnThread>([&](FnThread&) {
      if (e.WaitFor(INFINITE) == TWaitResult::wrSignaled) ++through;
    }));
    waiters.back()->Start();
  }
  e.SetEvent();
  for (auto& w : waiters) w->WaitFor();
  EXPECT_EQ(through, 4);
  EXPECT_EQ(e.WaitFor(0), TWaitResult::wrSignaled);  // still set
  e.ResetEvent();
  EXPECT_EQ(e.WaitFor(0), TWaitResult::wrTimeout);
}

TEST(Events, AutoResetLetsOneWaiterThroughPerSet) {
  TEvent e(false, true);
  EXPECT_EQ(e.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(e.WaitFor(0), TWaitResult::wrTimeout);  // reset itself
  std::atomic<int> through{0};
  std::vector<std::unique_ptr<FnThread>> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.push_back(std::make_unique<FnThread>([&](FnThread&) {
      if (e.WaitFor(INFINITE) == TWaitResult::wrSignaled) ++through;
    }));
    waiters.back()->Start();
  }
  // Each SetEvent lets exactly one waiter through (a set with nobody
  // waiting yet stays pending for the next one).
  for (int k = 1; k <= 3; ++k) {
    e.SetEvent();
    while (through < k) TThread::Sleep(1);
    // Gives a second waiter time to slip through wrongly before the count is checked.
    TThread::Sleep(10);
    EXPECT_EQ(through, k);
  }
  for (auto& w : waiters) w->WaitFor();
  EXPECT_EQ(e.WaitFor(0), TWaitResult::wrTimeout);
}

TEST(Events, TimeoutWaitsAtLeastTheTime) {
  TEvent e;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(e.WaitFor(50), TWaitResult::wrTimeout);
  // Only the lower bound is checked, since a busy machine can wake the thread much later.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(CriticalSection, ReentrantAndExclusive) {
  TCriticalSection cs;
  cs.Enter();
  {
    TCriticalSectionGuard again(cs);  // the owner may enter again
    // Third level of ownership: Enter, the guard, then TryEnter. Leave and the end of the block
    // bring it back to one, which still has to keep the other thread out.
    EXPECT_TRUE(cs.TryEnter());
    cs.Leave();
  }
  // Starts at -1 so that 0 can only mean that the other thread ran and was refused.
  std::atomic<int> tried{-1};
  FnThread other([&](FnThread&) {
    tried = cs.TryEnter();
    if (tried) cs.Leave();
  });
  other.Start();
  other.WaitFor();
  EXPECT_EQ(tried, 0);  // still held once
  cs.Leave();

  // Counting under the lock from several threads loses nothing.
  long counter = 0;
  // Four threads add 10000 each under a doubly entered lock; a lost update would leave less than
  // 40000.
  std::vector<std::unique_ptr<FnThread>> threads;
  for (int i = 0; i < 4; ++i) {
    threads.push_back(std::make_unique<FnThread>([&](FnThread&) {
      for (int k = 0; k < 10000; ++k) {
        TCriticalSectionGuard g(cs);
        TCriticalSectionGuard nested(cs);
        ++counter;
      }
    }));
    threads.back()->Start();
  }
  for (auto& t : threads) t->WaitFor();
  EXPECT_EQ(counter, 40000);
}

TEST(Dispatcher, InstalledDispatcherIsUsedAndWakeHookCalled) {
  TQueueDispatcher mine;
  std::atomic<int> wakes{0};
  mine.SetOnWake([&] { ++wakes; });
  SetMainThreadDispatcher(&mine);
  int ran = 0;
  FnThread t([&](FnThread&) { TThread::Synchronize([&] { ++ran; }); });
  t.Start();
  t.WaitFor();
  // Has to come before mine goes out of scope, or the global setting would point at a destroyed
  // local.
  SetMainThreadDispatcher(nullptr);
  EXPECT_EQ(ran, 1);
  EXPECT_GE(wakes, 1);
}

TEST(Dispatcher, BindToAnotherThread) {
  // A dispatcher whose main thread is a worker: the worker pumps, the
  // test thread synchronises.
  TQueueDispatcher d;
  std::atomic<bool> bound{false}, stop{false};
  int ran = 0;
  FnThread pump([&](FnThread&) {
    // Makes the worker the dispatcher's main thread; the test waits for bound so that the first
    // Synchronize finds its pump in place.
    d.BindToCurrentThread();
    bound = true;
    while (!stop) d.CheckSynchronize(10);
  });
  pump.Start();
  while (!bound) TThread::Sleep(1);
  EXPECT_FALSE(d.IsMainThread());
  d.Synchronize([&] { ++ran; });
  EXPECT_THROW(d.Synchronize([] { throw EAbort("x"); }), EAbort);
  stop = true;
  // Cuts short a pump that may be waiting out its 10 ms; stop is set first so that the woken loop
  // sees it.
  d.WakeMainThread();
  pump.WaitFor();
  EXPECT_EQ(ran, 1);
}
