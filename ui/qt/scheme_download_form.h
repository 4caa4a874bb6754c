// The scheme download dialog: the schemes a server offers, with install,
// update and uninstall, and the proxy settings one button away. Requests
// run on a worker thread under a busy bar with Cancel; their replies come
// back through the main-thread dispatcher (the program pumps it from Qt).
// Links in the comments open through OpenWebLink. Escape closes.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ui/download/scheme_download.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace scandroft {

class IHttpClient;
class StringEditorWidget;
class TCSCSList;
class TFormProxySettings;
class TProxySettings;
class TSyntaxParserURL;

class TFormCSCSGet : public QDialog {
 public:
  // Neither is owned.
  TFormCSCSGet(TCSCSList& schemes, TProxySettings& proxy, QWidget* parent = nullptr);
  ~TFormCSCSGet() override;

  // Server address, request numbers, user agent; the rows and flags.
  TSchemeDownload& Download() { return FDownload; }
  // Makes the client of each request (a THttpClient unless set).
  std::function<std::unique_ptr<IHttpClient>()> MakeClient;
  // Opens a clicked link (OpenWebLink unless set).
  std::function<void(const std::string& url)> OnOpenLink;

  // A request is running.
  bool Busy() const { return FThread.joinable(); }
  // The proxy dialog, made on first use.
  TFormProxySettings* ProxyForm() const { return FProxyForm; }

  QTreeWidget* ListView;
  StringEditorWidget* EditComments;
  QPushButton* BtnInstall;
  QPushButton* BtnUpdate;
  QPushButton* BtnUninstall;
  QPushButton* BtnSettings;
  QPushButton* BtnClose;
  QProgressBar* BusyBar;
  QLabel* BusyLabel;
  QPushButton* BtnCancel;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct TOutcome {
    enum { oReply, oFailed, oCancelled } Kind;
    std::string Text;  // the body, or the error
  };

  void FormShow();
  void FormHide();
  void ListViewChange();
  void BtnInstallClick();
  void BtnUpdateClick();
  void BtnUninstallClick();
  void BtnSettingsClick();
  void SyntaxParserURLClickURL(const std::string& url);

  void FetchList();
  void StartRequest(TSchemeRequest request, int row);
  void RequestDone(unsigned serial, const TOutcome& outcome);
  void StopRequest();
  void SetBusy(bool busy, const QString& what = {});
  void FillList();
  void ShowRow(int row);
  void ShowMessage(const std::string& text, int bitmapType);
  int SelectedRow() const;

  TSchemeDownload FDownload;
  TProxySettings& FProxy;
  std::unique_ptr<TSyntaxParserURL> FSyntaxParserURL;
  TFormProxySettings* FProxyForm = nullptr;

  // The running request.
  std::thread FThread;
  std::shared_ptr<IHttpClient> FClient;
  TSchemeRequest FRequest = srList;
  int FRequestRow = -1;
  unsigned FSerial = 0;
  // Cleared when the dialog goes, so that a reply still queued is dropped.
  std::shared_ptr<bool> FAlive;
};

}  // namespace scandroft
