/*
 * Fetches one address per call with libcurl and returns the body, or throws. Get sets up fresh
 * easy and multi handles, drives them in its own loop, and sorts the outcome into cancelled, too
 * large, failed or HTTP error. The callbacks collect body and status line in a struct on Get's
 * stack. Another thread may call Cancel, which shares with Get an atomic flag and, under a mutex,
 * the pointer to the running multi handle. Proxy settings have no lock, so they must be made
 * before Get starts.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace scandroft {

namespace {

// libcurl's global setup must not run twice at once, so clients created on several threads share
// this single call.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one request, filled by both callbacks while the transfer runs and read once it has
// ended.
struct TTransfer {
  std::string Body;
  std::string StatusLine;
  std::size_t Limit = 0;
  bool TooLarge = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<TTransfer*>(user);
  std::size_t n = size * count;
  // Catches replies whose length was not announced up front. A body of exactly Limit bytes passes;
  // the chunk that would exceed it is dropped whole.
  if (transfer.Body.size() + n > transfer.Limit) {
    transfer.TooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  transfer.Body.append(data, n);
  return n;
}

// Keeps the last status line: after a redirect or a proxy's answer, the one
// that counts.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<TTransfer*>(user);
  std::size_t n = size * count;
  // libcurl passes one header line without a closing zero, so its length is checked before
  // comparing.
  if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    transfer.StatusLine = line;
  }
  // Anything other than the full size would make libcurl abort the transfer.
  return n;
}

std::string SizeText(std::size_t bytes) {
  // 4194304 becomes "4 MiB", while 5000 is no whole number of MiB and becomes "5000 bytes".
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

struct TEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct TMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

}  // namespace

bool IsHttpUrl(const std::string& url) {
  auto starts = [&](const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (url.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      char c = url[i];
      // Lowers ASCII letters by hand, so the locale has no say. The prefixes passed in must be
      // lower case.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

THttpClient::THttpClient() { InitCurlOnce(); }

THttpClient::~THttpClient() {
  // The password leaves memory with the client.
  std::fill(FProxyPassword.begin(), FProxyPassword.end(), '\0');
}

void THttpClient::ClearProxy() {
  FProxyHost.clear();
  FProxyPort = 0;
  FProxyLogin = false;
  FProxyUser.clear();
  // Overwritten before clear(), which just resets the length and can leave the characters in the
  // buffer.
  std::fill(FProxyPassword.begin(), FProxyPassword.end(), '\0');
  FProxyPassword.clear();
}

// Leaves an earlier login in place; ClearProxy removes it. An empty host means a direct
// connection.
void THttpClient::SetProxy(const std::string& host, int port) {
  FProxyHost = host;
  FProxyPort = port;
}

void THttpClient::SetProxyLogin(const std::string& userName, const std::string& password) {
  FProxyLogin = true;
  FProxyUser = userName;
  FProxyPassword = password;
}

void THttpClient::Cancel() {
  // The flag is set before the handle is looked at: a Get that has not registered its handle yet
  // finds the flag in its loop condition. It is never reset, so a cancelled client refuses later
  // requests too.
  FCancelled.store(true, std::memory_order_release);
  std::lock_guard<std::mutex> lock(FMultiLock);
  // The lock keeps Get from destroying the handle during this call. curl_multi_wakeup is made for
  // use from another thread.
  if (FMulti) curl_multi_wakeup(static_cast<CURLM*>(FMulti));
}

std::string THttpClient::Get(const std::string& url) {
  if (!IsHttpUrl(url)) throw EHttpError("Only http and https addresses can be fetched: %s", {url});
  if (FCancelled.load(std::memory_order_acquire)) throw EHttpCancelled("The request was cancelled.");

  std::unique_ptr<CURL, TEasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, TMultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) throw EHttpError("The HTTP client could not be set up.");
  CURL* e = easy.get();
  TTransfer transfer;
  transfer.Limit = MaxReplySize;
  char errorText[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // The check at the top sees just the first address; this holds redirects to the same two
  // schemes.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(TimeoutMs));
  // Ends the transfer early when the server announces a longer reply; OnBody counts what really
  // arrives.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxReplySize));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  if (!UserAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, UserAgent.c_str());
  // An empty proxy keeps libcurl from reading http_proxy and its kin; an
  // empty exclusion list keeps no_proxy from sending a host around a
  // manual proxy.
  std::string proxy;
  if (!FProxyHost.empty()) proxy = FProxyHost + ":" + std::to_string(FProxyPort);
  curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(e, CURLOPT_NOPROXY, "");
  if (!proxy.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (FProxyLogin) {
      curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, FProxyUser.c_str());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, FProxyPassword.c_str());
    }
  }

  curl_multi_add_handle(multi.get(), e);
  {
    std::lock_guard<std::mutex> lock(FMultiLock);
    FMulti = multi.get();
  }
  CURLcode result = CURLE_OK;
  bool done = false;
  // Each round moves the transfer on, then waits up to 200 ms for network activity or a wake-up.
  // Cancel is therefore noticed at once, or at the next round.
  while (!done && !FCancelled.load(std::memory_order_acquire)) {
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi.get(), &running);
    if (mc == CURLM_OK && running) mc = curl_multi_poll(multi.get(), nullptr, 0, 200, nullptr);
    if (mc != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      std::snprintf(errorText, sizeof errorText, "%s", curl_multi_strerror(mc));
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        done = true;
      }
    }
  }
  {
    // Must happen before multi is destroyed on return, or Cancel could wake a handle that is gone.
    std::lock_guard<std::mutex> lock(FMultiLock);
    FMulti = nullptr;
  }
  curl_multi_remove_handle(multi.get(), e);

  // The order decides the report. Cancelling wins even over a finished reply, and the size check
  // comes before the general one because OnBody's refusal would otherwise show up as a write
  // error.
  if (FCancelled.load(std::memory_order_acquire)) throw EHttpCancelled("The request was cancelled.");
  if (transfer.TooLarge || result == CURLE_FILESIZE_EXCEEDED)
    throw EHttpError("The reply is larger than %s.", {SizeText(MaxReplySize)});
  if (result != CURLE_OK) {
    std::string text = errorText[0] ? errorText : curl_easy_strerror(result);
    throw EHttpError(text);
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  // To libcurl a 404 is a successful transfer, so the status is checked separately.
  if (status >= 400) {
    throw EHttpError(transfer.StatusLine.empty() ? "HTTP error " + std::to_string(status)
                                                 : transfer.StatusLine);
  }
  // Body is a member of a local, which return would copy without the move.
  return std::move(transfer.Body);
}

}  // namespace scandroft
