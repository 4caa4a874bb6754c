// Starting other programs: always with an argument vector (posix_spawn),
// never through a shell, so no argument is ever interpreted.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace scandroft {

struct TProcessOptions {
  // Folder the program starts in; empty: ours.
  std::string WorkingDirectory;
  // Standard input, output and error go to /dev/null (a program started
  // for the user, such as a viewer, must not write into our terminal).
  bool Quiet = false;
  // The program gets standard input, output and error only: no descriptor
  // of ours (a socket, a watched folder) lives on in a program the user
  // keeps running.
  bool CloseOtherDescriptors = false;
};

// Starts argv[0] (searched on PATH when it holds no "/") with the given
// arguments and returns its process id. Raises EOSError naming the program
// when it cannot be started (not found, not executable, bad folder).
pid_t StartProcess(const std::vector<std::string>& argv, const TProcessOptions& options = {});
// Waits for a started process; returns its exit code, or 128 + the signal
// that ended it. Raises EOSError on a wait failure.
int WaitForProcess(pid_t pid);
// Starts a program the user keeps running on their own (an editor, a file
// manager): nobody waits for it, and it leaves no zombie behind.
void StartDetachedProcess(const std::vector<std::string>& argv, const TProcessOptions& options = {});
// The first executable file of that name in the folders of PATH, or empty.
std::string FindProgramOnPath(const std::string& name);
// Runs a program to its end and returns its exit code.
int RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options = {});

}  // namespace scandroft
