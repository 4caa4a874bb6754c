// Regular-expression masks: a mask list in regex mode holds one of these per
// mask, matched anywhere in the file name (or in the path, when the regex
// mentions "/"), without regard to case.
#pragma once

#include <memory>
#include <string_view>

#include "pattern/syntax/file_masks.h"
#include "platform/exceptions.h"

namespace scandroft {

// A regex mask that does not compile: the compiler's message and the byte
// range of the faulty text inside the mask.
class ERegexMask : public Exception {
 public:
  ERegexMask(std::string message, int start, int end) : Exception(std::move(message)), ErrorStart(start), ErrorEnd(end) {}
  int ErrorStart;
  int ErrorEnd;
};

// Compiles mask under the process-wide mask parser's lock; raises ERegexMask.
std::unique_ptr<TMaskItem> CreateRegexMask(std::string_view mask);

}  // namespace scandroft
