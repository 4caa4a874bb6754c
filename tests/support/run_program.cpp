/*
 * Collects a shell command's output through popen until it ends, then reads its exit status.
 */
#include "tests/support/run_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

namespace scandroft::test {

TRun RunProgram(const std::string& commandLine) {
  TRun run;
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << commandLine;
    return run;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Out.append(buffer, n);
  // pclose waits for the shell, so it must follow the reading loop.
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace scandroft::test
