// The Network node of the file selector with a server and its shares
// (network-server.png), and the login question a refusing server asks
// (network-login.png, network-login-again.png), over a network layer of
// the tool's own whose shares are folders of work.
#pragma once

#include <string>

namespace scandroft {

class TFormScandroft;

bool NetworkShots(TFormScandroft& form, const std::string& out, const std::string& work);

}  // namespace scandroft
