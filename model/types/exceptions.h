// Errors of the core model.
#pragma once

#include <string>

#include "model/types/enums.h"
#include "platform/exceptions.h"

namespace scandroft {

// A problem that ends a whole run; the results record its kind.
class EScandroftOverallException : public Exception {
 public:
  EScandroftOverallException(std::string message, TErrorType kind)
      : Exception(std::move(message)), ErrorType(kind) {}

  TErrorType ErrorType;
};

}  // namespace scandroft
