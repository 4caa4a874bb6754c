// Start-up of the text foundations.
#pragma once

namespace scandroft {

// Loads the Unicode and code-page tables and sets the code-page defaults.
// Every program and test binary calls it once from main, before anything
// else reads the tables; there are no static initialisers across files.
void InitFoundations();

}  // namespace scandroft
