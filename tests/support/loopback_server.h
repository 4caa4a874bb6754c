// A loopback HTTP server for one test, run by python3 from
// tests/support/http_fixture_server.py over a folder of reply files (see
// there), and stopped when the object goes. Never reaches beyond 127.0.0.1.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace scandroft::test {

class TLoopbackServer {
 public:
  // Serves folder; with proxyLogin ("user:password") proxy requests need
  // that basic login. Fails the test (and throws) when it does not start.
  explicit TLoopbackServer(const std::string& folder, const std::string& proxyLogin = {});
  ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  int Port() const { return FPort; }
  // "http://127.0.0.1:<port>/" + path.
  std::string Url(const std::string& path) const;
  // One line per request so far: "proxy|direct <target> <user agent>".
  std::vector<std::string> Requests() const;

 private:
  std::string FFolder;
  pid_t FPid = -1;
  int FPort = 0;
};

}  // namespace scandroft::test
