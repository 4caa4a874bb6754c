// Errors of the document converter. The action engine records an
// EConvertPassword as a password-protected document and every other error
// as a conversion failure with the error's message.
#pragma once

#include "platform/exceptions.h"

namespace scandroft {

// The message of a password-protected document (two spaces, no final stop).
inline constexpr const char* kConvertPasswordMessage =
    "This file is password-protected.  Scandroft cannot read password-protected documents";

// Why a replace passes over a document.
inline constexpr const char* kConvertReadOnlyMessage =
    "The file is stored in a proprietary file format.  While Scandroft can decode the file to "
    "search through its text, Scandroft cannot make replacements in files using proprietary "
    "formats";

class EConvertPassword : public Exception {
 public:
  EConvertPassword() : Exception(kConvertPasswordMessage) {}
  // Spreadsheet readers report their own (empty) message.
  explicit EConvertPassword(std::string message) : Exception(std::move(message)) {}
};

// A document that cannot be turned into text: damaged, not of its kind's
// format, or of a kind that cannot be read.
class EConvertDocument : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace scandroft
