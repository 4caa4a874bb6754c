// Start-up of the core model.
#pragma once

namespace scandroft {

// Sets up the model's process-wide state (the archive list among it) once,
// after InitFoundations() and before any other thread exists. Every program
// that uses the model calls it from main; there are no static initialisers
// across files. Calling it again does nothing.
void InitModel();

}  // namespace scandroft
