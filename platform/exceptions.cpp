/*
 * Turns errno values into system text and throws them as EOSError; Abort throws EAbort instead.
 */
#include "platform/exceptions.h"

#include <cerrno>
#include <cstring>

namespace scandroft {

namespace {
// strerror_r comes in a GNU and an XSI flavour; both are handled.
[[maybe_unused]] const char* Pick(const char* gnuResult, const char*) { return gnuResult; }
[[maybe_unused]] const char* Pick(int xsiResult, const char* buf) {
  return xsiResult == 0 ? buf : "Unknown error";
}
}  // namespace

std::string SysErrorMessage(int errorCode) {
  char buf[256];
  buf[0] = 0;
  // The return type of strerror_r selects the Pick overload, and the text is copied before buf
  // goes away.
  return Pick(strerror_r(errorCode, buf, sizeof buf), buf);
}

void RaiseLastOSError(int errorCode, std::string_view context) {
  std::string text = SysErrorMessage(errorCode);
  if (!context.empty()) text = std::string(context) + ": " + text;
  throw EOSError(errorCode, std::move(text));
}

// errno is read first, before building the message can change it.
void RaiseLastOSError() { RaiseLastOSError(errno); }

void Abort() { throw EAbort("Operation aborted"); }

}  // namespace scandroft
