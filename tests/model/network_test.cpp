// Network shares: which mounts are shares of which server, mapping
// "//server/share" paths to mount points (and refusing the rest), the
// network nodes found by path, the login question over a fake network
// layer, and the servers each scope walks.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_network.h"
#include "model/selection/network_login.h"
#include "platform/files.h"
#include "platform/network_browse.h"
#include "platform/network_paths.h"
#include "tests/support/pump.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TTempDir;

// Checks how mounts become "//server/share" paths and how such paths lead back to disk, then how
// the server, share and folder nodes behave on top of that mapping. The lookup tests install a
// list of mounted shares in a global and search a selection's network tree. The login tests put a
// fake browser and a fake question behind further globals, so scanning a server lists it, asks if
// refused, lists again and mounts what it found, while both fakes keep a record. The last test
// serves workgroup listings to a background enumeration and pumps the main thread until it ends.
// The globals outlive a single test, so what is installed has to be reset.
TNetworkShare Share(const std::string& server, const std::string& share, const std::string& mountPoint) {
  TNetworkShare s;
  s.Server = server;
  s.Share = share;
  s.MountPoint = mountPoint;
  s.FileSystem = "cifs";
  return s;
}

// Installs shares for one test.
class InstalledShares {
 public:
  explicit InstalledShares(std::vector<TNetworkShare> shares) { SetNetworkShares(std::move(shares)); }
  // Runs also when a failed ASSERT leaves the test early, so the list does not carry over into the
  // next test.
  ~InstalledShares() { SetNetworkShares(std::nullopt); }
};

// The share name is the path of the source with its inner slashes turned into underscores:
// "srv:/export/home" gives "//srv/export_home", and an empty path gives "root". User name, port
// and the brackets of an IPv6 address are dropped from the server name.
TEST(NetworkShares, TheServerAndShareOfEachKindOfMount) {
  const struct {
    const char* FileSystem;
    const char* Source;
    const char* Path;  // nullptr: no share
  } cases[] = {
      {"cifs", "//srv/share", "//srv/share"},
      {"smb3", "//srv/share/sub", "//srv/share_sub"},
      {"nfs4", "srv:/export", "//srv/export"},
      {"nfs", "srv:/export/home", "//srv/export_home"},
      {"nfs", "srv:/", "//srv/root"},
      {"nfs4", "[fe80::1]:/data", "//fe80::1/data"},
      {"fuse.sshfs", "me@host:/data", "//host/data"},
      {"fuse.sshfs", "me@host:", "//host/root"},
      {"davfs", "https://dav.example.org:8443/remote/files", "//dav.example.org/remote_files"},
      {"ext4", "/dev/sda1", nullptr},
      {"nfs", "nocolon", nullptr},
      {"cifs", "//", nullptr},
  };
  for (const auto& c : cases) {
    TMountEntry mount;
    mount.FileSystem = c.FileSystem;
    mount.Source = c.Source;
    mount.MountPoint = "/mnt/x";
    TNetworkShare share;
    SCOPED_TRACE(c.Source);
    ASSERT_EQ(NetworkShareOf(mount, share), c.Path != nullptr);
    // For a refused mount only the false result is checked, not what the share then holds.
    if (c.Path) {
      EXPECT_EQ(share.Path(), c.Path);
    }
  }
}

