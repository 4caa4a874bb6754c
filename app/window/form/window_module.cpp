// The module's one exported symbol: the window's entries, looked up by
// the program when it opens a window.
#include "app/window/form/window_module.h"

#include "app/window/form/window_program.h"

extern "C" __attribute__((visibility("default"))) const scandroft::TWindowEntries ScandroftWindowEntries = {
    scandroft::RunWindowProgram, scandroft::RunUninstall};
