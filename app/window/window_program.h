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

// An error that reached an event handler, told in the messenger.
void ReportErrorToMessenger(const std::string& message);

}  // namespace scandroft