// Only the share prefix is replaced, so a trailing slash is carried over, and a share mounted at
// "/" must not double the slash: "//srv/top/etc" gives "/etc". Paths without two leading slashes
// pass unchanged. Names are matched by case, and a ".." component refuses the path while "a..b" is
// an ordinary name.
TEST(NetworkShares, PathsMapToTheMountPointAndTheRestIsRefused) {
  const InstalledShares shares({Share("srv", "share", "/mnt/share"), Share("srv", "top", "/")});
  const struct {
    const char* Path;
    const char* OsPath;  // nullptr: refused
  } cases[] = {
      {"//srv/share", "/mnt/share"},
      {"//srv/share/", "/mnt/share/"},
      {"//srv/share/a/b.txt", "/mnt/share/a/b.txt"},
      {"//srv/share/a..b/c", "/mnt/share/a..b/c"},
      {"//srv/top/etc", "/etc"},
      {"/local/file", "/local/file"},
      {"relative", "relative"},
      {"", ""},
      {"//srv/other/x", nullptr},
      {"//srv", nullptr},
      {"//srv/", nullptr},
      {"//", nullptr},
      {"///share/x", nullptr},
      {"//SRV/share/x", nullptr},
      {"//srv/share/../../etc/passwd", nullptr},
      {"//srv/share/a/..", nullptr},
      {"//srv/../x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    std::string osPath;
    // The two functions must agree: where TryToOsPath returns false, ToOsPath throws an error that
    // names the path.
    ASSERT_EQ(TryToOsPath(c.Path, osPath), c.OsPath != nullptr);
    if (c.OsPath) {
      EXPECT_EQ(osPath, c.OsPath);
      EXPECT_EQ(ToOsPath(c.Path), c.OsPath);
    } else {
      try {
        ToOsPath(c.Path);
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // below and fails the test by itself.
        ADD_FAILURE() << "not refused";
      } catch (const ENetworkPath& error) {
        EXPECT_EQ(error.Message(), "\"" + std::string(c.Path) + "\" is not on a mounted network share");
      }
    }
  }
}

// The kernel reads "//tmp/x" as "/tmp/x": with nothing mounted, such a
// path must find nothing there, though the local folder exists.
TEST(NetworkNodes, AnUnmappedPathNeverReachesTheLocalFolderOfThatName) {
  const InstalledShares none({});
  TTempDir dir;
  ASSERT_EQ(dir.Path().rfind("/", 0), 0u);
  ASSERT_TRUE(ForceDirectories(dir / "inner"));
  dir.Write("inner/local.txt", "local");
  // The extra slash makes the first component read as a server and the second as a share, while
  // the kernel would still open the real folder.
  const std::string unc = "/" + dir.Path();  // "//tmp/..."
  TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
  TFSNetwork& network = *selection.Network();
  // With the second argument true, a path that does not exist gives null and leaves no server node
  // behind. With false, as in the next lookup, the nodes are made anyway and report that they do
  // not exist.
  EXPECT_EQ(network.FindOrCreateChild(unc + "/inner/local.txt", true, true, false), nullptr);
  EXPECT_EQ(network.FolderCount(), 0);

  TFSItem* item = network.FindOrCreateChild(unc + "/inner/", false, true, false);
  ASSERT_NE(item, nullptr);
  auto* share = dynamic_cast<TFSDrive*>(item->Parent());
  ASSERT_NE(share, nullptr) << "the share node is not a drive";
  EXPECT_FALSE(share->Exists());
  share->SetExists(true);  // even a node that claims to exist is not listed
  std::vector<std::string> errors;
  // Only the error callback is supplied. The refusal must arrive there, and just once, instead of
  // passing for an empty folder.
  share->Scan(smDisplay, {nullptr, [&](const std::string& path, const std::string& message) {
                            errors.push_back(path + ": " + message);
                          }, nullptr, nullptr});
  // The "inner" node made above hung under this share, so a count of zero means the scan dropped
  // it as well; item is not used after this.
  EXPECT_EQ(share->FileCount() + share->FolderCount(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("is not on a mounted network share"), std::string::npos) << errors[0];
}

TEST(NetworkNodes, LookupsByPath) {
  TTempDir dir;
  ASSERT_TRUE(ForceDirectories(dir / "mounted/sub"));
  const InstalledShares shares({Share("files", "docs", dir / "mounted")});
  TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
  TFSNetwork& network = *selection.Network();
  EXPECT_EQ(network.GetPath(true), "");
  // A server without a share, a single leading slash and an empty server name all give null, and
  // none of them may leave a node behind. A server alone is reached through FindFolder, as done
  // further down.
  for (const char* path : {"//files", "//files/", "/files/docs", "//", "///docs/x", ""})
    EXPECT_EQ(network.FindOrCreateChild(path, false, true, false), nullptr) << path;
  EXPECT_EQ(network.FolderCount(), 0);

  // An unreachable host: nodes that do not exist, as asked.
  TFSItem* dirNode = network.FindOrCreateChild("//nohost/share/dir/", false, true, false);
  ASSERT_NE(dirNode, nullptr);
  EXPECT_EQ(dirNode->GetPath(false), "//nohost/share/dir");
  EXPECT_FALSE(dirNode->Exists());
  TFSFolder* server = network.FindFolder("//nohost");
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(server->Exists());
  EXPECT_FALSE(server->FindFolder("share")->Exists());
  // Creation is off here, so the lookup has to return the node made above and not a second one.
  EXPECT_EQ(network.FindOrCreateChild("//nohost/share/dir/", false, false, false), dirNode);
  // This share is required to exist, so it gives null, unlike the folder above, which was allowed
  // to be missing.
  EXPECT_EQ(network.FindOrCreateChild("//nohost/other", true, true, false), nullptr);

  // A mounted share exists and is listed through its mount point.
  TFSItem* sub = network.FindOrCreateChild("//files/docs/sub", true, true, true);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->Exists());
  auto* docs = dynamic_cast<TFSDrive*>(network.FindFolder("//files")->FindFolder("docs"));
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->DriveType(), dtNetwork);
  EXPECT_EQ(docs->GetPath(true), "//files/docs/");
  // A path that ends at the share gives the share node itself, again without creating anything.
  EXPECT_EQ(network.FindOrCreateChild("//files/docs", true, false, false), docs);
}

