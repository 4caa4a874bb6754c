// What the readers of a text model's tables ask of the background line
// scan while it fills them. Every wait returns once the tables hold what was
// asked for (or the scan has ended) and keeps the scan's lock until the
// matching EndWait, so the tables do not move while they are read. Waits
// nest; each one is ended once.
#pragma once

#include <cstdint>

namespace scandroft {

class IVXTextScan {
 public:
  virtual ~IVXTextScan() = default;
  virtual void WaitForOffset(std::int64_t offset) = 0;
  virtual void WaitForLine(std::int32_t line) = 0;
  virtual void WaitForParagraph(std::int32_t paragraph) = 0;
  // Until the whole text is scanned and wrapped.
  virtual void WaitForEnd() = 0;
  virtual void EndWait() = 0;
};

}  // namespace scandroft
