/*
 * Turns a caught exception into a message for the installed reporter, or for standard error when
 * there is none or it throws itself.
 */
#include "editor_controls/qt/qt_errors.h"

#include <cstdio>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

TQtErrorReport& Reporter() {
  static TQtErrorReport report;
  return report;
}

}  // namespace

TQtErrorReport SetQtErrorReport(TQtErrorReport report) {
  // After the swap the parameter holds the previous reporter, which the caller can later put back.
  std::swap(Reporter(), report);
  return report;
}

void ReportQtError(std::exception_ptr error) {
  std::string message;
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  if (Reporter()) {
    try {
      Reporter()(message);
      return;
    } catch (...) {
      // A reporter that fails itself falls back to standard error.
    }
  }
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace scandroft
