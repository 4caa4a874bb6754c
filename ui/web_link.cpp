/*
 * Lets a link through to xdg-open only when its lower-cased scheme is on a short list.
 */
#include "ui/web_link.h"

#include "platform/process.h"

namespace scandroft {

bool IsWebLink(const std::string& url) {
  std::string scheme;
  for (char c : url) {
    if (c == ':') break;
    scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Without a colon the whole text became the scheme, so a bare "http" is refused.
  if (scheme.size() == url.size()) return false;
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

bool OpenWebLink(const std::string& url) {
  if (!IsWebLink(url)) return false;
  StartDetachedProcess({"xdg-open", url});
  return true;
}

}  // namespace scandroft
