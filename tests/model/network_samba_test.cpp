// The network nodes against a real Samba server on the loopback, through
// GVFS: the login question, the shares it lists, and a run over a share
// that reaches the files its folder holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/selection/file_selection.h"
#include "model/selection/fs_network.h"
#include "model/selection/network_login.h"
#include "platform/gio/gio_network_browser.h"
#include "platform/network_paths.h"
#include "tests/support/samba_server.h"

namespace scandroft {
namespace {

using test::TSambaServer;

// Plays a login against a live server: the scripted question answers wrongly once and then
// rightly, the share nodes that result are checked, and one share is marked and scanned in run
// mode. The browser and the login are installed as global pointers to objects of the test, and the
// nodes reach them from there. The files found are then flattened into paths, and one of those is
// mapped back to its place on disk.
class ScriptedLogin : public INetworkLogin {
 public:
  std::vector<std::pair<std::string, std::string>> Replies;
  std::vector<std::string> Shown;
  bool CanAsk() const override { return true; }
  bool Execute(const std::string&, std::string& userName, std::string& password) override {
    Shown.push_back(userName + "|" + password);
    // The question was noted first, so question n uses reply n - 1, and running out of replies
    // counts as Cancel.
    if (Shown.size() > Replies.size()) return false;
    userName = Replies[Shown.size() - 1].first;
    password = Replies[Shown.size() - 1].second;
    return true;
  }
};

// Files of a folder come before those of its subfolders, which is why a.txt precedes sub/b.txt in
// the expected list.
void CollectFiles(TFSFolder& folder, std::vector<std::string>& paths) {
  for (int i = 0; i < folder.FileCount(); ++i) paths.push_back(folder.Files(i)->GetPath(false));
  for (int i = 0; i < folder.FolderCount(); ++i) CollectFiles(*folder.Folders(i), paths);
}

TEST(NetworkSamba, AServerListsItsSharesAfterALoginAndARunReadsThem) {
  TSambaServer server;
  SCANDROFT_SKIP_WITHOUT_SAMBA(server);
  if (!server.HasFuse()) {
    if (test::MustRunEveryTest()) FAIL() << "no FUSE here: GVFS cannot show shares as folders";
    GTEST_SKIP() << "no FUSE here: GVFS cannot show shares as folders";
  }
  TGioNetworkBrowser browser;
  SetNetworkBrowser(&browser);
  ScriptedLogin login;
  login.Replies = {{server.User(), "wrong"}, {server.User(), TSambaServer::Password()}};
  SetNetworkLogin(&login);

  TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
  TFSNetServer* node = selection.Network()->AddServerByName("//" + server.Host());
  ASSERT_NE(node, nullptr);
  node->Scan(smDisplay);
  // The second question keeps the user name but not the refused password.
  EXPECT_EQ(login.Shown, (std::vector<std::string>{"|", server.User() + "|"}));
  std::vector<std::string> shares;
  for (int i = 0; i < node->FolderCount(); ++i) shares.push_back(node->Folders(i)->Name());
  EXPECT_EQ(shares, (std::vector<std::string>{"docs", "other"}));

  // Marked and scanned as a run does: the files of the share's folder.
  TFSItem* docs = selection.FindItem("//" + server.Host() + "/docs", true, false, false);
  ASSERT_NE(docs, nullptr);
  static_cast<TFSFolder*>(docs)->SetMarks(true, false);
  // The expected files include one in a subfolder, so recursion is switched on along with the
  // mark.
  static_cast<TFSFolder*>(docs)->SetRecurseMasks(true);
  selection.UpdateIncluded();
  selection.Network()->Scan(smRun);
  std::vector<std::string> files;
  CollectFiles(*static_cast<TFSFolder*>(docs), files);
  const std::string root = "//" + server.Host() + "/docs/";
  EXPECT_EQ(files, (std::vector<std::string>{root + "a.txt", root + "sub/b.txt"}));
  std::string osPath;
  ASSERT_TRUE(TryToOsPath(root + "sub/b.txt", osPath));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(osPath.rfind(server.RuntimeFolder() + "/gvfs/", 0), 0u) << osPath;
  SetNetworkLogin(nullptr);
  SetNetworkBrowser(nullptr);
}

}  // namespace
}  // namespace scandroft
