/*
 * Lists downloadable syntax coloring schemes and installs, updates or uninstalls them; FDownload
 * keeps the offers and decides what may be done, while the form runs the widgets and the transfer.
 * One request runs at a time: StartRequest stops an earlier one, then a worker thread performs the
 * GET and queues its outcome for RequestDone. FSerial separates the current outcome from stale
 * ones, and FAlive tells a queued call whether the form still exists. RequestDone joins the
 * worker, so it must not run on that thread.
 */
#include "ui/qt/scheme_download_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_controls/syntax/syntax_parser_url.h"
#include "editor_model/viewable_editor.h"
#include "platform/http/http_client.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/proxy_settings.h"
#include "ui/qt/proxy_settings_form.h"
#include "ui/controls/web_link.h"

namespace scandroft {

namespace {

// Column 0 holds the caption and columns 1 to 4 the four sub-items, which leaves 5 for the status.
constexpr int kStatusColumn = 5;

QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // Keeps Enter in the list from pressing one of the buttons, such as Install.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TFormCSCSGet::TFormCSCSGet(TCSCSList& schemes, TProxySettings& proxy, QWidget* parent)
    : QDialog(parent),
      FDownload(schemes, proxy),
      FProxy(proxy),
      FSyntaxParserURL(std::make_unique<TSyntaxParserURL>()),
      FAlive(std::make_shared<bool>(true)) {
  setWindowTitle("Download Custom Syntax Coloring Schemes");
  setObjectName("FormCSCSGet");
  setSizeGripEnabled(true);
  MakeClient = [] { return std::make_unique<THttpClient>(); };
  OnOpenLink = [](const std::string& url) { OpenWebLink(url); };

  ListView = new QTreeWidget(this);
  ListView->setObjectName("ListView");
  ListView->setRootIsDecorated(false);
  ListView->setUniformRowHeights(true);
  ListView->setAllColumnsShowFocus(true);
  ListView->setHeaderLabels({"Scheme", "File type", "Author", "Version", "Date", "Installed"});
  ListView->header()->setSectionResizeMode(QHeaderView::Interactive);
  ListView->setColumnWidth(0, 170);
  ListView->setColumnWidth(1, 110);
  ListView->setColumnWidth(2, 130);
  ListView->setColumnWidth(3, 70);
  ListView->setColumnWidth(4, 90);

  EditComments = new StringEditorWidget(this);
  EditComments->setObjectName("EditComments");
  TVXStringEditorControl& comments = EditComments->Control();
  comments.WantTabs = false;
  comments.WantReturns = false;
  comments.SetWordWrap(-1);
  comments.SetSyntaxParser(FSyntaxParserURL.get());
  if (comments.Model()) comments.Model()->ReadOnly = true;
  FSyntaxParserURL->OnClickURL = [this](TVXLinearEditor&, WideStringView token) {
    SyntaxParserURLClickURL(WideToUtf8(token));
  };
  // A token that is not already a web link is taken as a bare mail address and gets the mailto
  // prefix.
  FSyntaxParserURL->OnClickMail = [this](TVXLinearEditor&, WideStringView token) {
    std::string address = WideToUtf8(token);
    if (!IsWebLink(address)) address = "mailto:" + address;
    OnOpenLink(address);
  };

  BtnInstall = Button("&Install", "BtnInstall", this);
  BtnUpdate = Button("&Update", "BtnUpdate", this);
  BtnUninstall = Button("U&ninstall", "BtnUninstall", this);
  BtnSettings = Button("&Settings...", "BtnSettings", this);
  BtnClose = Button("&Close", "BtnClose", this);
  BusyBar = new QProgressBar(this);
  // An empty range makes Qt draw a moving busy indicator, as no progress figure is passed on from
  // the transfer.
  BusyBar->setRange(0, 0);
  BusyBar->setTextVisible(false);
  BusyLabel = new QLabel(this);
  BtnCancel = Button("Cancel", "BtnCancel", this);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(ListView);
  splitter->addWidget(EditComments);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* busy = new QHBoxLayout;
  busy->addWidget(BusyLabel);
  busy->addWidget(BusyBar, 1);
  busy->addWidget(BtnCancel);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnInstall);
  buttons->addWidget(BtnUpdate);
  buttons->addWidget(BtnUninstall);
  buttons->addStretch(1);
  buttons->addWidget(BtnSettings);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addLayout(busy);
  layout->addLayout(buttons);
  resize(720, 480);
  // Goes on to ListViewChange, which uses the list, the comments and the buttons, so all of them
  // must exist by now.
  SetBusy(false);

