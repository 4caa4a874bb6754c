/*
 * Works out which proxy an HTTP client is given. Detection cuts the environment's URL down to host
 * and port text, parses that and fills the Detected fields, while the manual fields come from the
 * settings store. Both groups live side by side, and ApplyTo chooses between them when it is
 * called, so a changed setting reaches a client only with the next ApplyTo. Loading can also
 * write: a password that comes back renewed goes straight into the store.
 */
#include "ui/prefs/proxy_settings.h"

#include <cstdlib>
#include <memory>

#include "platform/http_interface.h"
#include "platform/secret/protected_text.h"
#include "platform/settings.h"

namespace scandroft {

namespace {

constexpr std::int32_t kDefaultPort = 8080;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Capitals are left out because DetectSystemProxy lowers the text first. A character outside this
// set, such as ":" or ";", ends the host name.
bool IsHostChar(char c) { return (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' || c == '.'; }

// Changes ASCII letters only, whatever the locale; other bytes pass through unchanged.
std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The run of digits at text[from] as a port; false when there is none, or
// it is no port (0, or above 65535, however many digits).
bool ReadPort(const std::string& text, std::size_t from, bool& anyDigits, std::int32_t& port) {
  std::size_t end = from;
  while (end < text.size() && IsDigit(text[end])) ++end;
  anyDigits = end > from;
  // Having no digits counts as success and leaves port untouched, so "host:" keeps the caller's
  // default of 8080.
  if (!anyDigits) return true;
  // Refusing more than five digits before the conversion keeps the value well within a long.
  // Leading zeros count: "08080" gives 8080, but "008080" is refused.
  if (end - from > 5) return false;
  long value = std::strtol(text.substr(from, end - from).c_str(), nullptr, 10);
  if (value < 1 || value > 65535) return false;
  port = static_cast<std::int32_t>(value);
  return true;
}

// The host part of a proxy URL: scheme, credentials and path removed.
std::string HostOfProxyUrl(std::string url) {
  if (std::size_t scheme = url.find("://"); scheme != std::string::npos) url.erase(0, scheme + 3);
  std::size_t end = url.find_first_of("/?#");
  if (end != std::string::npos) url.erase(end);
  if (std::size_t at = url.rfind('@'); at != std::string::npos) url.erase(0, at + 1);
  return url;
}

}  // namespace

TSystemProxyValues ProxyValuesFromEnvironment(const char* httpProxy, const char* httpProxyUpper) {
  // An http_proxy that is set but empty counts as unset, and HTTP_PROXY is tried instead.
  const char* chosen = httpProxy && *httpProxy ? httpProxy : httpProxyUpper;
  TSystemProxyValues values;
  if (chosen && *chosen) {
    values.ProxyEnable = std::string("1");
    values.ProxyServer = HostOfProxyUrl(chosen);
  }
  return values;
}

TProxySettings::TProxySettings() { DetectSystemProxy(); }

TProxySettings::TProxySettings(TNoDetection) {}

void TProxySettings::DetectSystemProxy() {
  DetectSystemProxy(ProxyValuesFromEnvironment(std::getenv("http_proxy"), std::getenv("HTTP_PROXY")));
}

void TProxySettings::DetectSystemProxy(const TSystemProxyValues& values) {
  // Resetting first means that an early return below leaves nothing from an earlier detection.
  // Server and port are stored only at the end, once the whole text has been accepted.
  DetectedUseProxy = false;
  DetectedServer.clear();
  DetectedPort = kDefaultPort;
  if (!values.ProxyEnable) return;
  // Only the exact value counts as on: the number 2 or the text "01" leaves the proxy off.
  if (const auto* number = std::get_if<std::int32_t>(&*values.ProxyEnable))
    DetectedUseProxy = *number == 1;
  else
    DetectedUseProxy = std::get<std::string>(*values.ProxyEnable) == "1";
  if (!DetectedUseProxy) return;
  if (!values.ProxyServer) {
    DetectedUseProxy = false;
    return;
  }
  std::string server = LowerCase(*values.ProxyServer);
  std::int32_t port = kDefaultPort;
  bool anyDigits = false;
  // "https=" does not contain "http=", so that entry is not picked up by mistake. With
  // "ftp=a:21;http=Proxy:3128;https=b:443" the text becomes "proxy:3128;https=b:443", the host
  // ends at index 5, the port reads as 3128, and the erase leaves "proxy".
  if (std::size_t entry = server.find("http="); entry != std::string::npos) {
    server.erase(0, entry + 5);
    std::size_t stop = 0;
    while (stop < server.size() && IsHostChar(server[stop])) ++stop;
    if (stop < server.size()) {
      if (server[stop] == ':' && !ReadPort(server, stop + 1, anyDigits, port)) {
        DetectedUseProxy = false;
        return;
      }
      server.erase(stop);
    }
  } else if (server.find('=') == std::string::npos) {
    // With no "=" at all, the text is one host for every protocol, and what follows the first
    // colon is its port.
    if (std::size_t colon = server.find(':'); colon != std::string::npos) {
      if (!ReadPort(server, colon + 1, anyDigits, port)) {
        DetectedUseProxy = false;
        return;
      }
      server.erase(colon);
    }
  } else {
    server.clear();  // entries for other protocols only
  }
  DetectedServer = server;
  DetectedPort = port;
}

void TProxySettings::LoadFromIni(TCustomIniFile& settings, const std::string& section) {
  AutoDetect = settings.ReadBool(section, "AutoDetect", AutoDetect);
  UseProxy = settings.ReadBool(section, "UseProxy", UseProxy);
  UseLogin = settings.ReadBool(section, "UseLogin", UseLogin);
  ProxyServer = settings.ReadString(section, "ProxyServer", ProxyServer);
  ProxyPort = settings.ReadInteger(section, "ProxyPort", ProxyPort);
  UserName = settings.ReadString(section, "UserName", UserName);
  // Without a stored password the field keeps its value, like the other keys.
  if (!settings.ValueExists(section, "Password")) return;
  std::string renewed;
  try {
    Password = UnprotectText(settings.ReadString(section, "Password", ""), &renewed);
  } catch (const Exception&) {
    // No new key could be made: the password still reads under the old one.
    Password = UnprotectText(settings.ReadString(section, "Password", ""));
    return;
  }
  // Text comes back in renewed only when the password has to be stored again; otherwise loading
  // leaves the store unchanged.
  if (renewed.empty()) return;
  // The old key is gone: the store must hold the password under the new
  // one before anything else can fail.
  settings.WriteString(section, "Password", renewed);
  try {
    settings.UpdateFile();
  } catch (const Exception&) {
    // Saved with the other settings when the program closes.
  }
}

// The password is written last, so a failure to protect it comes after the six other values are in
// the store.
void TProxySettings::SaveToIni(TCustomIniFile& settings, const std::string& section) const {
  settings.WriteBool(section, "AutoDetect", AutoDetect);
  settings.WriteBool(section, "UseProxy", UseProxy);
  settings.WriteBool(section, "UseLogin", UseLogin);
  settings.WriteString(section, "ProxyServer", ProxyServer);
  settings.WriteInteger(section, "ProxyPort", ProxyPort);
  settings.WriteString(section, "UserName", UserName);
  std::string stored;
  try {
    stored = ProtectText(Password);
  } catch (const Exception&) {
    // Without a key the password is not written at all: what the store
    // holds stays, and the rest of the settings are still saved.
    return;
  }
  settings.WriteString(section, "Password", stored);
}

void TProxySettings::ApplyTo(IHttpProxyClient& client) const {
  // Clearing first lets the branches that set nothing end with no proxy, even if the client had
  // one before. The login belongs to the manual proxy only; a detected one is set without it.
  client.ClearProxy();
  if (AutoDetect) {
    if (DetectedUseProxy) client.SetProxy(DetectedServer, DetectedPort);
  } else if (UseProxy) {
    client.SetProxy(ProxyServer, ProxyPort);
    if (UseLogin) client.SetProxyLogin(UserName, Password);
  }
}

TProxySettings& ProxySettings() {
  static std::unique_ptr<TProxySettings> settings = std::make_unique<TProxySettings>();
  return *settings;
}

std::int32_t ProxyPortFromText(const std::string& text) {
  // The length test keeps strtol in range, and the digit test below refuses signs and blanks.
  // "3128" gives 3128, while "0", "70000" and "+80" all give 8080.
  if (text.empty() || text.size() > 5) return kDefaultPort;
  for (char c : text)
    if (!IsDigit(c)) return kDefaultPort;
  long value = std::strtol(text.c_str(), nullptr, 10);
  return value >= 1 && value <= 65535 ? static_cast<std::int32_t>(value) : kDefaultPort;
}

}  // namespace scandroft
