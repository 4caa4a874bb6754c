// The file selector against a real Samba server on the loopback, through
// GVFS: a server typed in the Path box joins the Network node, and opening
// it asks for a login and lists its shares. The second test drives the
// whole road with keys typed through the X server (tools/window_acceptance.sh
// runs it under Xvfb; offscreen it is skipped).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/file_selector_tree.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/results/frame_results.h"
#include "foundations/editdata/editor_file.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_network.h"
#include "model/selection/network_login.h"
#include "platform/gio/gio_network_browser.h"
#include "platform/network_browse.h"
#include "platform/network_paths.h"
#include "platform/strings.h"
#include "ui/editor/matches_editor.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/samba_server.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

// What `grep -r` prints for `args` over `folder`, one line each, sorted, with
// the folder's own path cut from the front.
std::vector<std::string> GrepUnder(const std::string& args, const std::string& folder) {
  std::vector<std::string> lines;
  FILE* pipe = popen(("grep -r " + args + " -- needle '" + folder + "'").c_str(), "r");
  if (!pipe) return lines;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind(folder, 0) == 0) line.erase(0, folder.size());
    lines.push_back(line);
  }
  pclose(pipe);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class TRealLogin : public INetworkLogin {
 public:
  TRealLogin(std::string user, std::string password) : FUser(std::move(user)), FPassword(std::move(password)) {}
  bool CanAsk() const override { return true; }
  bool Execute(const std::string& server, std::string& userName, std::string& password) override {
    Servers.push_back(server);
    userName = FUser;
    password = FPassword;
    return true;
  }
  std::vector<std::string> Servers;

 private:
  std::string FUser, FPassword;
};

// The names of a server's shares as the tree shows them.
std::vector<std::string> ShownShares(TFrameFileSelector& pane, TFSItem* server) {
  std::vector<std::string> names;
  const QModelIndex index = pane.Model()->FindOrAddNode(server);
  for (int row = 0; row < pane.Model()->rowCount(index); ++row)
    names.push_back(pane.Model()->index(row, 0, index).data().toString().toStdString());
  return names;
}

TEST(NetworkPane, AServerTypedInThePathBoxJoinsTheNetworkAndListsItsSharesAfterALogin) {
  InitWindowTests();
  TScriptedPresenter presenter;
  // The window first: it keeps the process's runtime folder, not the
  // server's session's.
  auto form = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*form));
  TSambaServer server;
  SCANDROFT_SKIP_WITHOUT_SAMBA(server);
  TGioNetworkBrowser browser;
  SetNetworkBrowser(&browser);
  TRealLogin login(server.User(), TSambaServer::Password());
  SetNetworkLogin(&login);
  TFrameFileSelector& pane = *form->FrameFileSelector;
  QLineEdit* edit = pane.EditPath();

  // What names no server stays an error.
  for (const char* typed : {"//", "///x"}) {
    SCOPED_TRACE(typed);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(form->FrameAssistant->Text().contains("Nothing to include"));
    EXPECT_EQ(pane.FileSelection().Network()->FolderCount(), 0);
  }

  const std::string name = "//" + server.Host();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(name));
  QTest::keyClick(edit, Qt::Key_Return);
  auto* node = dynamic_cast<TFSNetServer*>(pane.SelectedItem());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetPath(false), name);
  EXPECT_EQ(node->Parent(), pane.FileSelection().Network());
  EXPECT_EQ(edit->text().toStdString(), name);
  // Typed again: the same node, not a second one.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(name + "/"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(pane.SelectedItem(), node);
  EXPECT_EQ(pane.FileSelection().Network()->FolderCount(), 1);

  pane.Tree()->expand(pane.Tree()->currentIndex());
  EXPECT_TRUE(WaitUntil([&] { return ShownShares(pane, node).size() == 2; }, 30000));
  EXPECT_EQ(ShownShares(pane, node), (std::vector<std::string>{"docs", "other"}));
  EXPECT_EQ(login.Servers, std::vector<std::string>{server.Host()});
  SetNetworkLogin(nullptr);
  SetNetworkBrowser(nullptr);
}