// The question, answering from a list of replies (user name, password;
// nullptr for Cancel) and noting what each question showed.
class FakeLogin : public INetworkLogin {
 public:
  std::vector<std::pair<const char*, const char*>> Replies;
  std::vector<std::string> Shown;  // "user|password" as each question opened
  bool CanAsk() const override { return true; }
  bool Execute(const std::string& server, std::string& userName, std::string& password) override {
    EXPECT_EQ(server, "files");
    Shown.push_back(userName + "|" + password);
    // A null user name or a list that has run out acts as Cancel. The question was recorded just
    // before, so the first one reads Replies[0].
    if (Shown.size() > Replies.size() || !Replies[Shown.size() - 1].first) return false;
    userName = Replies[Shown.size() - 1].first;
    password = Replies[Shown.size() - 1].second;
    return true;
  }
};

// A network layer whose server "files" lists docs, pub and the hidden
// admin$ for the login "me" / "secret" only; each share mounts at a folder
// of the test.
class FakeBrowser : public INetworkBrowser {
 public:
  explicit FakeBrowser(std::string folder) : FFolder(std::move(folder)) {}
  bool Anonymous = false;  // the server lists for anyone
  bool Unreachable = false;
  std::vector<std::string> Calls;
  std::map<std::string, std::vector<TNetworkEntry>> Groups;  // workgroup listings
  std::string Unavailable() override { return {}; }
  TNetworkListing List(const std::string& uri, const TNetworkLogin* login) override {
    // The user name is added only when a login came with the call, so anonymous attempts can be
    // told apart in the record.
    Calls.push_back("list " + uri + (login ? " " + login->UserName : ""));
    TNetworkListing listing;
    // Workgroup listings are answered before the rules for "files", so they need no login.
    if (Groups.count(uri)) {
      listing.Status = nsOk;
      listing.Entries = Groups[uri];
      return listing;
    }
    if (uri != "smb://files/" || Unreachable) {
      // Status keeps its default and the message carries the reason, which must reach the scan's
      // error callback unchanged.
      listing.Message = "no such host";
      return listing;
    }
    listing.Status = Allowed(login) ? nsOk : nsDenied;
    // The hidden share is listed like the others, so leaving it out is up to the code under test.
    if (listing.Status == nsOk) listing.Entries = {{"docs", ""}, {"pub", ""}, {"admin$", ""}};
    return listing;
  }
  TNetworkStatus Mount(const std::string& uri, const TNetworkLogin* login, std::string& localPath,
                       std::string&) override {
    Calls.push_back("mount " + uri);
    if (!Allowed(login)) return nsDenied;
    localPath = FFolder + "/" + uri.substr(uri.rfind('/', uri.size() - 2) + 1);
    localPath.pop_back();
    return nsOk;
  }

 private:
  bool Allowed(const TNetworkLogin* login) const {
    // Anonymous is tested first, so an open server accepts a null login, and login is read only
    // when it is not null.
    return Anonymous || (login && login->UserName == "me" && login->Password == "secret");
  }
  std::string FFolder;
};

class NetworkLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(FDir / "docs/sub"));
    ASSERT_TRUE(ForceDirectories(FDir / "pub"));
    FDir.Write("docs/sub/a.txt", "x");
    // Starting with no mounted shares means that docs and pub can appear only by way of FBrowser.
    SetNetworkShares(std::vector<TNetworkShare>{});
    SetNetworkLogin(&FLogin);
    SetNetworkBrowser(&FBrowser);
    FServer = FSelection.Network()->AddServerByName("//files");
  }
  // Runs before the members are destroyed, and also after a failed ASSERT, so the globals never
  // keep pointing at a dead FLogin or FBrowser.
  void TearDown() override {
    SetNetworkBrowser(nullptr);
    SetNetworkLogin(nullptr);
    SetNetworkShares(std::nullopt);
  }
  std::vector<std::string> ShareNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < FServer->FolderCount(); ++i) names.push_back(FServer->Folders(i)->Name());
    return names;
  }

  // Must stay declared before FBrowser, whose initialiser reads its path.
  TTempDir FDir;
  FakeLogin FLogin;
  FakeBrowser FBrowser{FDir.Path()};
  TScandroftFileSelection FSelection{std::make_shared<const TMountLayout>()};
  // Points into the tree of FSelection, so it is valid only while that tree keeps the node.
  TFSNetServer* FServer = nullptr;
};

TEST_F(NetworkLoginTest, ARefusedLoginAsksAgainWithTheUserNameKept) {
  FLogin.Replies = {{"me", "wrong"}, {"me", "secret"}};
  FServer->Scan(smDisplay);
  // The first question opens empty; the second offers the refused user name again but clears the
  // password.
  EXPECT_EQ(FLogin.Shown, (std::vector<std::string>{"|", "me|"}));
  EXPECT_TRUE(FServer->Scanned());
  // Shares listed and mounted; the hidden one left out.
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"docs", "pub"}));
  TFSItem* file = FSelection.FindItem("//files/docs/sub/a.txt", true, true, true);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Exists());
  std::string osPath;
  // SetUp installed no shares, so this path can be mapped only because docs was mounted through
  // FBrowser.
  ASSERT_TRUE(TryToOsPath("//files/docs/sub/a.txt", osPath));
  EXPECT_EQ(osPath, FDir / "docs/sub/a.txt");
}

TEST_F(NetworkLoginTest, CancelAtTheFirstQuestionAsksAgainAtTheNextListing) {
  FLogin.Replies = {{nullptr, nullptr}, {"me", "secret"}};
  FServer->Scan(smDisplay);
  // Cancelling before any login was tried leaves the server unlisted, which is what makes the next
  // scan ask again.
  EXPECT_FALSE(FServer->Scanned());
  EXPECT_EQ(FServer->FolderCount(), 0);
  FServer->Scan(smDisplay);
  EXPECT_EQ(FLogin.Shown, (std::vector<std::string>{"|", "|"}));
  EXPECT_TRUE(FServer->Scanned());
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"docs", "pub"}));
}

TEST_F(NetworkLoginTest, CancelAfterAFailedConnectionCountsAsListed) {
  FLogin.Replies = {{"OFFICE\\me", "wrong"}, {nullptr, nullptr}};
  FServer->Scan(smDisplay);
  EXPECT_EQ(FLogin.Shown, (std::vector<std::string>{"|", "OFFICE\\me|"}));
  EXPECT_TRUE(FServer->Scanned());
  FServer->Scan(smDisplay);
  // Still two questions after the second scan: once a login has been tried, Cancel settles the
  // matter, and the server is not asked for again.
  EXPECT_EQ(FLogin.Shown.size(), 2u);
}

TEST_F(NetworkLoginTest, ARunNeverAsksAndAnOpenServerNeedsNoQuestion) {
  FServer->SetMarks(true, false);
  // A run has nobody to answer, so a refusal leaves the server unscanned, and a later display scan
  // can still list it.
  FServer->Scan(smRun);
  EXPECT_TRUE(FLogin.Shown.empty());
  EXPECT_FALSE(FServer->Scanned());

  FBrowser.Anonymous = true;
  FServer->Scan(smDisplay);
  EXPECT_TRUE(FLogin.Shown.empty());
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"docs", "pub"}));
  // The shares are mounted in listing order and nothing follows pub, so the hidden admin$ was not
  // mounted.
  EXPECT_EQ(FBrowser.Calls.back(), "mount smb://files/pub/");
}

