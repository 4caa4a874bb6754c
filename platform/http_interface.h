// What the program asks of an HTTP client, so that models can drive one (and
// tests a recording double) without linking the network library, which
// lives in platform/http (library platform_http).
#pragma once

#include <string>

#include "platform/exceptions.h"

namespace scandroft {

// A request that did not bring back a usable reply: no connection, a time
// out, an HTTP error status, a reply over the size limit, an address that
// is not http or https.
class EHttpError : public Exception {
 public:
  using Exception::Exception;
};

// A request given up through Cancel.
class EHttpCancelled : public EHttpError {
 public:
  using EHttpError::EHttpError;
};

// How requests reach the server: directly or through an HTTP proxy, with
// basic authentication or without.
class IHttpProxyClient {
 public:
  virtual ~IHttpProxyClient() = default;
  // No proxy (none from the environment either) and no credentials.
  virtual void ClearProxy() = 0;
  // Every host through this proxy.
  virtual void SetProxy(const std::string& host, int port) = 0;
  // Basic authentication with the proxy.
  virtual void SetProxyLogin(const std::string& userName, const std::string& password) = 0;
};

class IHttpClient : public IHttpProxyClient {
 public:
  virtual void SetUserAgent(const std::string& userAgent) = 0;
  // The body of a GET of url; raises EHttpError (EHttpCancelled).
  virtual std::string Get(const std::string& url) = 0;
  // Any thread: the running Get, and every later one, raises
  // EHttpCancelled (a client serves one request a user may give up).
  virtual void Cancel() = 0;
};

}  // namespace scandroft
