// What the program asks of the desktop's network layer: the servers of a
// workgroup or of the whole network, a server's shares, and mounting a
// share with a login. platform/gio (library platform_gio) implements it
// over GIO; models drive it through this interface, so nothing above the
// platform sees that library, and tests can install a double.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

// A user name as typed ("DOMAIN\user" or "user") and a password. The
// password is wiped when the object goes.
struct TNetworkLogin {
  std::string UserName;
  std::string Password;
  TNetworkLogin() = default;
  TNetworkLogin(std::string userName, std::string password)
      : UserName(std::move(userName)), Password(std::move(password)) {}
  TNetworkLogin(const TNetworkLogin&) = delete;
  TNetworkLogin& operator=(const TNetworkLogin&) = delete;
  ~TNetworkLogin() { Wipe(); }
  // Overwrites the password's bytes before it is emptied.
  void Wipe();
  // "DOMAIN\user" split; no backslash gives an empty domain.
  std::string User() const;
  std::string Domain() const;
};

// Overwrites the bytes of a secret, then empties it.
void WipeSecret(std::string& secret);

enum TNetworkStatus {
  nsOk,
  nsDenied,       // the server wants a (another) user name and password
  nsUnavailable,  // no session bus or no GVFS: nothing can be browsed
  nsFailed,       // anything else: no such host, a time out, ...
};

struct TNetworkEntry {
  std::string Name;       // what the location lists: "docs", "SERVER"
  std::string TargetUri;  // where the entry leads: "smb://server/", "smb:///"
};

struct TNetworkListing {
  TNetworkStatus Status = nsFailed;
  std::vector<TNetworkEntry> Entries;
  std::string Message;  // why, when not nsOk
};

class INetworkBrowser {
 public:
  virtual ~INetworkBrowser() = default;
  // Empty when browsing works; otherwise why not and what to install.
  // Asked once per process; never waits long for a missing daemon.
  virtual std::string Unavailable() = 0;
  // The entries of a location ("network:///", "smb:///", "smb://GROUP/",
  // "smb://server/"), mounting it first when it must be; login null asks
  // for none (anonymous when the server allows it, else nsDenied).
  virtual TNetworkListing List(const std::string& uri, const TNetworkLogin* login) = 0;
  // Mounts "smb://server/share" (already mounted is fine) and gives the
  // folder the kernel reaches it through; nsFailed when it has none (no
  // FUSE).
  virtual TNetworkStatus Mount(const std::string& uri, const TNetworkLogin* login, std::string& localPath,
                               std::string& message) = 0;
};

// Installs the browser (nullptr: none); the caller keeps it alive.
void SetNetworkBrowser(INetworkBrowser* browser);
INetworkBrowser* NetworkBrowser();

// The workgroup a Samba configuration names in its [global] section,
// "WORKGROUP" when it names none.
std::string SambaWorkgroup(const std::string& confText);
// The machine's workgroup from /etc/samba/smb.conf.
std::string MachineWorkgroup();

// The location of a share of the server at serverUri ("smb://host/"), its
// name escaped as a URI segment.
std::string ShareUri(const std::string& serverUri, const std::string& share);

// "smb://host:port/x/" gives "host:port"; empty when uri has no host.
std::string UriHost(const std::string& uri);

}  // namespace scandroft
