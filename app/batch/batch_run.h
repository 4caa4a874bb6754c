// The program's command line run without a window: files opened in the
// main window's order, the run asked for, its undo record handed to the
// undo manager, the results saved, a summary on standard output. Every
// question is answered on standard error, so a scripted run never waits.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

// The exit status: 0 success; 1 the run or a file reported an error, the
// run was aborted (SIGINT, SIGTERM) or a save failed; 2 a bad command line,
// an input file that does not load, an action that does not compile, a
// missing undo manager, or nothing to do.
int RunBatchCommandLine(const std::vector<std::string>& arguments);

// True when no display is there to open a window on (no DISPLAY,
// WAYLAND_DISPLAY or QT_QPA_PLATFORM).
bool NoDisplay();

// A start is a batch run when the command line asks for "quit" or there is
// no display; any other start opens the window (and no window quits after
// a run).
bool StartsBatchRun(const std::vector<std::string>& arguments, bool noDisplay);

struct TScandroftLinks;

// Without the undo manager (FindUndoManagerProgram) nothing starts, and
// the user is told in these words, with where the package is downloaded
// (links.PackagePage; none when it is empty).
inline constexpr char kMissingManagerTitle[] = "Cannot find ScandroftUndoManager";
std::string MissingManagerText(const TScandroftLinks& links);
// The same with the links of the settings; the defaults when they cannot
// be read. Nothing is written.
std::string MissingManagerText();

}  // namespace scandroft
