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
      : TThreadVXEditData(data), mode_(mode), endAfter_(endAfter), syncEvery_(syncEvery) {}
  ~ScanningWorker() override { Stop(); }

  std::vector<std::int64_t> Deltas() const {
    std::lock_guard<std::mutex> lk(m_);
    return deltas_;
  }
  std::int64_t CharsRead() const { return charsRead_.load(); }
  std::int64_t Syncs() const { return syncs_.load(); }
  // Set when the worker found its position outside the data.
  bool Broken() const { return broken_.load(); }

  void DataChanged(std::int64_t delta) override {
    {
      std::lock_guard<std::mutex> lk(m_);
      deltas_.push_back(delta);
    }
    const std::int64_t at = ChangePosition();
    if (pos_ > at) pos_ = std::max(at, pos_ + delta);
    TVXDataCursor c(pos_);
    Data()->LocateCursor(c);
  }

 protected:
  void Execute() override {
    std::int64_t units = 0;
    while (true) {
      const bool endInstead =
          mode_ == OnPause::EndAfter && static_cast<int>(Deltas().size()) >= endAfter_;
      if (!PausePoint(endInstead)) return;
      TVXEditorData& d = *Data();
      if (pos_ < 0 || pos_ > d.Size || pos_ % 2) broken_ = true;
      if (pos_ >= d.Size) pos_ = 0;
      TVXDataCursor c(pos_);
      d.LocateCursor(c);
      for (int i = 0; i < 16 && c.Position < d.Size; ++i) {
        d.ReadNext(c);
        ++charsRead_;
      }
      pos_ = c.Position;
      if (syncEvery_ && ++units % syncEvery_ == 0) {
        Synchronize([this] { ++syncs_; });
      }
    }
  }

 private:
  const OnPause mode_;
  const int endAfter_;
  const int syncEvery_;
  std::int64_t pos_ = 0;  // the worker's own position; DataChanged moves it
  mutable std::mutex m_;
  std::vector<std::int64_t> deltas_;
  std::atomic<std::int64_t> charsRead_{0};
  std::atomic<std::int64_t> syncs_{0};
  std::atomic<bool> broken_{false};
};

}  // namespace scandroft::testing
