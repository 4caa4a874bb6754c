// Network shares: which mounts are shares of which server, mapping
// "//server/share" paths to mount points (and refusing the rest), the
// network nodes found by path, and the login question.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_network.h"
#include "model/selection/network_login.h"
#include "platform/files.h"
#include "platform/network_paths.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TTempDir;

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
  ~InstalledShares() { SetNetworkShares(std::nullopt); }
};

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
    if (c.Path) {
      EXPECT_EQ(share.Path(), c.Path);
    }
  }
}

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
    ASSERT_EQ(TryToOsPath(c.Path, osPath), c.OsPath != nullptr);
    if (c.OsPath) {
      EXPECT_EQ(osPath, c.OsPath);
      EXPECT_EQ(ToOsPath(c.Path), c.OsPath);
    } else {
      try {
        ToOsPath(c.Path);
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
  const std::string unc = "/" + dir.Path();  // "//tmp/..."
  TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
  TFSNetwork& network = *selection.Network();
  EXPECT_EQ(network.FindOrCreateChild(unc + "/inner/local.txt", true, true, false), nullptr);
  EXPECT_EQ(network.FolderCount(), 0);

  TFSItem* item = network.FindOrCreateChild(unc + "/inner/", false, true, false);
  ASSERT_NE(item, nullptr);
  auto* share = dynamic_cast<TFSDrive*>(item->Parent());
  ASSERT_NE(share, nullptr) << "the share node is not a drive";
  EXPECT_FALSE(share->Exists());
  share->SetExists(true);  // even a node that claims to exist is not listed
  std::vector<std::string> errors;
  share->Scan(smDisplay, {nullptr, [&](const std::string& path, const std::string& message) {
                            errors.push_back(path + ": " + message);
                          }, nullptr, nullptr});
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
  EXPECT_EQ(network.FindOrCreateChild("//nohost/share/dir/", false, false, false), dirNode);
  EXPECT_EQ(network.FindOrCreateChild("//nohost/other", true, true, false), nullptr);

  // A mounted share exists and is listed through its mount point.
  TFSItem* sub = network.FindOrCreateChild("//files/docs/sub", true, true, true);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->Exists());
  auto* docs = dynamic_cast<TFSDrive*>(network.FindFolder("//files")->FindFolder("docs"));
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->DriveType(), dtNetwork);
  EXPECT_EQ(docs->GetPath(true), "//files/docs/");
  EXPECT_EQ(network.FindOrCreateChild("//files/docs", true, false, false), docs);
}

// A fake question: answers OK or Cancel and counts how often it was asked.
class FakeLogin : public INetworkLogin {
 public:
  bool Ok = true;
  int Asked = 0;
  std::string LastUser, LastPassword;
  bool CanAsk() const override { return true; }
  bool Execute(const std::string&, std::string& userName, std::string& password) override {
    ++Asked;
    LastUser = userName;
    LastPassword = password;
    if (Ok) {
      userName = "me";
      password = "secret";
    }
    return Ok;
  }
};

TEST(NetworkLogin, ARefusingServerAsksOnceAndConnectingIsNotSupported) {
  TTempDir dir;
  ASSERT_TRUE(ForceDirectories(dir / "s"));
  const InstalledShares shares({Share("files", "docs", dir / "s")});
  FakeLogin login;
  SetNetworkLogin(&login);
  bool refuse = true;
  TFSNetServer::SetAccessProbe([&](const TNetworkShare&) { return !refuse; });
  const struct {
    TScanMode Mode;
    bool Ok;
    int Asked;
    bool Scanned;
    int Errors;
  } cases[] = {
      {smDisplay, false, 1, false, 0},  // Cancel at the first question: asked again next time
      {smDisplay, true, 1, true, 1},    // OK: "not supported" once, then counts as listed
      {smRun, true, 0, false, 0},       // a run's worker never asks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Mode) + (c.Ok ? " ok" : " cancel"));
    TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
    TFSNetwork& network = *selection.Network();
    network.AddServers(CurrentNetworkShares(), true);
    auto* server = static_cast<TFSNetServer*>(network.FindFolder("//files"));
    ASSERT_NE(server, nullptr);
    server->SetMarks(true, false);
    login.Ok = c.Ok;
    login.Asked = 0;
    int errors = 0;
    server->Scan(c.Mode, {nullptr, [&](const std::string& path, const std::string& message) {
                            ++errors;
                            EXPECT_EQ(path, "//files");
                            EXPECT_NE(message.find("not supported"), std::string::npos);
                          }, nullptr, nullptr});
    EXPECT_EQ(login.Asked, c.Asked);
    EXPECT_EQ(login.LastUser, "");
    EXPECT_EQ(login.LastPassword, "");
    EXPECT_EQ(server->Scanned(), c.Scanned);
    EXPECT_EQ(errors, c.Errors);
    EXPECT_EQ(server->FolderCount(), 0);
  }
  // Access granted: the shares are listed without a question.
  refuse = false;
  login.Asked = 0;
  TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
  selection.Network()->AddServers(CurrentNetworkShares(), true);
  TFSFolder* server = selection.Network()->FindFolder("//files");
  server->Scan(smDisplay);
  EXPECT_EQ(login.Asked, 0);
  ASSERT_EQ(server->FolderCount(), 1);
  EXPECT_EQ(server->Folders(0)->GetPath(false), "//files/docs");
  TFSNetServer::SetAccessProbe(nullptr);
  SetNetworkLogin(nullptr);
}

}  // namespace
}  // namespace scandroft
