/*
 * Spawns a python3 server and keeps its pid and port for the object's life. The constructor blocks
 * until the child prints its port as the first line on a pipe that replaces its standard output;
 * Url builds on that port. Requests rereads the log in the served folder at each call, and the
 * destructor stops and reaps the child.
 */
#include "tests/support/loopback_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace scandroft::test {

TLoopbackServer::TLoopbackServer(const std::string& folder, const std::string& proxyLogin)
    : FFolder(folder) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("no pipe for the loopback server");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string script = SCANDROFT_TEST_SUPPORT_DIR "/http_fixture_server.py";
  std::vector<std::string> args = {"python3", script, folder};
  if (!proxyLogin.empty()) {
    args.push_back("--proxy-login");
    args.push_back(proxyLogin);
  }
  std::vector<char*> argv;
  // These pointers reach into args, which must not change until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int rc = posix_spawnp(&FPid, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    throw std::runtime_error("python3 could not be started for the loopback server");
  }
  // The parent's write end is closed by now, so a child that dies early ends this loop instead of
  // hanging it.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  // No line at all means port 0, treated as a failed start.
  FPort = line.empty() ? 0 : std::stoi(line);
  if (FPort <= 0) {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    throw std::runtime_error("the loopback server did not start");
  }
}

TLoopbackServer::~TLoopbackServer() {
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
  }
}

std::string TLoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + "/" + path;
}

std::vector<std::string> TLoopbackServer::Requests() const {
  std::vector<std::string> lines;
  std::ifstream in(FFolder + "/requests.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace scandroft::test
