// The error of a malformed wildcard mask.
#pragma once

#include <string_view>

#include "platform/exceptions.h"

namespace scandroft {

class EMaskException : public Exception {
 public:
  // Position counts characters from 1.
  EMaskException(std::string_view Mask, int Position)
      : Exception("'%s' is an invalid mask at (%d)", {Mask, Position}) {}
};

}  // namespace scandroft
