// The network browser over GIO with GVFS: "network:///" and "smb://"
// locations, mounts through a GMountOperation that answers the server's
// password question from the login it is given, and the FUSE folder of a
// mounted share.
#pragma once

#include <mutex>
#include <string>

#include "platform/network_browse.h"

namespace scandroft {

class TGioNetworkBrowser : public INetworkBrowser {
 public:
  // Looked at once: the answer does not change while the program runs.
  std::string Unavailable() override;
  TNetworkListing List(const std::string& uri, const TNetworkLogin* login) override;
  TNetworkStatus Mount(const std::string& uri, const TNetworkLogin* login, std::string& localPath,
                       std::string& message) override;
  // How long one mount or listing may take before it is given up.
  void SetTimeout(int milliseconds) { FTimeout = milliseconds; }

 private:
  int FTimeout = 30000;
  std::once_flag FChecked;
  std::string FUnavailable;
};

// Installs one browser for the process (kept until it ends).
void InstallGioNetworkBrowser();

}  // namespace scandroft