// A file of a mounted share, named by the share as results name it, opens
// in the editor through the share's folder, and its folder's existence is
// asked there too (no "does not exist" question).
TEST(NetworkPane, AFileOfAMountedShareOpensInTheEditor) {
  InitWindowTests();
  TScriptedPresenter presenter;
  presenter.Answers = {mrCancel};
  TTempDir mount;
  mount.Write("notes.txt", "on the share\n");
  TNetworkShare share;
  share.Server = "files";
  share.Share = "docs";
  share.MountPoint = mount.Path();
  share.FileSystem = "smb";
  SetNetworkShares(std::vector<TNetworkShare>{share});
  auto form = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*form));
  EXPECT_TRUE(form->FrameEditor->OpenFile("//files/docs/notes.txt"));
  EXPECT_EQ(form->FrameEditor->FileName(), "//files/docs/notes.txt");
  WideString text;
  form->FrameEditor->MatchesEditor().FileData().GetAllText(text);
  EXPECT_EQ(WideToUtf8(text), "on the share\n");
  EXPECT_TRUE(presenter.Shown.empty()) << presenter.Shown.front();
  SetNetworkShares(std::nullopt);
}

// Runs a shell script beside the test's event loop (which a modal dialog
// may hold); its status once done.
class TScript {
 public:
  explicit TScript(std::string text) : FThread([this, text] { FStatus = std::system(text.c_str()); }) {}
  ~TScript() { FThread.join(); }
  int Wait() {
    FThread.join();
    FThread = std::thread([] {});
    return FStatus;
  }

 private:
  int FStatus = -1;
  std::thread FThread;
};

