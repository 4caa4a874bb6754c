// The network root of a selection tree: servers with mounted network file
// systems ("//srv"), each with its shares ("//srv/share"), which are
// drives. Servers are found in the background (TFSGlobNetworkThread) and
// delivered on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/selection/fs_item.h"
#include "platform/network_paths.h"

namespace scandroft {

class TFSDrive;
struct TEnumerationLink;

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
  // queue up to 10 s for the first batch. The scope is kept for stored
  // settings: mounted shares are all this machine knows.
  void StartEnumeration(int scope, bool wait);
  bool Enumerating() const;
  // Main thread, from the enumeration: the shares of one batch.
  void AddServers(const std::vector<TNetworkShare>& shares, bool firstBatch);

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

  // The server's mounted shares as the enumeration found them.
  void SetNetResource(std::vector<TNetworkShare> shares);
  bool HasResource() const { return FHasResource; }
  const std::vector<TNetworkShare>& Resource() const { return FResource; }
  // Whether the user may read a mounted share (multi-user mounts refuse a
  // user without credentials); replaceable for tests.
  static void SetAccessProbe(std::function<bool(const TNetworkShare&)> probe);
  // The host name without the leading "//".
  std::string Host() const { return FName.substr(2); }

 protected:
  const char* XMLTypeName() const override { return "FSNetServer"; }
  // A share ("drive" element) read back.
  std::unique_ptr<TFSFolder> NewXMLSubfolder() override;

 private:
  enum TAccess { acGranted, acRefused, acNotNow };
  // Asks for a login when shares refuse access (never in a run, nor
  // without someone to ask): acGranted to list the shares, acRefused when
  // no connection could be made (the server counts as listed), acNotNow
  // when nobody could answer or Cancel came first.
  TAccess AskForAccess(TScanMode mode, const TScanEvents& events);
  TFSDrive* AddShare(const std::string& name, bool exists);

  bool FHasResource = false;
  std::vector<TNetworkShare> FResource;
};

}  // namespace scandroft
