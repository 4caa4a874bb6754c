// The network root of a selection tree: the servers of the network and
// those with mounted network file systems ("//srv"), each with its shares
// ("//srv/share"), which are drives. Servers are found in the background
// (TFSGlobNetworkThread) through the desktop's network layer and the mount
// table, and delivered on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/selection/fs_item.h"
#include "platform/network_browse.h"
#include "platform/network_paths.h"

namespace scandroft {

class TFSDrive;
class TFSNetServer;
struct TEnumerationLink;

// What is known of a server: where the network layer lists its shares
// ("smb://host/", empty for none) and its mounted shares.
struct TNetServerRecord {
  std::string Name;  // "//host"
  std::string Uri;
  std::vector<TNetworkShare> Mounted;
};

// The servers of mounted shares, one record each (SMB ones browsable too).
std::vector<TNetServerRecord> ServersOfShares(const std::vector<TNetworkShare>& shares);

class TFSNetwork : public TFSFolder {
 public:
  explicit TFSNetwork(TScandroftFileSelection* owner);
  // Waits for a running enumeration to end (serving what it hands over
  // meanwhile, without applying it).
  ~TFSNetwork() override;

  // Always empty: a server's path is "//srv".
  std::string GetPath(bool trailing) const override;
  void StartWatching() override {}
  void InvalidateScan() override;
  void Scan(TScanMode mode, const TScanEvents& events = {}) override;
  // path is "//server/share[/rest]"; "//server" alone gives nullptr.
  TFSItem* FindOrCreateChild(std::string_view path, bool onlyExisting, bool create, bool scanNew) override;

  // Starts finding the servers once; with wait, serves the main thread's
  // queue up to 10 s for the first batch. Scope 1: the mounted shares'
  // servers and the machine's own workgroup; 0: then the whole network.
  void StartEnumeration(int scope, bool wait);
  bool Enumerating() const;
  // Main thread, from the enumeration: the servers of one batch.
  void AddServers(const std::vector<TNetServerRecord>& servers, bool firstBatch);
  void AddServers(const std::vector<TNetworkShare>& shares, bool firstBatch) {
    AddServers(ServersOfShares(shares), firstBatch);
  }
  // A server the user names ("//host" or "//host:port"), browsed through
  // the network layer; the existing node when there is one.
  TFSNetServer* AddServerByName(const std::string& name);
  // Why servers cannot be browsed here, told by the first enumeration of
  // the process; empty otherwise and after it was taken once.
  static std::string TakeUnavailableMessage();

 protected:
  const char* XMLTypeName() const override { return "FSNetwork"; }
  // A "server" element read back.
  std::unique_ptr<TFSFolder> NewXMLSubfolder() override;

 private:
  std::shared_ptr<TEnumerationLink> FEnumeration;
};

class TFSNetServer : public TFSFolder {
 public:
  // name is "//srv".
  TFSNetServer(TFSNetwork* network, std::string name);

  void StartWatching() override {}
  // Shares lose their listings; the server keeps its list of shares.
  void InvalidateScan() override;
  std::unique_ptr<TFSFolder> Clone(TFSFolder* newParent, bool withResults) const override;
  void Scan(TScanMode mode, const TScanEvents& events = {}) override;
  // path is "share[/rest]"; empty gives the server.
  TFSItem* FindOrCreateChild(std::string_view path, bool onlyExisting, bool create, bool scanNew) override;

  // Where the server's shares are found, as the enumeration found it.
  void SetNetResource(TNetServerRecord resource);
  bool HasResource() const { return FHasResource; }
  const TNetServerRecord& Resource() const { return FResource; }
  // The host name without the leading "//".
  std::string Host() const { return FName.substr(2); }
  // Named by the user: kept when the enumeration does not find it.
  bool Named() const { return FNamed; }
  void SetNamed(bool named) { FNamed = named; }

 protected:
  const char* XMLTypeName() const override { return "FSNetServer"; }
  // A share ("drive" element) read back.
  std::unique_ptr<TFSFolder> NewXMLSubfolder() override;

 private:
  // The share names the network layer lists, each share mounted; asks for
  // a login while the server refuses (never in a run, nor without someone
  // to ask). False when the server is to be listed again next time.
  bool ListShares(TScanMode mode, const TScanEvents& events, std::vector<std::string>& names);
  TNetworkListing Connect(INetworkBrowser& browser, const TNetworkLogin* login);
  TFSDrive* AddShare(const std::string& name, bool exists);

  bool FHasResource = false;
  bool FNamed = false;
  TNetServerRecord FResource;
};

}  // namespace scandroft