// The user's road, keys through the X server: the server typed in the
// Path box, opened with Right, the login question answered (first with a
// wrong password: asked again with the user name kept and the password box
// focused), its share included and searched, a match opened in the editor.
TEST(NetworkWindow, AServerTypedOpenedLoggedIntoAndSearched) {
  InitWindowTests();
  if (QGuiApplication::platformName() != "xcb")
    GTEST_SKIP() << "needs real key events on an X display (tools/window_acceptance.sh runs it under Xvfb)";
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xdotool.isEmpty()) {
    if (MustRunEveryTest()) FAIL() << "xdotool is not installed";
    GTEST_SKIP() << "xdotool is not installed";
  }
  TScriptedPresenter presenter;
  TSambaServer server;
  SCANDROFT_SKIP_WITHOUT_SAMBA(server);
  if (!server.HasFuse()) {
    if (MustRunEveryTest()) FAIL() << "no FUSE here: GVFS cannot show shares as folders";
    GTEST_SKIP() << "no FUSE here: GVFS cannot show shares as folders";
  }
  // The window's own browser and login question, as a user meets them.
  auto form = OpenWindow({"-search", "-literal", "-searchtext", "needle"});
  ASSERT_TRUE(WaitIdle(*form));
  TFrameFileSelector& pane = *form->FrameFileSelector;
  form->activateWindow();
  form->raise();
  pane.EditPath()->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == form.get() && pane.EditPath()->hasFocus(); },
                        10000));

  const std::string name = "//" + server.Host();
  {
    TScript type("xdotool type --delay 20 '" + name + "' && xdotool key Return");
    EXPECT_TRUE(WaitUntil([&] { return dynamic_cast<TFSNetServer*>(pane.SelectedItem()) != nullptr; }, 20000));
  }
  auto* node = dynamic_cast<TFSNetServer*>(pane.SelectedItem());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetPath(false), name);

  // The login question is answered from beside the modal loop.
  const std::string dialog = "xdotool search --sync --onlyvisible --name '^Network Login$' | head -1";
  const std::string answer =
      "w=$(timeout 30 " + dialog + ") && [ -n \"$w\" ] || exit 1\n"
      "focus() { xdotool windowactivate --sync \"$1\" 2>/dev/null || xdotool windowfocus --sync \"$1\"; }\n"
      "focus \"$w\"; sleep 0.3\n"
      "xdotool type --delay 20 '" + server.User() + "'; xdotool key Tab; xdotool type --delay 20 wrong\n"
      "xdotool key Return\n"
      "while xdotool search --onlyvisible --name '^Network Login$' >/dev/null 2>&1; do sleep 0.1; done\n"
      "w=$(timeout 30 " + dialog + ") && [ -n \"$w\" ] || exit 2\n"
      "focus \"$w\"; sleep 0.3\n"
      // The user name stays; the password box has the focus.
      "xdotool type --delay 20 '" + std::string(TSambaServer::Password()) + "'; xdotool key Return\n"
      "while xdotool search --onlyvisible --name '^Network Login$' >/dev/null 2>&1; do sleep 0.1; done\n"
      // A third question means the second answer went astray: Cancel.
      "sleep 2; w=$(xdotool search --onlyvisible --name '^Network Login$' | head -1)\n"
      "[ -z \"$w\" ] || { focus \"$w\"; xdotool key Escape; exit 3; }\n";
  TScript answering(answer);
  pane.Tree()->setFocus();
  {
    TScript open("xdotool key Right");
    EXPECT_TRUE(WaitUntil([&] { return ShownShares(pane, node).size() == 2; }, 60000));
  }
  EXPECT_EQ(answering.Wait(), 0);
  EXPECT_EQ(ShownShares(pane, node), (std::vector<std::string>{"docs", "other"}));

  // The first share (Down from the server), included with its subfolders,
  // searched with F5. The keys go to the tree once the window has them back
  // from the closed question, as after a click on it.
  form->activateWindow();
  pane.Tree()->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == form.get() && pane.Tree()->hasFocus(); },
                        10000));
  {
    TScript down("xdotool key Down");
    EXPECT_TRUE(WaitUntil([&] { return pane.SelectedItem() && pane.SelectedItem()->Name() == "docs"; }, 10000));
  }
  pane.ActionMarkRecurse->trigger();
  {
    TScript preview("xdotool key F5");
    EXPECT_TRUE(WaitUntil([&] { return form->FrameResults->Results() != nullptr; }, 20000));
  }
  ASSERT_TRUE(WaitIdle(*form));
  TResultsFile* a = ResultsFileOf(*form, name + "/docs/a.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(ResultsFileOf(*form, name + "/docs/sub/b.txt"), nullptr);
  EXPECT_EQ(form->FrameResults->Results()->MatchedFileCount(), 2);
  EXPECT_EQ(ResultsFileOf(*form, name + "/other/c.txt"), nullptr);
  // grep -r over the share's own folder finds the same files and matches.
  std::string docsFolder;
  ASSERT_TRUE(TryToOsPath(name + "/docs", docsFolder));
  std::vector<std::string> byRun;
  TScandroftResults& results = *form->FrameResults->Results();
  for (int i = 0; i < results.FileCount(); ++i)
    if (results.Files(i)->MatchCount() > 0 && results.Files(i)->SourceFile())
      byRun.push_back(results.Files(i)->SourceFile()->GetPath(false).substr((name + "/docs").size()));
  std::sort(byRun.begin(), byRun.end());
  EXPECT_EQ(byRun, GrepUnder("-lF", docsFolder));
  EXPECT_EQ(static_cast<std::size_t>(results.MatchCount()), GrepUnder("-oF", docsFolder).size());
  // A match opens in the editor, read through the share's folder.
  ASSERT_GE(a->SectionCount(), 1);
  presenter.Answers = {mrCancel};
  form->FrameEditor->EditResultsMatch(a->Sections(0)->Matches(0), true);
  EXPECT_EQ(form->FrameEditor->FileName(), name + "/docs/a.txt");
  EXPECT_TRUE(presenter.Shown.empty()) << presenter.Shown.front();
}

}  // namespace
}  // namespace scandroft::test
