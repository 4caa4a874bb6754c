/*
 * Keeps the network branch of the selection tree: a root whose children are servers ("//nas"),
 * whose children are shares held as drives. A background thread finds servers and hands them over
 * in batches on the main thread, where the root merges them into its sorted list. A server lists
 * its own shares at its first scan after it got a resource record, mounting them and, outside a
 * run, asking for a login when refused. Lookups by path go from root to server to share and can
 * create nodes without any listing. Thread and root share one link object, through which a dying
 * root stops deliveries and waits for the thread to finish.
 */
#include "model/selection/fs_network.h"

#include <atomic>
#include <map>
#include <mutex>

#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/network_login.h"
#include "platform/network_browse.h"
#include "platform/threads.h"

namespace scandroft {

// What the enumeration thread and its root share: the root clears Root
// when it goes, and waits for Done.
struct TEnumerationLink {
  TFSNetwork* Root = nullptr;  // main thread only
  // Set once by the thread as it ends and polled by the root; the release and acquire pair makes
  // the thread's earlier writes visible to whoever sees true.
  std::atomic<bool> Done{false};
};

namespace {

// Guards the two variables below, which the enumeration thread writes and TakeUnavailableMessage
// reads.
std::mutex gUnavailableMutex;
std::string gUnavailable;
bool gUnavailableTold = false;

void SetUnavailableMessage(const std::string& message) {
  std::lock_guard<std::mutex> lock(gUnavailableMutex);
  // Once the message has been handed out, later ones are dropped, so the user hears of it a single
  // time.
  if (!gUnavailableTold) gUnavailable = message;
}

bool IsSmbFileSystem(const std::string& fileSystem) {
  return fileSystem == "cifs" || fileSystem == "smb3" || fileSystem == "smbfs";
}

// Finds the servers of the mounted network file systems, of the machine's
// workgroup and, for scope 0, of the whole network; frees itself.
class TFSGlobNetworkThread : public TThread {
 public:
  TFSGlobNetworkThread(std::shared_ptr<TEnumerationLink> link, int scope)
      : FLink(std::move(link)), FScope(scope) {
    SetFreeOnTerminate(true);
  }

 protected:
  // The reason for missing browsing is stored before the first batch goes out, so it is there when
  // the main thread sees that batch. Mounted shares need no browser and are delivered even when
  // browsing is unavailable.
  void Execute() override {
    INetworkBrowser* browser = NetworkBrowser();
    const std::string unavailable = browser ? browser->Unavailable() : std::string();
    if (!unavailable.empty()) SetUnavailableMessage(unavailable);
    RefreshNetworkShares();
    Deliver(ServersOfShares(CurrentNetworkShares()));
    if (!browser || !unavailable.empty()) return;
    const std::string own = "smb://" + MachineWorkgroup() + "/";
    Deliver(ServersOf(*browser, own));
    if (FScope == 0) EnumerateNetwork(*browser, own);
  }
  void DoTerminate() override { FLink->Done.store(true, std::memory_order_release); }

 private:
  // The servers a workgroup lists; a level that cannot be listed is
  // passed over without a word.
  std::vector<TNetServerRecord> ServersOf(INetworkBrowser& browser, const std::string& group) {
    std::vector<TNetServerRecord> servers;
    if (Terminated()) return servers;
    const TNetworkListing listing = browser.List(group, nullptr);
    if (listing.Status != nsOk) return servers;
    for (const TNetworkEntry& entry : listing.Entries) {
      std::string host = UriHost(entry.TargetUri);
      if (host.empty()) host = entry.Name;
      if (!host.empty()) servers.push_back({"//" + host, "smb://" + host + "/", {}});
    }
    return servers;
  }

  // network:/// holds the Windows network (its workgroups) and servers
  // announced on their own.
  void EnumerateNetwork(INetworkBrowser& browser, const std::string& own) {
    const TNetworkListing top = browser.List("network:///", nullptr);
    if (top.Status != nsOk) return;
    std::vector<TNetServerRecord> announced;
    for (const TNetworkEntry& entry : top.Entries) {
      if (Terminated()) return;
      if (entry.TargetUri == "smb:///") {
        const TNetworkListing groups = browser.List(entry.TargetUri, nullptr);
        if (groups.Status != nsOk) continue;
        for (const TNetworkEntry& group : groups.Entries) {
          const std::string uri = group.TargetUri.empty() ? "smb://" + group.Name + "/" : group.TargetUri;
          // The machine's own workgroup was already delivered by Execute, so listing it again
          // would only cost time.
          if (uri != own) Deliver(ServersOf(browser, uri));
        }
      } else if (entry.TargetUri.rfind("smb://", 0) == 0 && !UriHost(entry.TargetUri).empty()) {
        const std::string host = UriHost(entry.TargetUri);
        announced.push_back({"//" + host, "smb://" + host + "/", {}});
      }
    }
    Deliver(announced);
  }

