// Running a program of the tree (a developer tool) from a test.
#pragma once

#include <string>

namespace scandroft::test {

struct TRun {
  std::string Out;  // what the command wrote to standard output
  int Status = -1;  // its exit status; -1 when it did not exit normally
};

// Runs commandLine through the shell (add " 2>&1" to join standard error to
// the output).
TRun RunProgram(const std::string& commandLine);

}  // namespace scandroft::test
