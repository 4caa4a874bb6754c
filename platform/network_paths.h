// Paths of network shares. "//server/share/rest" names a file of a mounted
// network file system; the kernel would read such a path as
// "/server/share/rest", a local one, so it reaches the kernel only mapped
// to the share's mount point, and is refused when no share is mounted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/mounts.h"

namespace scandroft {

struct TNetworkShare {
  std::string Server;      // "srv" (a user name before "@" left out)
  std::string Share;       // one path segment: "share"; "export_home" for srv:/export/home
  std::string MountPoint;  // where it is mounted
  std::string FileSystem;
  std::string Source;      // as the mount table gives it
  // "//srv/share"
  std::string Path() const { return "//" + Server + "/" + Share; }
};

// The share a network mount offers, from its source: "//srv/share" (cifs,
// smb3), "srv:/export" (nfs), "user@srv:/path" (sshfs), "https://srv/path"
// (davfs). False when the mount is no network file system or its source
// names no server.
bool NetworkShareOf(const TMountEntry& mount, TNetworkShare& share);
std::vector<TNetworkShare> NetworkSharesOf(const std::vector<TMountEntry>& mounts);

// The process's mounted shares, read from the mount table when first asked
// and again after RefreshNetworkShares. Any thread.
std::vector<TNetworkShare> CurrentNetworkShares();
void RefreshNetworkShares();
// Installs the shares to use instead of the mount table's (tests, tools);
// std::nullopt goes back to the table. Either forgets the added shares.
void SetNetworkShares(std::optional<std::vector<TNetworkShare>> shares);
// A share the desktop's network layer mounted (its FUSE folder as the mount
// point): listed after the mount table's from now on, replacing an earlier
// one of the same path.
void AddMountedShare(const TNetworkShare& share);

class ENetworkPath : public Exception {
 public:
  using Exception::Exception;
};

// Other paths unchanged; "//server/share[/rest]" as the share's mount
// point (and the rest). False for any other path that starts with "//".
bool TryToOsPath(const std::string& path, std::string& osPath);
// The same, raising ENetworkPath with the reason.
std::string ToOsPath(const std::string& path);
// The message ToOsPath raises for path.
std::string NotMountedMessage(const std::string& path);

// Existence checks that map the path first (false when it is refused).
bool MappedDirectoryExists(const std::string& path);
bool MappedFileExists(const std::string& path);

}  // namespace scandroft
