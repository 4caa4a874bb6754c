// The HTTP client against a loopback server started by each test: replies,
// status errors, the size limit, proxies with and without login (under a
// host name that does not resolve), cancelling, and the environment's proxy
// variables, which must never apply.
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TLoopbackServer;
using test::TScopedEnv;
using test::TTempDir;

// Proxy variables that lead nowhere: a client that heeded them would fail.
struct TDeadEnvironmentProxy {
  TScopedEnv Lower{"http_proxy", "http://127.0.0.1:9/"};
  TScopedEnv Upper{"HTTP_PROXY", "http://127.0.0.1:9/"};
  TScopedEnv All{"ALL_PROXY", "http://127.0.0.1:9/"};
  // The asterisk exempts all hosts from proxying. A client that heeded it would bypass the proxy
  // given to SetProxy and fail to look up the host in the proxy test.
  TScopedEnv NoProxy{"no_proxy", "*"};
};

TEST(HttpClient, GetsBodiesAndSendsTheUserAgentDirectly) {
  TTempDir dir;
  // The file is named after the query string, which is how the server finds the reply for the
  // cgi-bin address below.
  dir.Write("1110+999+0+0", "LIST\r\n0\r\n0\r\n");
  dir.Write("plain.txt", std::string("a\0b", 3));
  TLoopbackServer server(dir.Path());
  TDeadEnvironmentProxy environment;
  THttpClient client;
  client.UserAgent = "Scandroft 3.3.1";
  EXPECT_EQ(client.Get(server.Url("cgi-bin/cscsget3?1110+999+0+0")), "LIST\r\n0\r\n0\r\n");
  EXPECT_EQ(client.Get(server.Url("plain.txt")), std::string("a\0b", 3));
  auto requests = server.Requests();
  // Asserted rather than expected, because the next line indexes the list.
  ASSERT_EQ(requests.size(), 2u);
  // A log line holds the route, the path and the user agent. The first word is `direct` here and
  // `proxy` for requests that arrive through a proxy.
  EXPECT_EQ(requests[0], "direct /cgi-bin/cscsget3?1110+999+0+0 Scandroft 3.3.1");
}

TEST(HttpClient, ErrorStatusesAndRefusedAddressesRaise) {
  TTempDir dir;
  dir.Write("gone", "page");
  // The companion file sets the status of the reply, so `gone` has a body and still counts as an
  // error.
  dir.Write("gone.status", "500");
  TLoopbackServer server(dir.Path());
  THttpClient client;
  struct TCase {
    std::string Url;
    std::string Message;
  } cases[] = {
      {server.Url("missing"), "404"},
      {server.Url("gone"), "500"},
      {"file:///etc/passwd", "Only http and https"},
      {"ftp://127.0.0.1/x", "Only http and https"},
      {"http://127.0.0.1:9/", ""},  // nothing listens: a connection error
  };
  for (const auto& c : cases) {
    try {
      client.Get(c.Url);
      ADD_FAILURE() << c.Url << " gave a reply";
    } catch (const EHttpError& e) {
      // An empty expected message is found in any text, so for the refused connection just the
      // exception type is checked.
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Url << ": " << e.what();
      // EHttpCancelled is also an EHttpError and would land in this handler, so the cast rules out
      // a failure reported as a cancel.
      EXPECT_EQ(dynamic_cast<const EHttpCancelled*>(&e), nullptr);
    }
  }
  // Of the five cases, `missing` and `gone` reach the server; the refused schemes and the closed
  // port leave no request there.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(HttpClient, RepliesOverTheLimitAreRefused) {
  TTempDir dir;
  const std::size_t limit = THttpClient::kDefaultMaxReplySize;
  // The limit is inclusive: a body of exactly this size is accepted, and the 5 MiB one is refused
  // with the message checked below.
  dir.Write("exact", std::string(limit, 'x'));
  dir.Write("over", std::string(5 * 1024 * 1024, 'x'));
  TLoopbackServer server(dir.Path());
  THttpClient client;
  EXPECT_EQ(client.Get(server.Url("exact")).size(), limit);
  try {
    client.Get(server.Url("over"));
    ADD_FAILURE() << "5 MiB accepted";
  } catch (const EHttpError& e) {
    EXPECT_STREQ(e.what(), "The reply is larger than 4 MiB.");
  }
}

TEST(HttpClient, ProxyWithBasicLoginServesHostsThatDoNotResolve) {
  TTempDir dir;
  dir.Write("1110+999+0+0", "LIST\r\n0\r\n0\r\n");
  TLoopbackServer proxy(dir.Path(), "alice:s3cret");
  TDeadEnvironmentProxy environment;
  // The top-level name `invalid` is reserved and never resolves, so a reply proves that the client
  // left the lookup to the proxy.
  const std::string url = "http://schemes.invalid/cgi-bin/cscsget3?1110+999+0+0";
  struct TCase {
    const char* User;
    const char* Password;
    bool Login;
    bool Served;
  } cases[] = {
      {"alice", "s3cret", true, true},
      {"alice", "wrong", true, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    THttpClient client;
    client.SetProxy("127.0.0.1", proxy.Port());
    // The last case never calls SetProxyLogin, which tests a client without credentials rather
    // than one with empty ones.
    if (c.Login) client.SetProxyLogin(c.User, c.Password);
    if (c.Served) {
      EXPECT_EQ(client.Get(url), "LIST\r\n0\r\n0\r\n");
    } else {
      try {
        client.Get(url);
        ADD_FAILURE() << "served with " << c.Password;
      } catch (const EHttpError& e) {
        // 407 is the status for missing or wrong proxy credentials, expected for both refused
        // cases.
        EXPECT_NE(std::string(e.what()).find("407"), std::string::npos) << e.what();
      }
    }
  }
  for (const auto& line : proxy.Requests()) EXPECT_EQ(line.rfind("proxy " + url, 0), 0u) << line;
  // Cleared, the same client goes direct again: the name does not resolve.
  THttpClient client;
  client.SetProxy("127.0.0.1", proxy.Port());
  client.SetProxyLogin("alice", "s3cret");
  client.ClearProxy();
  EXPECT_THROW(client.Get(url), EHttpError);
}

TEST(HttpClient, CancelFromAnotherThreadEndsAWaitingRequest) {
  TTempDir dir;
  dir.Write("slow", "late");
  dir.Write("slow.delay", "20");
  TLoopbackServer server(dir.Path());
  THttpClient client;
  std::thread canceller([&] {
    // The pause lets Get reach its wait first. If Cancel came earlier, Get would still throw,
    // since a cancelled client stays cancelled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client.Cancel();
  });
  EXPECT_THROW(client.Get(server.Url("slow")), EHttpCancelled);
  // The thread uses `client` by reference and must end before it is destroyed; destroying a thread
  // that was not joined would also terminate the program.
  canceller.join();
  // Cancelled once, the client serves no further request.
  EXPECT_THROW(client.Get(server.Url("slow")), EHttpCancelled);
}

TEST(HttpClient, ATimeOutIsAnErrorNotACancel) {
  TTempDir dir;
  dir.Write("slow", "late");
  dir.Write("slow.delay", "20");
  TLoopbackServer server(dir.Path());
  THttpClient client;
  client.TimeoutMs = 300;
  // The handler for the derived EHttpCancelled has to stand first, or the EHttpError handler would
  // catch a cancel too and hide the difference this test is about.
  try {
    client.Get(server.Url("slow"));
    ADD_FAILURE() << "no time-out";
  } catch (const EHttpCancelled&) {
    ADD_FAILURE() << "a time-out reported as a cancel";
  } catch (const EHttpError& e) {
    EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace scandroft
