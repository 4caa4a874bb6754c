// A private message folder for the windows of one test process.
#pragma once

#include <string>

namespace scandroft::test {

// Points XDG_RUNTIME_DIR at a folder of this test process (made once,
// removed at exit), before any window exists; returns its message folder.
// Programs the test starts inherit it, so they meet only this process.
std::string UseTestMessageFolder();

}  // namespace scandroft::test
