// The error of a malformed wildcard mask.
#pragma once

#include <string_view>

#include "platform/exceptions.h"

namespace scandroft {

class EMaskException : public Exception {
 public:
  // position counts characters from 1.
  EMaskException(std::string_view mask, int position)
      : Exception("'%s' is an invalid mask at (%d)", {mask, position}) {}
};

}  // namespace scandroft
