// Running part of a test in a child process: to kill it at a chosen moment,
// or to run it as an ordinary user, whom read-only folders stop (root
// writes everywhere).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace scandroft::test {

// Runs body in a forked child and returns what body returned (the child's
// account of what it saw, for the parent to check); "child failed: ..."
// when the child died first. When the test runs as root the child first
// becomes the user and group "nobody" (65534), so the files it must reach
// have to be open to that user.
std::string RunUnprivileged(const std::function<std::string()>& body);

// Starts body in a forked child that ends with _exit(0) when body returns;
// the child's process id.
pid_t StartChild(const std::function<void()>& body);

// Waits for a child; its exit status, or -signal when a signal ended it.
int WaitChild(pid_t child);

// The bytes a process has read so far (/proc/PID/io), -1 once it is gone:
// how far a program started for a test has got.
long long BytesRead(pid_t pid);

// Starts program with arguments in a child whose environment takes the
// changes in order (name, value; an empty value unsets the name), its
// standard output and error written into the files out and err (emptied
// first; one name for both shares the file; an empty name leaves the
// stream as it is). The child's process id.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment,
                   const std::string& out, const std::string& err);

}  // namespace scandroft::test
