/*
 * Passes on the wrapped data's bytes in runs of one to seven, or not at all, to push searches
 * through their slower paths and run edges.
 */
#include "tests/foundations/editdata/data_wrappers.h"

#include <algorithm>
#include <stdexcept>

namespace scandroft::testing {

SpanWrapper::SpanWrapper(std::unique_ptr<TVXEditorData> inner, SpanMode mode, std::uint32_t seed)
    : FInner(std::move(inner)), FMode(mode), FRng(seed) {
  Format = FInner->Format;
  Size = FInner->Size;
  SetupDataFormat();
  MinBytesPerChar = FInner->MinBytesPerChar;
  MaxBytesPerChar = FInner->MaxBytesPerChar;
  FixedCharWidth = FInner->FixedCharWidth;
  ReadOnly = true;
}

void SpanWrapper::Unsupported() { throw std::logic_error("SpanWrapper does not edit"); }

TVXByteSpan SpanWrapper::GetByteSpan(std::int64_t position, std::int64_t limit) {
  if (OnRead) OnRead();
  if (FMode == SpanMode::None) return {};
  TVXByteSpan s = FInner->GetByteSpan(position, limit);
  if (s.Size <= 0) return s;
  const std::int64_t n = std::min<std::int64_t>(s.Size, 1 + FRng() % 7);
  // Forward reading keeps the start of the run, backward reading its end. Eight bytes at 10 cut to
  // three become 15 to 17.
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
