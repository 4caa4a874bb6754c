#include "model/selection/fs_network.h"

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <map>

#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/network_login.h"
#include "platform/threads.h"

namespace scandroft {

// What the enumeration thread and its root share: the root clears Root
// when it goes, and waits for Done.
struct TEnumerationLink {
  TFSNetwork* Root = nullptr;  // main thread only
  std::atomic<bool> Done{false};
};

namespace {

// Finds the servers of the mounted network file systems; frees itself.
class TFSGlobNetworkThread : public TThread {
 public:
  TFSGlobNetworkThread(std::shared_ptr<TEnumerationLink> link, int scope)
      : FLink(std::move(link)), FScope(scope) {
    SetFreeOnTerminate(true);
  }

 protected:
  void Execute() override {
    // Mounted shares are all there is to find: the machine's own context
    // (scope 1) and the whole network (scope 0) are the same list.
    (void)FScope;
    RefreshNetworkShares();
    const std::vector<TNetworkShare> shares = CurrentNetworkShares();
    if (Terminated()) return;
    Synchronize([&] {
      if (FLink->Root) FLink->Root->AddServers(shares, true);
    });
  }
  void DoTerminate() override { FLink->Done.store(true, std::memory_order_release); }

 private:
  std::shared_ptr<TEnumerationLink> FLink;
  int FScope;
};

}  // namespace

// ---- the network root -------------------------------------------------------------

TFSNetwork::TFSNetwork(TScandroftFileSelection* owner) : TFSFolder(owner, "Network") { FExists = true; }

TFSNetwork::~TFSNetwork() {
  if (!FEnumeration) return;
  FEnumeration->Root = nullptr;
  // The thread frees itself; what it hands over meanwhile finds no root.
  while (!FEnumeration->Done.load(std::memory_order_acquire)) {
    if (IsMainThread())
      CheckSynchronize(10);
    else
      TThread::Sleep(10);
  }
}

std::string TFSNetwork::GetPath(bool) const { return {}; }

void TFSNetwork::InvalidateScan() {
  for (int i = 0; i < FolderCount(); ++i) Folders(i)->InvalidateScan();
}

bool TFSNetwork::Enumerating() const {
  return FEnumeration && !FEnumeration->Done.load(std::memory_order_acquire);
}

void TFSNetwork::StartEnumeration(int scope, bool wait) {
  if (FScanned) return;
  FScanned = true;
  for (auto& server : FFolders) server->SetExists(false);
  FEnumeration = std::make_shared<TEnumerationLink>();
  FEnumeration->Root = this;
  (new TFSGlobNetworkThread(FEnumeration, scope))->Start();
  if (wait) CheckSynchronize(10000);
}

void TFSNetwork::AddServers(const std::vector<TNetworkShare>& shares, bool firstBatch) {
  if (firstBatch)
    for (auto& server : FFolders) server->SetExists(false);
  std::map<std::string, std::vector<TNetworkShare>> byServer;
  for (const TNetworkShare& share : shares) byServer["//" + share.Server].push_back(share);
  for (auto& [name, serverShares] : byServer) {
    auto* server = static_cast<TFSNetServer*>(FindFolder(name));
    if (!server) server = static_cast<TFSNetServer*>(AddFolder(std::make_unique<TFSNetServer>(this, name)));
    server->SetExists(true);
    server->SetNetResource(std::move(serverShares));
  }
}

void TFSNetwork::Scan(TScanMode mode, const TScanEvents& events) {
  if (mode == smDisplay) {
    UpdateIncluded(false, false);
    return;
  }
  // Servers no longer found go unless marked.
  RemoveMissing();
  for (int i = FolderCount() - 1; i >= 0; --i) {
    TFSFolder& server = *FFolders[i];
    if (!server.Exists())
      server.PruneUnmarked();
    else if (server.HasMarks() && !server.Unmarked())
      server.Scan(smRun, events);
  }
}

TFSItem* TFSNetwork::FindOrCreateChild(std::string_view path, bool onlyExisting, bool create,
                                       bool scanNew) {
  if (path.size() < 3 || path.substr(0, 2) != "//") return nullptr;
  const std::size_t slash = path.find('/', 2);
  if (slash == std::string_view::npos || slash == 2) return nullptr;
  const std::string_view rest = path.substr(slash + 1);
  if (rest.empty() || rest.front() == '/') return nullptr;
  const std::string name(path.substr(0, slash));
  auto* server = static_cast<TFSNetServer*>(FindFolder(name));
  if (!server) {
    if (!create) return nullptr;
    const bool exists = MappedDirectoryExists(std::string(path.substr(0, path.find('/', slash + 1))));
    if (!exists && onlyExisting) return nullptr;
    server = static_cast<TFSNetServer*>(AddFolder(std::make_unique<TFSNetServer>(this, name)));
    server->SetExists(exists);
  }
  return server->FindOrCreateChild(rest, onlyExisting, create, scanNew);
}

std::unique_ptr<TFSFolder> TFSNetwork::NewXMLSubfolder() {
  return std::make_unique<TFSNetServer>(this, std::string());
}

// ---- servers ------------------------------------------------------------------------

TFSNetServer::TFSNetServer(TFSNetwork* network, std::string name) : TFSFolder(network, std::move(name)) {}

void TFSNetServer::InvalidateScan() {
  for (int i = 0; i < FolderCount(); ++i) Folders(i)->InvalidateScan();
}

std::unique_ptr<TFSFolder> TFSNetServer::Clone(TFSFolder* newParent, bool) const {
  auto copy = std::make_unique<TFSNetServer>(static_cast<TFSNetwork*>(newParent), FName);
  CopyFolderState(*copy);
  if (FHasResource) copy->SetNetResource(FResource);
  return copy;
}

std::unique_ptr<TFSFolder> TFSNetServer::NewXMLSubfolder() {
  return std::make_unique<TFSDrive>(this, std::string());
}

void TFSNetServer::SetNetResource(std::vector<TNetworkShare> shares) {
  FHasResource = true;
  FResource = std::move(shares);
}

TFSDrive* TFSNetServer::AddShare(const std::string& name, bool exists) {
  auto share = std::make_unique<TFSDrive>(this, name);
  share->SetExists(exists);
  share->SetDriveInfo(dtNetwork, GetPath(true) + name);
  return static_cast<TFSDrive*>(AddFolder(std::move(share)));
}

namespace {

// Mounts of a multi-user share answer a user without credentials so.
bool MayRead(const TNetworkShare& share) {
  DIR* dir = opendir(share.MountPoint.c_str());
  if (dir) {
    closedir(dir);
    return true;
  }
  return errno != EACCES && errno != EPERM && errno != ENOKEY;
}

std::function<bool(const TNetworkShare&)>& AccessProbe() {
  static std::function<bool(const TNetworkShare&)> probe = MayRead;
  return probe;
}

}  // namespace

void TFSNetServer::SetAccessProbe(std::function<bool(const TNetworkShare&)> probe) {
  if (probe)
    AccessProbe() = std::move(probe);
  else
    AccessProbe() = MayRead;
}

TFSNetServer::TAccess TFSNetServer::AskForAccess(TScanMode mode, const TScanEvents& events) {
  bool refused = false;
  for (const TNetworkShare& share : FResource) refused = refused || !AccessProbe()(share);
  if (!refused) return acGranted;
  // A run's worker never asks: the server is listed again next time.
  if (mode == smRun) return acNotNow;
  std::string userName, password;
  if (!NetworkLoginDialog(Host(), userName, password)) return acNotNow;
  password.assign(password.size(), '\0');
  // The mount holds the credentials: there is no connecting from here, so
  // the question ends with the first answer.
  if (events.Error)
    events.Error(GetPath(false), "Connecting to a network server is not supported: mount its shares "
                                 "with your credentials and list it again");
  return acRefused;
}

void TFSNetServer::Scan(TScanMode mode, const TScanEvents& events) {
  const bool sub = GetMaskFolder(true) != nullptr;
  const TAccess access = !FScanned && FHasResource ? AskForAccess(mode, events) : acNotNow;
  if (access == acRefused) FScanned = true;
  if (access == acGranted) {
    FScanned = true;
    for (auto& share : FFolders) share->SetExists(false);
    for (const TNetworkShare& resource : FResource) {
      auto* share = static_cast<TFSDrive*>(FindFolder(resource.Share));
      if (!share && mode == smDisplay) share = AddShare(resource.Share, true);
      if (!share) continue;
      share->SetExists(true);
      if (mode == smDisplay) share->UpdateIncluded(false, false);
    }
    for (int i = FolderCount() - 1; i >= 0; --i)
      if (!FFolders[i]->Exists() && !FFolders[i]->HasMarks()) FFolders.erase(FFolders.begin() + i);
  }
  for (int i = FolderCount() - 1; i >= 0; --i) {
    TFSFolder& share = *FFolders[i];
    if (!share.Exists())
      share.PruneUnmarked();
    else if (mode != smDisplay && !share.Unmarked() && (share.HasMarks() || sub))
      share.Scan(mode, events);
  }
  if (mode == smDisplay) UpdateIncluded(false, false);
}

TFSItem* TFSNetServer::FindOrCreateChild(std::string_view path, bool onlyExisting, bool create,
                                         bool scanNew) {
  const std::size_t slash = path.find('/');
  const std::string name(path.substr(0, slash));
  if (name.empty()) return this;
  auto* share = static_cast<TFSDrive*>(FindFolder(name));
  if (!share) {
    if (!create) return nullptr;
    const bool exists = MappedDirectoryExists(GetPath(true) + name);
    if (!exists && onlyExisting) return nullptr;
    share = AddShare(name, exists);
    if (exists && scanNew) share->Scan(smDisplay);
  }
  if (slash == std::string_view::npos || slash + 1 == path.size()) return share;
  return share->FindOrCreateChild(path.substr(slash + 1), onlyExisting, create, scanNew);
}

}  // namespace scandroft
