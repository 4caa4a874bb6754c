// Web links the user clicks, opened by the desktop's handler.
#pragma once

#include <string>

namespace scandroft {

// Only http, https, ftp and mailto links (any case): the desktop's opener
// (xdg-open) is started with the link as its one argument, never through a
// shell. False for any other link, which is left alone.
bool IsWebLink(const std::string& url);
bool OpenWebLink(const std::string& url);

}  // namespace scandroft