  // One batch to the tree, on the main thread. The first one always goes,
  // even empty: it tells the root which servers are still there.
  void Deliver(const std::vector<TNetServerRecord>& servers) {
    // After termination nothing is sent; later empty batches would change nothing in the tree and
    // are dropped.
    if (Terminated() || (servers.empty() && !FFirst)) return;
    const bool first = FFirst;
    FFirst = false;
    // Synchronize returns only after the main thread has run the lambda, so capturing locals by
    // reference is sound. Root is tested there and not before, since it may be cleared while this
    // thread waits its turn.
    Synchronize([&] {
      if (FLink->Root) FLink->Root->AddServers(servers, first);
    });
  }

  std::shared_ptr<TEnumerationLink> FLink;
  int FScope;
  bool FFirst = true;
};

}  // namespace

std::vector<TNetServerRecord> ServersOfShares(const std::vector<TNetworkShare>& shares) {
  std::map<std::string, TNetServerRecord> byServer;
  for (const TNetworkShare& share : shares) {
    TNetServerRecord& server = byServer["//" + share.Server];
    server.Name = "//" + share.Server;
    if (IsSmbFileSystem(share.FileSystem)) server.Uri = "smb://" + share.Server + "/";
    server.Mounted.push_back(share);
  }
  std::vector<TNetServerRecord> servers;
  for (auto& [name, server] : byServer) servers.push_back(std::move(server));
  return servers;
}

// Gives the message to the first caller after it was stored and an empty string ever after.
std::string TFSNetwork::TakeUnavailableMessage() {
  std::lock_guard<std::mutex> lock(gUnavailableMutex);
  if (gUnavailableTold || gUnavailable.empty()) return {};
  gUnavailableTold = true;
  return gUnavailable;
}

// ---- the network root -------------------------------------------------------------

TFSNetwork::TFSNetwork(TScandroftFileSelection* owner) : TFSFolder(owner, "Network") { FExists = true; }

TFSNetwork::~TFSNetwork() {
  if (!FEnumeration) return;
  // Cleared before the wait, because the wait itself may run a pending delivery, which must not
  // add servers to a tree being destroyed.
  FEnumeration->Root = nullptr;
  // The thread frees itself; what it hands over meanwhile finds no root.
  while (!FEnumeration->Done.load(std::memory_order_acquire)) {
    // The thread may be blocked in Synchronize until the main thread serves it. Merely sleeping
    // here on the main thread would leave both waiting for each other.
    if (IsMainThread())
      CheckSynchronize(10);
    else
      TThread::Sleep(10);
  }
}

// Empty, so that a server's path starts with its own name, "//nas".
std::string TFSNetwork::GetPath(bool) const { return {}; }

// Passes the call down but keeps the root's own FScanned, so the enumeration is not started again
// by this.
void TFSNetwork::InvalidateScan() {
  for (int i = 0; i < FolderCount(); ++i) Folders(i)->InvalidateScan();
}

bool TFSNetwork::Enumerating() const {
  return FEnumeration && !FEnumeration->Done.load(std::memory_order_acquire);
}

// Runs once as long as FScanned stays set. All servers count as missing until a batch names them
// again.
void TFSNetwork::StartEnumeration(int scope, bool wait) {
  if (FScanned) return;
  FScanned = true;
  for (auto& server : FFolders) server->SetExists(false);
  FEnumeration = std::make_shared<TEnumerationLink>();
  FEnumeration->Root = this;
  (new TFSGlobNetworkThread(FEnumeration, scope))->Start();
  // Serves the main thread's queue once rather than waiting for the thread's end; servers found
  // later arrive with later batches.
  if (wait) CheckSynchronize(10000);
}

void TFSNetwork::AddServers(const std::vector<TNetServerRecord>& servers, bool firstBatch) {
  // A server the user named between the start and this batch keeps its Exists flag; the others
  // must be found again.
  if (firstBatch)
    for (auto& server : FFolders)
      if (!static_cast<TFSNetServer&>(*server).Named()) server->SetExists(false);
  for (const TNetServerRecord& record : servers) {
    auto* server = static_cast<TFSNetServer*>(FindFolder(record.Name));
    if (!server) server = static_cast<TFSNetServer*>(AddFolder(std::make_unique<TFSNetServer>(this, record.Name)));
    server->SetExists(true);
    // Found twice (mounted, and in a workgroup): what each way knows.
    TNetServerRecord resource = server->HasResource() ? server->Resource() : TNetServerRecord{record.Name, {}, {}};
    // Empty fields never overwrite known ones: a record with only mounts followed by one with only
    // a URI leaves the server with both.
    if (!record.Uri.empty()) resource.Uri = record.Uri;
    if (!record.Mounted.empty()) resource.Mounted = record.Mounted;
    server->SetNetResource(std::move(resource));
  }
}

TFSNetServer* TFSNetwork::AddServerByName(const std::string& name) {
  // Accepts "//nas" and "//nas/", both giving "//nas"; "//" and "//nas/docs" give nullptr.
  if (name.size() < 3 || name.compare(0, 2, "//") != 0) return nullptr;
  std::string host = name.substr(2);
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (host.empty() || host.find('/') != std::string::npos) return nullptr;
  auto* server = static_cast<TFSNetServer*>(FindFolder("//" + host));
  if (!server) {
    server = static_cast<TFSNetServer*>(AddFolder(std::make_unique<TFSNetServer>(this, "//" + host)));
    server->SetNetResource({"//" + host, "smb://" + host + "/", {}});
  }
  server->SetExists(true);
  server->SetNamed(true);
  return server;
}

// For display only the counts are renewed, as servers come from the enumeration. A run enters just
// the servers that have marks and are not unmarked themselves.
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
  // The path must reach below the server: "//nas/docs/a.txt" splits into "//nas" and "docs/a.txt",
  // while "//nas" and "//nas/" give nullptr.
  if (path.size() < 3 || path.substr(0, 2) != "//") return nullptr;
  const std::size_t slash = path.find('/', 2);
  if (slash == std::string_view::npos || slash == 2) return nullptr;
  const std::string_view rest = path.substr(slash + 1);
  if (rest.empty() || rest.front() == '/') return nullptr;
  const std::string name(path.substr(0, slash));
  auto* server = static_cast<TFSNetServer*>(FindFolder(name));
  if (!server) {
    if (!create) return nullptr;
    // The server is judged by the share in the path, here "//nas/docs". The node made below gets
    // no resource record, so Scan does not list its shares until one is set.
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

// newParent must be a TFSNetwork, as the cast is not checked.
std::unique_ptr<TFSFolder> TFSNetServer::Clone(TFSFolder* newParent, bool) const {
  auto copy = std::make_unique<TFSNetServer>(static_cast<TFSNetwork*>(newParent), FName);
  CopyFolderState(*copy);
  if (FHasResource) copy->SetNetResource(FResource);
  copy->FNamed = FNamed;
  return copy;
}

std::unique_ptr<TFSFolder> TFSNetServer::NewXMLSubfolder() {
  return std::make_unique<TFSDrive>(this, std::string());
}

// Scan lists shares only after this has been called.
void TFSNetServer::SetNetResource(TNetServerRecord resource) {
  FHasResource = true;
  FResource = std::move(resource);
}

// The caller must have looked the name up first, since AddFolder raises on a duplicate.
TFSDrive* TFSNetServer::AddShare(const std::string& name, bool exists) {
  auto share = std::make_unique<TFSDrive>(this, name);
  share->SetExists(exists);
  share->SetDriveInfo(dtNetwork, GetPath(true) + name);
  return static_cast<TFSDrive*>(AddFolder(std::move(share)));
}

namespace {

// Share names ending in "$", such as "C$", are left out of listings.
bool Hidden(const std::string& share) { return !share.empty() && share.back() == '$'; }

}  // namespace

// Lists the shares and mounts each, so that its path reaches the files.
// Denied when the server refuses the login (or anonymous access) for the
// listing or for every share it lists.
TNetworkListing TFSNetServer::Connect(INetworkBrowser& browser, const TNetworkLogin* login) {
  TNetworkListing listing = browser.List(FResource.Uri, login);
  if (listing.Status != nsOk) return listing;
  bool mounted = false, denied = false;
  for (const TNetworkEntry& entry : listing.Entries) {
    if (Hidden(entry.Name)) continue;
    TNetworkShare share;
    share.Server = Host();
    share.Share = entry.Name;
    share.FileSystem = "smb";
    share.Source = ShareUri(FResource.Uri, entry.Name);
    std::string message;
    const TNetworkStatus status = browser.Mount(share.Source, login, share.MountPoint, message);
    if (status == nsOk) {
      AddMountedShare(share);
      mounted = true;
    } else if (status == nsDenied) {
      denied = true;
    } else if (listing.Message.empty()) {
      // Keeps the first failure's text while the status stays nsOk, so the caller can report it
      // and still show the shares.
      listing.Message = message;
    }
  }
  // One mounted share is enough to count as connected: two refusals and one mount stay nsOk, two
  // refusals and no mount become nsDenied.
  if (denied && !mounted) listing.Status = nsDenied;
  return listing;
}

// Collects share names, possibly with repeats, and returns whether the listing is settled. Mounted
// shares come first and are kept even if the server refuses.
bool TFSNetServer::ListShares(TScanMode mode, const TScanEvents& events, std::vector<std::string>& names) {
  for (const TNetworkShare& share : FResource.Mounted) names.push_back(share.Share);
  INetworkBrowser* browser = NetworkBrowser();
  if (FResource.Uri.empty() || !browser || !browser->Unavailable().empty()) return true;
  TNetworkListing listing = Connect(*browser, nullptr);
  bool failedConnection = false;
  // A run's worker never asks: the server is listed again next time.
  if (listing.Status == nsDenied && mode != smRun) {
    std::string userName, password;
    for (;;) {
      // Clears the previous try's password before asking again; the user name is kept for the next
      // dialog.
      WipeSecret(password);
      if (!NetworkLoginDialog(Host(), userName, password)) break;
      const TNetworkLogin login(userName, password);
      WipeSecret(password);
      listing = Connect(*browser, &login);
      if (listing.Status != nsDenied) break;
      failedConnection = true;
    }
    WipeSecret(password);
  }
  if (listing.Status != nsDenied && !listing.Message.empty() && events.Error)
    events.Error(GetPath(false), listing.Message);
  if (listing.Status == nsOk)
    for (const TNetworkEntry& entry : listing.Entries)
      if (!Hidden(entry.Name)) names.push_back(entry.Name);
  // Cancelling at the first dialog, or a refusal in a run, returns false, so the next scan tries
  // again. Cancelling after a rejected login returns true and ends the asking.
  return listing.Status != nsDenied || failedConnection;
}

void TFSNetServer::Scan(TScanMode mode, const TScanEvents& events) {
  // When masks govern this server, a run also enters shares without marks.
  const bool sub = GetMaskFolder(true) != nullptr;
  if (!FScanned && FHasResource) {
    for (auto& share : FFolders) share->SetExists(false);
    std::vector<std::string> names;
    FScanned = ListShares(mode, events, names);
    for (const std::string& name : names) {
      auto* share = static_cast<TFSDrive*>(FindFolder(name));
      // Only a display scan creates shares; a run merely refreshes those in the tree. A repeated
      // name finds the node its first occurrence made.
      if (!share && mode == smDisplay) share = AddShare(name, true);
      if (!share) continue;
      share->SetExists(true);
      if (mode == smDisplay) share->UpdateIncluded(false, false);
    }
    // Goes from last to first, because erasing shifts the entries behind the index.
    for (int i = FolderCount() - 1; i >= 0; --i) {
      TFSFolder& share = *FFolders[i];
      // A hidden share is never listed: it stays while it can be opened.
      if (!share.Exists() && Hidden(share.Name())) share.SetExists(MappedDirectoryExists(share.GetPath(true)));
      if (!share.Exists() && !share.HasMarks()) FFolders.erase(FFolders.begin() + i);
    }
  }
  // Runs even when the shares were listed earlier. Missing shares kept for their marks lose what
  // is unmarked below them.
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
  // An empty first segment means the server itself.
  if (name.empty()) return this;
  auto* share = static_cast<TFSDrive*>(FindFolder(name));
  if (!share) {
    if (!create) return nullptr;
    const bool exists = MappedDirectoryExists(GetPath(true) + name);
    if (!exists && onlyExisting) return nullptr;
    share = AddShare(name, exists);
    // A new share that exists is listed at once when the caller wants new folders scanned.
    if (exists && scanNew) share->Scan(smDisplay);
  }
  // Both "docs" and "docs/" end at the share; "docs/a.txt" passes "a.txt" on to it.
  if (slash == std::string_view::npos || slash + 1 == path.size()) return share;
  return share->FindOrCreateChild(path.substr(slash + 1), onlyExisting, create, scanNew);
}

}  // namespace scandroft
