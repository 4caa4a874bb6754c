// Errors that reach a Qt event handler. Qt cannot carry an exception
// through its event loop (it ends the program), so every handler of the
// editor widgets runs its work through GuardQtEvent, which hands the error
// to the program's reporter (the messenger) and lets the event end.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace scandroft {

using TQtErrorReport = std::function<void(const std::string& message)>;

// The program's reporter; unset, messages go to standard error. Gives back
// the one it replaces.
TQtErrorReport SetQtErrorReport(TQtErrorReport report);
// Reports the exception in flight (EAbort stays silent).
void ReportQtError(std::exception_ptr error);

// Runs work; an exception is reported, then recover runs (it puts the
// widget back in order: updates closed, carets shown). Returns whether
// work ended normally.
template <typename Work, typename Recover>
bool GuardQtEvent(Work&& work, Recover&& recover) {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    ReportQtError(std::current_exception());
  }
  try {
    std::forward<Recover>(recover)();
  } catch (...) {
    ReportQtError(std::current_exception());
  }
  return false;
}

template <typename Work>
bool GuardQtEvent(Work&& work) {
  return GuardQtEvent(std::forward<Work>(work), [] {});
}

}  // namespace scandroft
