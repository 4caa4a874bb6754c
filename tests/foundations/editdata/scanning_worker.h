// A worker that scans its data object over and over in small units of work,
// with a pause point between units: the test double of the editor's
// background threads. It records every DataChanged delta.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundations/editdata/worker_thread.h"

namespace scandroft::testing {

class ScanningWorker : public TThreadVXEditData {
 public:
  enum class OnPause {
    Pause,         // waits out every change
    EndAfter,      // ends instead of pausing once `endAfter` changes were seen
  };

  explicit ScanningWorker(TVXEditorData& data, OnPause mode = OnPause::Pause,
                          int endAfter = 0, int syncEvery = 0)
      : TThreadVXEditData(data), FMode(mode), FEndAfter(endAfter), FSyncEvery(syncEvery) {}
  ~ScanningWorker() override { Stop(); }

  std::vector<std::int64_t> Deltas() const {
    std::lock_guard<std::mutex> lk(FMutex);
    return FDeltas;
  }
  std::int64_t CharsRead() const { return FCharsRead.load(); }
  std::int64_t Syncs() const { return FSyncs.load(); }
  // Set when the worker found its position outside the data.
  bool Broken() const { return FBroken.load(); }

  void DataChanged(std::int64_t delta) override {
    {
      std::lock_guard<std::mutex> lk(FMutex);
      FDeltas.push_back(delta);
    }
    const std::int64_t at = ChangePosition();
    if (FPos > at) FPos = std::max(at, FPos + delta);
    TVXDataCursor c(FPos);
    Data()->LocateCursor(c);
  }

 protected:
  void Execute() override {
    std::int64_t units = 0;
    while (true) {
      const bool endInstead =
          FMode == OnPause::EndAfter && static_cast<int>(Deltas().size()) >= FEndAfter;
      if (!PausePoint(endInstead)) return;
      TVXEditorData& d = *Data();
      if (FPos < 0 || FPos > d.Size || FPos % 2) FBroken = true;
      if (FPos >= d.Size) FPos = 0;
      TVXDataCursor c(FPos);
      d.LocateCursor(c);
      for (int i = 0; i < 16 && c.Position < d.Size; ++i) {
        d.ReadNext(c);
        ++FCharsRead;
      }
      FPos = c.Position;
      if (FSyncEvery && ++units % FSyncEvery == 0) {
        Synchronize([this] { ++FSyncs; });
      }
    }
  }

 private:
  const OnPause FMode;
  const int FEndAfter;
  const int FSyncEvery;
  std::int64_t FPos = 0;  // the worker's own position; DataChanged moves it
  mutable std::mutex FMutex;
  std::vector<std::int64_t> FDeltas;
  std::atomic<std::int64_t> FCharsRead{0};
  std::atomic<std::int64_t> FSyncs{0};
  std::atomic<bool> FBroken{false};
};

}  // namespace scandroft::testing
