// ConversionLostCharacters: set by every encoder that meets a character the
// target format cannot hold (it writes 0x3F in its place). It only ever goes
// from false to true here; the editor clears it before an insert or paste and
// reads it afterwards. Any thread may set it.
#pragma once

#include <atomic>

namespace scandroft {

inline std::atomic<bool> ConversionLostCharacters{false};

}  // namespace scandroft
