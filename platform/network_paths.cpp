/*
 * Maps "//server/share/rest" paths to the local folders where the shares are mounted.
 * NetworkShareOf turns a mount table entry into a server and share name; the list of these is read
 * once, kept, and searched by TryToOsPath, on which ToOsPath and the Mapped checks are built.
 * Three lists form the shared state, all guarded by one mutex: the table's shares, an installed
 * list that takes their place, and the added ones. CurrentNetworkShares hands out a copy, so
 * callers search it without the lock.
 */
#include "platform/network_paths.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/files.h"

namespace scandroft {

namespace {

// One segment for a path on the server: "/export/home" gives
// "export_home", "/" gives "root".
std::string ShareName(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // Only slashes, or nothing at all, came in: the mount offers the server's top folder.
  if (path.empty()) return "root";
  std::string name(path);
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// The mutex and the lists are function statics, made at first use, so code that runs during static
// initialization can call in here too.
std::mutex& SharesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Read from the mount table, or installed.
std::optional<std::vector<TNetworkShare>>& Shares() {
  static std::optional<std::vector<TNetworkShare>> shares;
  return shares;
}

std::optional<std::vector<TNetworkShare>>& Installed() {
  static std::optional<std::vector<TNetworkShare>> shares;
  return shares;
}

// Mounted through the desktop's network layer.
std::vector<TNetworkShare>& Added() {
  static std::vector<TNetworkShare> shares;
  return shares;
}

// Works on its own copy, so the cached list never takes in added shares. Where both have a path,
// the entry already in shares wins. The caller holds SharesMutex.
std::vector<TNetworkShare> WithAdded(std::vector<TNetworkShare> shares) {
  for (const TNetworkShare& added : Added()) {
    bool known = false;
    for (const TNetworkShare& share : shares) known = known || share.Path() == added.Path();
    if (!known) shares.push_back(added);
  }
  return shares;
}

}  // namespace

// Three forms of source are told apart, "//" first, then "://", then "server:path". share is
// written only after every check has passed, so a false return leaves it as it was.
bool NetworkShareOf(const TMountEntry& mount, TNetworkShare& share) {
  if (!IsNetworkFileSystem(mount.FileSystem)) return false;
  std::string_view source = mount.Source;
  std::string_view server, path;
  if (source.substr(0, 2) == "//") {
    source.remove_prefix(2);
    const std::size_t slash = source.find('/');
    server = source.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : source.substr(slash);
  } else if (const std::size_t scheme = source.find("://"); scheme != std::string_view::npos) {
    source.remove_prefix(scheme + 3);
    const std::size_t slash = source.find('/');
    server = source.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : source.substr(slash);
    // A port is no part of the server's name.
    server = server.substr(0, server.find(':'));
  } else {
    // "[fe80::1]:/data": the address holds colons of its own.
    const std::size_t bracket = !source.empty() && source.front() == '[' ? source.find(']') : 0;
    if (bracket == std::string_view::npos) return false;
    const std::size_t colon = source.find(':', bracket);
    if (colon == std::string_view::npos) return false;
    server = source.substr(0, colon);
    path = source.substr(colon + 1);
  }
  if (const std::size_t at = server.rfind('@'); at != std::string_view::npos) server.remove_prefix(at + 1);
  // A bracketed IPv6 address keeps its brackets out.
  if (server.size() > 2 && server.front() == '[' && server.back() == ']') server = server.substr(1, server.size() - 2);
  if (server.empty() || server.find('/') != std::string_view::npos) return false;
  share.Server = std::string(server);
  share.Share = ShareName(path);
  share.MountPoint = mount.MountPoint;
  share.FileSystem = mount.FileSystem;
  share.Source = mount.Source;
  return true;
}

// One share object serves the whole loop, since a successful NetworkShareOf sets all its fields.
std::vector<TNetworkShare> NetworkSharesOf(const std::vector<TMountEntry>& mounts) {
  std::vector<TNetworkShare> shares;
  TNetworkShare share;
  for (const TMountEntry& mount : mounts)
    if (NetworkShareOf(mount, share)) {
      // The same share mounted twice: the first mount serves it.
      bool known = false;
      for (const TNetworkShare& other : shares) known = known || other.Path() == share.Path();
      if (!known) shares.push_back(share);
    }
  return shares;
}

std::vector<TNetworkShare> CurrentNetworkShares() {
  std::lock_guard<std::mutex> lock(SharesMutex());
  // An installed list comes first, even when it is empty; the mount table is then not read.
  if (Installed()) return WithAdded(*Installed());
  if (!Shares()) Shares() = NetworkSharesOf(ReadMountTable());
  return WithAdded(*Shares());
}

void AddMountedShare(const TNetworkShare& share) {
  std::lock_guard<std::mutex> lock(SharesMutex());
  for (TNetworkShare& added : Added())
    if (added.Path() == share.Path()) {
      added = share;
      return;
    }
  Added().push_back(share);
}

// Drops only what was read from the mount table. Installed and added shares stay, and the next
// CurrentNetworkShares reads the table again.
void RefreshNetworkShares() {
  std::lock_guard<std::mutex> lock(SharesMutex());
  Shares().reset();
}

void SetNetworkShares(std::optional<std::vector<TNetworkShare>> shares) {
  std::lock_guard<std::mutex> lock(SharesMutex());
  Installed() = std::move(shares);
  Added().clear();
}

// osPath must be another string than path, whose rest is still read after osPath has been set. A
// refusal leaves osPath as it was.
bool TryToOsPath(const std::string& path, std::string& osPath) {
  if (path.size() < 2 || path[0] != '/' || path[1] != '/') {
    osPath = path;
    return true;
  }
  // For "//srv/share/a" serverEnd is 5 and shareEnd 11, giving "srv", "share" and the rest "/a".
  // Without a rest, min turns npos into the path's length.
  const std::size_t serverEnd = path.find('/', 2);
  if (serverEnd == std::string::npos) return false;
  const std::size_t shareEnd = std::min(path.find('/', serverEnd + 1), path.size());
  const std::string_view server(path.data() + 2, serverEnd - 2);
  const std::string_view share(path.data() + serverEnd + 1, shareEnd - serverEnd - 1);
  if (server.empty() || share.empty() || share == "." || share == "..") return false;
  // A rest that climbs out of the share would reach the local disk.
  for (std::size_t at = shareEnd; at < path.size();) {
    const std::size_t end = std::min(path.find('/', at + 1), path.size());
    const std::string_view segment(path.data() + at + 1, end - at - 1);
    if (segment == "..") return false;
    at = end;
  }
  for (const TNetworkShare& mounted : CurrentNetworkShares())
    if (mounted.Server == server && mounted.Share == share) {
      osPath = mounted.MountPoint;
      // "/" and a rest "/x" make "/x", not "//x".
      if (osPath.size() > 1 || shareEnd == path.size()) osPath += path.substr(shareEnd);
      else osPath = path.substr(shareEnd);
      return true;
    }
  return false;
}

std::string NotMountedMessage(const std::string& path) {
  return "\"" + path + "\" is not on a mounted network share";
}

std::string ToOsPath(const std::string& path) {
  std::string osPath;
  if (!TryToOsPath(path, osPath)) throw ENetworkPath(NotMountedMessage(path));
  return osPath;
}

bool MappedDirectoryExists(const std::string& path) {
  std::string osPath;
  return TryToOsPath(path, osPath) && DirectoryExists(osPath);
}

bool MappedFileExists(const std::string& path) {
  std::string osPath;
  return TryToOsPath(path, osPath) && FileExists(osPath);
}

}  // namespace scandroft
