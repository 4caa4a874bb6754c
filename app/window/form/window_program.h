// The program with its window: what main runs when the start is no batch
// run.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

// Brings up Qt, the clipboard, the dispatcher pump, the messenger and the
// file chooser, then the main window with the arguments (without the
// program's name); returns the exit status. 2 when the undo manager is not
// beside the program.
int RunWindowProgram(const std::vector<std::string>& arguments);

// "/uninstall" as the first argument (not portable): while another copy's
// main window lives, says so (in a dialog when a display is there) and
// returns 0; else removes our folder verbs and returns 1.
int RunUninstall(bool display);

// An error that reached an event handler, told in the messenger.
void ReportErrorToMessenger(const std::string& message);

}  // namespace scandroft