  // The returned slot holds its own copies of this and the member pointer, so it outlives this
  // local. It takes no arguments; Qt drops those of clicked and currentItemChanged.
  auto guarded = [this](void (TFormCSCSGet::*handler)()) {
    return [this, handler] { GuardQtEvent([this, handler] { (this->*handler)(); }); };
  };
  connect(ListView, &QTreeWidget::currentItemChanged, this, guarded(&TFormCSCSGet::ListViewChange));
  connect(BtnInstall, &QPushButton::clicked, this, guarded(&TFormCSCSGet::BtnInstallClick));
  connect(BtnUpdate, &QPushButton::clicked, this, guarded(&TFormCSCSGet::BtnUpdateClick));
  connect(BtnUninstall, &QPushButton::clicked, this, guarded(&TFormCSCSGet::BtnUninstallClick));
  connect(BtnSettings, &QPushButton::clicked, this, guarded(&TFormCSCSGet::BtnSettingsClick));
  connect(BtnCancel, &QPushButton::clicked, this, guarded(&TFormCSCSGet::StopRequest));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormCSCSGet::~TFormCSCSGet() {
  *FAlive = false;
  // The flag is cleared before this, so a call still in the queue does not touch the form. Joining
  // here also matters because destroying a joinable std::thread ends the program.
  StopRequest();
  // The parser is a member and goes before the child widgets, which the QObject base deletes
  // later. Detaching it keeps the editor from holding a dangling pointer.
  EditComments->Control().SetSyntaxParser(nullptr);
}

void TFormCSCSGet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) GuardQtEvent([this] { FormShow(); });
}

// Accept, reject and Escape all come through done, so the transfer is stopped before
// FDownload.Hide however the dialog is closed.
void TFormCSCSGet::done(int result) {
  GuardQtEvent([this] {
    StopRequest();
    FormHide();
  });
  QDialog::done(result);
}

void TFormCSCSGet::FormShow() {
  FDownload.Show();
  FillList();
  FetchList();
}

void TFormCSCSGet::FormHide() { FDownload.Hide(); }

// Clears the display at once; the rows return when RequestDone calls FillList. Row -1 stands for
// no particular offer.
void TFormCSCSGet::FetchList() {
  ListView->clear();
  EditComments->Control().SetText(u"");
  StartRequest(srList, -1);
}

void TFormCSCSGet::StartRequest(TSchemeRequest request, int row) {
  StopRequest();
  std::string url;
  try {
    url = FDownload.RequestURL(request, row);
  } catch (const EHttpError& e) {
    RequestDone(FSerial, {TOutcome::oFailed, e.Message()});
    return;
  }
  // Each request gets a new client. The worker holds a share in it, while FClient lets StopRequest
  // cancel it from outside.
  FClient = MakeClient();
  FDownload.Prepare(*FClient);
  FRequest = request;
  FRequestRow = row;
  // The worker carries this number with its outcome. If request 4 is replaced while running,
  // StopRequest moves FSerial to 5 and the new request becomes 6, so a late outcome marked 4 is
  // dropped.
  const unsigned serial = ++FSerial;
  SetBusy(true, request == srList ? "Fetching the list of schemes..." : "Downloading the scheme...");
  // What the worker needs is captured by value. It does not use this itself but passes it on to
  // the queued call.
  FThread = std::thread([client = FClient, url, serial, alive = FAlive, this] {
    TOutcome outcome{TOutcome::oReply, {}};
    // An exception that left the thread function would end the program, so failures are turned
    // into an outcome.
    try {
      outcome.Text = client->Get(url);
    } catch (const EHttpCancelled&) {
      // A clause of its own, ahead of the general one, keeps a cancel from being reported as a
      // failure.
      outcome.Kind = TOutcome::oCancelled;
    } catch (const std::exception& e) {
      outcome = {TOutcome::oFailed, e.what()};
    }
    TThread::Queue([alive, serial, outcome, this] {
      // The flag is shared, so it can still be read after the form is gone, and it must be tested
      // before this is used.
      if (*alive) GuardQtEvent([&] { RequestDone(serial, outcome); });
    });
  });
}

// Does nothing when no worker is waiting to be joined. Otherwise it blocks until the worker has
// ended; cancelling first keeps that from lasting as long as the whole transfer. The client is
// released after the join, and the focus moves after SetBusy, because BtnSettings is disabled
// until then.
void TFormCSCSGet::StopRequest() {
  if (!FThread.joinable()) return;
  FClient->Cancel();
  FThread.join();
  // The reply still queued is stale now.
  ++FSerial;
  FClient.reset();
  SetBusy(false);
  if (FRequest == srList) BtnSettings->setFocus();
}

void TFormCSCSGet::RequestDone(unsigned serial, const TOutcome& outcome) {
  if (serial != FSerial) return;
  // The worker has already queued its outcome, so this wait is short. It is needed because
  // assigning a new thread over a joinable one ends the program.
  if (FThread.joinable()) FThread.join();
  FClient.reset();
  SetBusy(false);
  if (FRequest == srList) {
    std::string message;
    if (outcome.Kind == TOutcome::oReply) message = FDownload.TakeListReply(outcome.Text);
    else if (outcome.Kind == TOutcome::oFailed) message = FDownload.ListFailed(outcome.Text);
    // Runs after FDownload has dealt with the outcome, so the rows show what it now holds, after a
    // failure as well.
    FillList();
    if (outcome.Kind != TOutcome::oReply) BtnSettings->setFocus();
    if (!message.empty()) ShowMessage(message, outcome.Kind == TOutcome::oFailed ? 3 : 4);
    return;
  }
  if (outcome.Kind == TOutcome::oCancelled) return;
  if (outcome.Kind == TOutcome::oFailed) {
    ShowMessage(outcome.Text, 3);
    return;
  }
  std::string message = FDownload.TakeSchemeReply(FRequestRow, FRequest, outcome.Text);
  // One status text is updated instead of refilling the list, which would lose the selection.
  // ListViewChange follows because the buttons depend on the row's new state.
  ShowRow(FRequestRow);
  ListViewChange();
  if (!message.empty()) ShowMessage(message, 4);
}

