/*
 * Holds the process-wide pointer to the installed browser and does the text work around it:
 * splitting logins, wiping passwords, finding the workgroup, and building and reading share URIs.
 * The pointer is atomic, so one thread may set it while another reads it, but nothing here owns or
 * deletes the browser. MachineWorkgroup only reads the file and leaves the parsing to
 * SambaWorkgroup. ShareUri and UriHost work on strings alone and contact no server.
 */
#include "platform/network_browse.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace scandroft {

namespace {

std::atomic<INetworkBrowser*> gBrowser{nullptr};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

void WipeSecret(std::string& secret) {
  // Through a volatile pointer, so the stores are not dropped as dead.
  volatile char* bytes = secret.data();
  // The bytes go before clear(), which need not touch the buffer and would leave the secret in it.
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

void TNetworkLogin::Wipe() { WipeSecret(Password); }

// The first backslash splits, here and in Domain: "LAB\ann\x" gives the user "ann\x" and the
// domain "LAB".
std::string TNetworkLogin::User() const {
  const std::size_t slash = UserName.find('\\');
  return slash == std::string::npos ? UserName : UserName.substr(slash + 1);
}

std::string TNetworkLogin::Domain() const {
  const std::size_t slash = UserName.find('\\');
  return slash == std::string::npos ? std::string() : UserName.substr(0, slash);
}

void SetNetworkBrowser(INetworkBrowser* browser) { gBrowser.store(browser); }

INetworkBrowser* NetworkBrowser() { return gBrowser.load(); }

std::string SambaWorkgroup(const std::string& confText) {
  std::istringstream lines(confText);
  std::string line;
  bool global = false;
  while (std::getline(lines, line)) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == '#' || text.front() == ';') continue;
    if (text.front() == '[') {
      const std::size_t end = text.find(']');
      // For "[ global ]" end is 9 and the name between is " global ", trimmed before it is
      // compared. A header without its "]" counts as some other section.
      global = end != std::string_view::npos && SameWord(Trim(text.substr(1, end - 1)), "global");
      continue;
    }
    const std::size_t equals = text.find('=');
    if (!global || equals == std::string_view::npos) continue;
    // Samba ignores blanks and case in parameter names.
    std::string key;
    for (char c : text.substr(0, equals))
      if (!std::isspace(static_cast<unsigned char>(c))) key += c;
    const std::string_view value = Trim(text.substr(equals + 1));
    // An empty value is passed over and the search goes on.
    if (SameWord(key, "workgroup") && !value.empty()) return std::string(value);
  }
  return "WORKGROUP";
}

std::string MachineWorkgroup() {
  std::ifstream file("/etc/samba/smb.conf");
  std::stringstream text;
  // When the file cannot be opened nothing is inserted, and the empty text gives the default name.
  text << file.rdbuf();
  return SambaWorkgroup(text.str());
}

std::string ShareUri(const std::string& serverUri, const std::string& share) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = serverUri;
  if (uri.empty() || uri.back() != '/') uri += '/';
  for (const char c : share) {
    const auto byte = static_cast<unsigned char>(c);
    // "/" is not in the list, so a share stays one segment: "a/b c" becomes "a%2Fb%20c".
    if (std::isalnum(byte) || std::strchr("-._~!$&'()*+,;=:@", c)) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri + "/";
}

std::string UriHost(const std::string& uri) {
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return {};
  const std::size_t start = scheme + 3;
  const std::size_t end = uri.find('/', start);
  std::string host = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // A user name before the host is no part of it.
  if (const std::size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  return host;
}

}  // namespace scandroft
