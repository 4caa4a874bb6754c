// Start-up of the Qt-free models of the views and dialogs.
#pragma once

namespace scandroft {

// Creates the preferences object with its defaults. Each program's main
// calls it once, after InitFoundations() and before any window exists.
void InitUi();

}  // namespace scandroft