TEST_F(NetworkLoginTest, AnUnreachableServerIsToldAndNotAskedFor) {
  FBrowser.Unreachable = true;
  std::vector<std::string> errors;
  FServer->Scan(smDisplay, {nullptr, [&](const std::string& path, const std::string& message) {
                              errors.push_back(path + ": " + message);
                            }, nullptr, nullptr});
  // No login can help with a host that does not answer, so only a refusal may lead to the
  // question.
  EXPECT_TRUE(FLogin.Shown.empty());
  EXPECT_EQ(errors, (std::vector<std::string>{"//files: no such host"}));
}

// A hidden share already in the tree stays while it can be opened, and
// goes when it cannot and holds no marks.
TEST_F(NetworkLoginTest, AHiddenShareStaysWhileItOpens) {
  FBrowser.Anonymous = true;
  TNetworkShare admin;
  admin.Server = "files";
  admin.Share = "admin$";
  admin.MountPoint = FDir / "pub";
  AddMountedShare(admin);
  ASSERT_NE(FSelection.FindItem("//files/admin$", true, true, false), nullptr);
  // No folder called gone$ exists in FDir, so this node cannot be opened; it is in the tree only
  // because it was allowed to be missing.
  ASSERT_NE(FSelection.FindItem("//files/gone$", false, true, false), nullptr);
  FServer->Scan(smDisplay);
  // The listing filters out hidden shares, so admin$ is here because its node was kept, not
  // because it was found again.
  EXPECT_EQ(ShareNames(), (std::vector<std::string>{"admin$", "docs", "pub"}));
}

TEST(NetworkServers, ScopeOneWalksTheOwnWorkgroupAndZeroTheWholeNetwork) {
  TTempDir dir;
  const std::string own = "smb://" + MachineWorkgroup() + "/";
  FakeBrowser browser(dir.Path());
  // beta has no address of its own, so its node has to be named from the entry's name alone.
  browser.Groups[own] = {{"alpha", "smb://alpha/"}, {"beta", ""}};
  browser.Groups["network:///"] = {{"smb-root", "smb:///"}, {"printer", "dnssd://x/"},
                                   {"gamma", "smb://gamma:4450/"}};
  browser.Groups["smb:///"] = {{MachineWorkgroup(), own}, {"OTHER", "smb://other/"}};
  browser.Groups["smb://other/"] = {{"delta", "smb://delta/"}};
  // A server known only from a mounted share is expected in both scopes, even though its mount
  // point does not exist.
  SetNetworkShares(std::vector<TNetworkShare>{Share("mounted", "x", "/nonexistent")});
  SetNetworkBrowser(&browser);
  const struct {
    int Scope;
    std::vector<std::string> Servers;
  } cases[] = {
      {1, {"//alpha", "//beta", "//mounted"}},
      {0, {"//alpha", "//beta", "//delta", "//gamma:4450", "//mounted"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Scope);
    TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
    TFSNetwork& network = *selection.Network();
    network.StartEnumeration(c.Scope, true);
    ASSERT_TRUE(test::PumpUntil([&] { return !network.Enumerating(); }));
    // Pumps a little longer so that work still queued for the main thread is applied before the
    // servers are read.
    test::PumpFor(20);
    std::vector<std::string> servers;
    for (int i = 0; i < network.FolderCount(); ++i) servers.push_back(network.Folders(i)->Name());
    EXPECT_EQ(servers, c.Servers);
    // Scope 1 has no gamma node. The cast leaves a null pointer null, and the check below is
    // skipped.
    auto* gamma = static_cast<TFSNetServer*>(network.FindFolder("//gamma:4450"));
    if (gamma) {
      EXPECT_EQ(gamma->Resource().Uri, "smb://gamma:4450/");
    }
  }
  SetNetworkBrowser(nullptr);
  SetNetworkShares(std::nullopt);
}

}  // namespace
}  // namespace scandroft