void TFormCSCSGet::SetBusy(bool busy, const QString& what) {
  BusyBar->setVisible(busy);
  BusyLabel->setVisible(busy);
  BusyLabel->setText(what);
  BtnCancel->setVisible(busy);
  if (busy) {
    setCursor(Qt::BusyCursor);
    for (QPushButton* b : {BtnInstall, BtnUpdate, BtnUninstall, BtnSettings}) b->setEnabled(false);
    // The button that had the focus may just have been disabled.
    BtnCancel->setFocus();
  } else {
    unsetCursor();
    BtnSettings->setEnabled(true);
    // Which of the other three buttons come back depends on the selected row, so that is left to
    // ListViewChange.
    ListViewChange();
  }
}

// Rows are added in the order of the offers and are not sorted, so a row index is also an offer
// index. SelectedRow, ShowRow and the requests rely on this.
void TFormCSCSGet::FillList() {
  ListView->clear();
  for (int row = 0; row < FDownload.Count(); ++row) {
    const TSchemeOffer& offer = FDownload.Offers()[row];
    auto* item = new QTreeWidgetItem(ListView);
    item->setText(0, QString::fromStdString(offer.Caption));
    for (int sub = 0; sub < 4; ++sub) item->setText(sub + 1, QString::fromStdString(offer.SubItems[sub]));
    item->setText(kStatusColumn, QString::fromStdString(FDownload.StatusText(row)));
  }
  ListViewChange();
}

void TFormCSCSGet::ShowRow(int row) {
  if (QTreeWidgetItem* item = ListView->topLevelItem(row))
    item->setText(kStatusColumn, QString::fromStdString(FDownload.StatusText(row)));
}

int TFormCSCSGet::SelectedRow() const {
  QTreeWidgetItem* item = ListView->currentItem();
  return item ? ListView->indexOfTopLevelItem(item) : -1;
}

// Also runs with no row selected, when row is -1 and the description is empty. While a request is
// busy the buttons get a default TSchemeButtons, whatever the row.
void TFormCSCSGet::ListViewChange() {
  const int row = SelectedRow();
  TSchemeButtons buttons = Busy() ? TSchemeButtons{} : FDownload.Buttons(row);
  BtnInstall->setEnabled(buttons.Install);
  BtnUpdate->setEnabled(buttons.Update);
  BtnUninstall->setEnabled(buttons.Uninstall);
  const std::string text = row >= 0 && row < FDownload.Count() ? FDownload.Offers()[row].Description : "";
  // SetBusy and RequestDone call this too, often with the row unchanged, so the text is replaced
  // just when it differs.
  if (EditComments->Control().Text() != Utf8ToWide(text)) EditComments->Control().SetText(Utf8ToWide(text));
}

void TFormCSCSGet::BtnInstallClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  // When UnmarkInstead returns true the click is dealt with and nothing is downloaded; the row and
  // buttons are merely refreshed.
  if (FDownload.UnmarkInstead(row)) {
    ShowRow(row);
    ListViewChange();
    return;
  }
  StartRequest(srInstall, row);
}

void TFormCSCSGet::BtnUpdateClick() {
  const int row = SelectedRow();
  if (row >= 0) StartRequest(srUpdate, row);
}

void TFormCSCSGet::BtnUninstallClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  // Needs no transfer, so the row can be refreshed straight away.
  FDownload.Uninstall(row);
  ShowRow(row);
  ListViewChange();
}

void TFormCSCSGet::BtnSettingsClick() {
  // Made on first use, owned by this form and then reused; its showEvent reloads the settings on
  // each later exec.
  if (!FProxyForm) {
    FProxyForm = new TFormProxySettings(this);
    FProxyForm->Settings = &FProxy;
  }
  if (FProxyForm->exec() != QDialog::Accepted) return;
  // Each request applies the settings afresh; an empty list is fetched again.
  if (FDownload.Count() == 0) FetchList();
}

void TFormCSCSGet::SyntaxParserURLClickURL(const std::string& url) {
  OnOpenLink(IsWebLink(url) ? url : "http://" + url);
}

void TFormCSCSGet::ShowMessage(const std::string& text, int bitmapType) {
  TMessenger messenger;
  messenger.Caption = "Scandroft";
  messenger.BitmapType = bitmapType;
  messenger.ExecuteText(text);
}

}  // namespace scandroft
