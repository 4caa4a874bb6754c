#include "tests/foundations/editdata/data_wrappers.h"

#include <algorithm>
#include <stdexcept>

namespace scandroft::testing {

SpanWrapper::SpanWrapper(std::unique_ptr<TVXEditorData> inner, SpanMode mode, std::uint32_t seed)
    : inner_(std::move(inner)), mode_(mode), rng_(seed) {
  Format = inner_->Format;
  Size = inner_->Size;
  SetupDataFormat();
  MinBytesPerChar = inner_->MinBytesPerChar;
  MaxBytesPerChar = inner_->MaxBytesPerChar;
  FixedCharWidth = inner_->FixedCharWidth;
  ReadOnly = true;
}

void SpanWrapper::Unsupported() { throw std::logic_error("SpanWrapper does not edit"); }

TVXByteSpan SpanWrapper::GetByteSpan(std::int64_t position, std::int64_t limit) {
  if (OnRead) OnRead();
  if (mode_ == SpanMode::None) return {};
  TVXByteSpan s = inner_->GetByteSpan(position, limit);
  if (s.Size <= 0) return s;
  const std::int64_t n = std::min<std::int64_t>(s.Size, 1 + rng_() % 7);
  if (position < limit) {
    s.Size = n;
  } else {
    s.Data += s.Size - n;
    s.Position += s.Size - n;
    s.Size = n;
  }
  return s;
}

}  // namespace scandroft::testing
