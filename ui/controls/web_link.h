// Opening a web link for the user: the desktop's handler (xdg-open) gets the
// address as one argument, never through a shell. Only http, https, ftp
// and mailto addresses are opened: a link label or a hint must not start a
// local program or open a local file ("file:", "javascript:" and the like
// are refused).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace scandroft {

// Whether url is an address OpenWebLink opens.
bool IsWebLink(const std::string& url);
// Whether url is such an address of a web page (http or https).
bool IsWebPageLink(const std::string& url);

// Opens url; false when it is refused or the handler cannot be started.
bool OpenWebLink(const std::string& url);
// As above; failed is called later, on a thread of its own, when the
// handler ends with an error (no browser found): the handler may run as
// long as the browser, so nobody waits for it here.
bool OpenWebLink(const std::string& url, std::function<void()> failed);

// Tests watch what would be started: the starter gets the argument vector.
// An empty function restores the real one.
using TWebLinkStarter = std::function<void(const std::vector<std::string>& argv)>;
void SetWebLinkStarter(TWebLinkStarter starter);

}  // namespace scandroft
