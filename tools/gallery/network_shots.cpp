/*
 * Installs a network browser and a login of its own, drives the file selector to a server and one
 * of its shares, and saves pictures of the pane and of the login dialog. The shares are real
 * folders under the work folder, so listing and mounting need no network. The browser and login
 * are locals registered by pointer for the whole program, so the previous ones must be put back
 * before the function returns. A failed step is remembered, and the later pictures are still
 * attempted.
 */
#include "tools/gallery/network_shots.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <QDockWidget>
#include <QLineEdit>
#include <QTreeView>

#include "app/window/file_selector/file_selector_tree.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/form/form_scandroft.h"
#include "model/qt/network_login_form.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_network.h"
#include "model/selection/network_login.h"
#include "platform/network_browse.h"
#include "platform/network_paths.h"
#include "tools/shots/shots.h"
#include "tools/shots/window_shots.h"

namespace scandroft {

namespace {

namespace fs = std::filesystem;

// A server that lists its shares for a login only, each share a folder of
// the shots' work folder: the pictures show what a user meets, without a
// network.
class TShotBrowser : public INetworkBrowser {
 public:
  explicit TShotBrowser(std::string folder) : FFolder(std::move(folder)) {}
  std::string Unavailable() override { return {}; }
  // Ignores the address. Without a login the answer is nsDenied and no entries; the names given
  // with one must match the folders NetworkShots creates, or Mount would point to nothing.
  TNetworkListing List(const std::string&, const TNetworkLogin* login) override {
    TNetworkListing listing;
    listing.Status = login ? nsOk : nsDenied;
    if (login) listing.Entries = {{"docs", ""}, {"projects", ""}, {"scans", ""}};
    return listing;
  }
  TNetworkStatus Mount(const std::string& uri, const TNetworkLogin* login, std::string& localPath,
                       std::string&) override {
    // Takes the last part of the address. Searching from the last but one character skips a
    // closing slash, so "//fileserver/docs/" gives "docs/" and "//fileserver/docs" gives "docs".
    localPath = FFolder + "/" + uri.substr(uri.rfind('/', uri.size() - 2) + 1);
    // Drops the closing slash kept above, so both spellings give the same path. The path is filled
    // in even when the status is nsDenied.
    if (!localPath.empty() && localPath.back() == '/') localPath.pop_back();
    return login ? nsOk : nsDenied;
  }

 private:
  std::string FFolder;
};

// Answers at once with fixed values, so no question window holds up the run.
class TShotLogin : public INetworkLogin {
 public:
  bool CanAsk() const override { return true; }
  bool Execute(const std::string&, std::string& userName, std::string& password) override {
    userName = "OFFICE\\anna";
    password = "x";
    return true;
  }
};

// An ofstream does not create folders, so the parents are made first.
void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

}  // namespace

bool NetworkShots(TFormScandroft& form, const std::string& out, const std::string& work) {
  const std::string shares = work + "/shares";
  // These files leave docs with three direct children (the minutes, the handbook folder and the
  // budget), the number the wait on the row count below expects.
  Write(shares + "/docs/minutes 2026-11.txt", "needle\n");
  Write(shares + "/docs/handbook/setup.md", "needle\n");
  Write(shares + "/docs/handbook/network.md", "x\n");
  Write(shares + "/docs/budget.csv", "x\n");
  fs::create_directories(shares + "/projects");
  fs::create_directories(shares + "/scans");
  TShotBrowser browser(shares);
  TShotLogin login;
  INetworkBrowser* oldBrowser = NetworkBrowser();
  INetworkLogin* oldLogin = NetworkLogin();
  SetNetworkBrowser(&browser);
  SetNetworkLogin(&login);
  // An empty list of shares, which is not the same as the std::nullopt set at the end.
  SetNetworkShares(std::vector<TNetworkShare>{});

  // The server typed in the Path box, opened: its shares; the first one
  // opened and included.
  TFrameFileSelector& pane = *form.FrameFileSelector;
  form.ActionViewFileSelector->trigger();
  QLineEdit* path = pane.EditPath();
  path->setText("//fileserver");
  // setText does not emit returnPressed, so the signal is sent by hand.
  Q_EMIT path->returnPressed();
  TFSItem* server = pane.SelectedItem();
  // The cast of a null pointer is null, so having no selected item also counts as a failure.
  bool ok = dynamic_cast<TFSNetServer*>(server) != nullptr;
  if (ok) {
    pane.Tree()->expand(pane.Tree()->currentIndex());
    ok = WaitUntil([&] { return pane.FileSelection().FindItem("//fileserver/docs", true, false, false); });
  }
  TFSItem* docs = ok ? pane.FileSelection().FindItem("//fileserver/docs", true, false, false) : nullptr;
  if (docs && pane.SelectItem(docs)) {
    pane.ActionMarkRecurse->trigger();
    pane.Tree()->expand(pane.Tree()->currentIndex());
    ok = WaitUntil([&] { return pane.Model()->rowCount(pane.Tree()->currentIndex()) == 3; }) && ok;
    // Brings the server's row to the top, so the picture starts there.
    pane.Tree()->scrollTo(pane.Model()->FindOrAddNode(server), QAbstractItemView::PositionAtTop);
  }
  ok = docs && PanelShot(form.PanelFileSelector, out + "/network-server.png", 720, 520) && ok;

  // The login question as a refusing server asks it, the user name and
  // password typed.
  TFormNetworkLogin dialog(&form);
  dialog.Prepare("fileserver", "OFFICE\\anna", "password");
  dialog.show();
  // Active, so the focused box shows its caret.
  dialog.activateWindow();
  // The result is not used: an inactive dialog is still worth a picture.
  WaitUntil([&] { return dialog.isActiveWindow(); });
  ok = SaveShot(dialog, out + "/network-login.png") && ok;
  // Asked again after a refused password: the user name kept.
  dialog.Prepare("fileserver", "OFFICE\\anna", "");
  ok = SaveShot(dialog, out + "/network-login-again.png") && ok;
  dialog.hide();

  SetNetworkShares(std::nullopt);
  SetNetworkLogin(oldLogin);
  SetNetworkBrowser(oldBrowser);
  return ok;
}

}  // namespace scandroft
