// ConversionLostCharacters: set by every encoder that meets a character the
// target format cannot hold (it writes 0x3F in its place). It only ever goes
// from false to true here; the editor clears it before an insert or paste and
// reads it afterwards, a run's worker around a replacement. Each thread has
// its own, so neither sees the other's losses.
#pragma once

#include <atomic>

namespace scandroft {

inline thread_local std::atomic<bool> ConversionLostCharacters{false};

}  // namespace scandroft
