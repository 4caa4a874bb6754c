// How the scheme download reaches the internet: through the proxy the
// user's environment names (detected once, at start), or a proxy entered by
// hand with an optional user name and password for basic authentication.
// Kept in section "ProxySettings" of the settings store, the password in
// protected form. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace scandroft {

class IHttpProxyClient;
class TCustomIniFile;

// What detection reads: whether a proxy is on (an integer 1, or the text
// "1") and the proxy text: "host", "host:port", or entries per protocol
// ("http=host:port;https=...").
struct TSystemProxyValues {
  std::optional<std::variant<std::int32_t, std::string>> ProxyEnable;
  std::optional<std::string> ProxyServer;
};

// The environment's proxy as detection reads it: http_proxy, else
// HTTP_PROXY; set and not empty is on, and the proxy text is the URL
// without its scheme, credentials and path ("http://u:p@Host:3128/" gives
// "Host:3128"). Null for an unset variable.
TSystemProxyValues ProxyValuesFromEnvironment(const char* httpProxy, const char* httpProxyUpper);

class TProxySettings {
 public:
  // AutoDetect on, port 8080, detection from the environment.
  TProxySettings();
  // The same without detection (tests, tools).
  struct TNoDetection {};
  explicit TProxySettings(TNoDetection);

  bool AutoDetect = true;
  bool UseProxy = false;
  bool DetectedUseProxy = false;
  bool UseLogin = false;
  std::string ProxyServer;
  std::string DetectedServer;
  std::int32_t ProxyPort = 8080;
  std::int32_t DetectedPort = 8080;
  std::string UserName;
  std::string Password;

  // Fills the three detected fields from the environment.
  void DetectSystemProxy();
  // From values read elsewhere. Any failure (no value, a proxy text
  // missing, a port that is no number from 1 to 65535) leaves no proxy.
  void DetectSystemProxy(const TSystemProxyValues& values);

  // The seven stored keys; a missing key keeps the field's value. The
  // password is read through its protection (an unmarked value is taken as
  // plain; one that does not decrypt reads as empty) and always written
  // protected. A password under a key others could read is stored again
  // at once, under the new key that replaces it.
  void LoadFromIni(TCustomIniFile& settings, const std::string& section);
  void SaveToIni(TCustomIniFile& settings, const std::string& section) const;

  // Sets client's proxy: the detected one under AutoDetect (none when
  // detection found none, whatever the manual values), else the manual one
  // when UseProxy, with the login when UseLogin; otherwise none.
  void ApplyTo(IHttpProxyClient& client) const;
};

// The program's proxy settings, made (with detection) on first use: the
// first preferences object asks for them.
TProxySettings& ProxySettings();

// A port text as the dialog takes it: a decimal number from 1 to 65535,
// else 8080.
std::int32_t ProxyPortFromText(const std::string& text);

}  // namespace scandroft
