/*
 * Children are started with posix_spawnp and reaped with waitpid. StartProcess turns the options
 * into file actions and signal attributes and hands back a pid that its caller has to reap.
 * RunProcess does so by blocking in WaitForProcess, StartDetachedProcess by leaving the wait to a
 * background thread. The PATH search stands apart and starts nothing.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/exceptions.h"
#include "platform/streams.h"

extern char** environ;

namespace scandroft {

pid_t StartProcess(const std::vector<std::string>& argv, const TProcessOptions& options) {
  if (argv.empty() || argv[0].empty()) throw EArgumentError("No program to start");
  std::vector<char*> args;
  // The pointers borrow argv's strings, which outlive the spawn call; the cast only meets its
  // signature.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.WorkingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, KernelPath(options.WorkingDirectory).c_str());
  if (options.Quiet) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (options.CloseOtherDescriptors) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling, whatever we ignore.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  sigset_t none;
  sigemptyset(&none);
  // The program would otherwise inherit the calling thread's mask, and signals blocked here would
  // stay blocked there.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  std::string program = argv[0].find('/') == std::string::npos ? argv[0] : KernelPath(argv[0]);
  // The error comes back as the result, not in errno, so the cleanup below cannot disturb it.
  int err = posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) RaiseLastOSError(err, "Cannot start \"" + argv[0] + "\"");
  return pid;
}

int WaitForProcess(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) RaiseLastOSError(errno, "Cannot wait for a started program");
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by SIGKILL (9) gives 137, as in a shell.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void StartDetachedProcess(const std::vector<std::string>& argv, const TProcessOptions& options) {
  // A failed start still raises here, in the caller, before the thread exists.
  pid_t pid = StartProcess(argv, options);
  // A thread of its own reaps it whenever it ends.
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

int RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options) {
  return WaitForProcess(StartProcess(argv, options));
}

std::string FindProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path || name.empty() || name.find('/') != std::string::npos) return {};
  const std::string folders = path;
  // The bound includes the size so that a trailing colon counts: "/bin:" gives /bin, then start 5
  // equals the size and yields the current folder.
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry is the current folder, as the shell takes it.
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    struct stat st;
    // Folders usually carry the execute bit too, so the regular file test keeps them out.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace scandroft
