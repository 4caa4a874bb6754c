// THttpClient: GET over libcurl with a user agent, an optional proxy with
// basic authentication, time-outs, a reply size limit and cancelling from
// another thread. Only http and https addresses are fetched, redirects
// included. Proxy variables of the environment never apply: a client
// without a proxy goes direct.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "platform/http_interface.h"

namespace scandroft {

class THttpClient : public IHttpClient {
 public:
  static constexpr std::size_t kDefaultMaxReplySize = 4 * 1024 * 1024;

  THttpClient();
  ~THttpClient() override;
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  std::string UserAgent;
  int ConnectTimeoutMs = 15000;
  // The whole request.
  int TimeoutMs = 60000;
  // A longer reply raises EHttpError.
  std::size_t MaxReplySize = kDefaultMaxReplySize;

  void SetUserAgent(const std::string& userAgent) override { UserAgent = userAgent; }
  void ClearProxy() override;
  void SetProxy(const std::string& host, int port) override;
  void SetProxyLogin(const std::string& userName, const std::string& password) override;

  // Raises EHttpError for an address that is not http or https, a failed
  // transfer, a status of 400 or more (the status line is the message), or a
  // reply over MaxReplySize; EHttpCancelled after Cancel.
  std::string Get(const std::string& url) override;
  void Cancel() override;

  // What the client is set to (for tests and the log; no password).
  const std::string& ProxyHost() const { return FProxyHost; }
  int ProxyPort() const { return FProxyPort; }
  bool ProxyLogin() const { return FProxyLogin; }

 private:
  std::string FProxyHost;
  int FProxyPort = 0;
  bool FProxyLogin = false;
  std::string FProxyUser, FProxyPassword;
  std::atomic<bool> FCancelled{false};
  // The running transfer's multi handle, for Cancel to wake it; guarded by
  // FMultiLock, since the transfer ends on its own thread.
  std::mutex FMultiLock;
  void* FMulti = nullptr;
};

// True when url starts with "http://" or "https://" (any case).
bool IsHttpUrl(const std::string& url);

}  // namespace scandroft
