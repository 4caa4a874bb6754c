// A canvas that only counts what it is given (fills, and code units of
// text), for benchmarks that must not pay for recording.
#pragma once

#include <cstdint>

#include "editor_model/canvas.h"

namespace scandroft::test {

class TCountingCanvas final : public ICanvas {
 public:
  std::int64_t Calls = 0;

  bool IsNull() const override { return false; }
  void FillRect(const TRect&, TRgb) override { ++Calls; }
  void DrawText(TPoint, const TRect&, WideStringView text, TFontStyles, TRgb, TRgb,
                std::span<const int>) override {
    Calls += static_cast<std::int64_t>(text.size());
  }
  void DrawIcon(TPoint, TIconId) override {}
};

}  // namespace scandroft::test
