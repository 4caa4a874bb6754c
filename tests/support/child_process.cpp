/*
 * Forks children and reports how they ended. StartChild forks a copy of the test and StartProgram
 * forks and then execs another program; both return a pid for WaitChild to reap. RunUnprivileged
 * builds on StartChild and WaitChild, passing a string from child to parent through a pipe.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tests/support/file_io.h"

namespace scandroft::test {

namespace {

constexpr uid_t kNobody = 65534;

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

pid_t StartChild(const std::function<void()>& body) {
  // Text still buffered in stdio would be copied by fork and could come out twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    try {
      body();
    } catch (...) {
      _exit(3);
    }
    // _exit skips atexit handlers and static destructors, which belong to the parent and would run
    // its cleanup here.
    _exit(0);
  }
  return child;
}

int WaitChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1000;
  // A child killed by SIGKILL gives -9, one that exits with 3 gives 3.
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

long long BytesRead(pid_t pid) {
  const std::string io = ReadFile("/proc/" + std::to_string(pid) + "/io");
  const std::size_t at = io.find("rchar: ");
  return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment,
                   const std::string& out, const std::string& err) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    for (const auto& [name, value] : environment) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    const int outFd = out.empty() ? -1 : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd >= 0) dup2(outFd, 1);
    // One open file shared by both streams keeps one write offset, so neither overwrites the
    // other.
    if (!err.empty() && err == out) {
      dup2(outFd, 2);
    } else if (!err.empty()) {
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errFd, 2);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; WaitChild then returns 127.
    _exit(127);
  }
  return child;
}

std::string RunUnprivileged(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "child failed: no pipe";
  const pid_t child = StartChild([&] {
    close(channel[0]);
    std::string report;
    // The groups go first: after setuid the process may no longer change them.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      report = "child failed: cannot become nobody";
    } else {
      try {
        report = body();
      } catch (const std::exception& error) {
        report = std::string("child failed: ") + error.what();
      }
    }
    WriteAll(channel[1], report);
    close(channel[1]);
  });
  // While the parent holds a write end, read would never report the end of the pipe.
  close(channel[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(channel[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(channel[0]);
  // Waiting comes after draining the pipe, since a report larger than the pipe's buffer blocks the
  // child until it is read.
  const int status = WaitChild(child);
  if (status != 0) return "child failed: status " + std::to_string(status) + " " + report;
  return report;
}

}  // namespace scandroft::test
