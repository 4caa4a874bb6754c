#include "model/undo/undo_client.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_protocol.h"
#include "model/undo/undo_statuses.h"
#include "platform/dispatcher.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/messages/copy_data.h"
#include "platform/process.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// The manager runs in a folder of its own: a name relative to ours would
// name another file there.
std::string AbsoluteHistoryName(const std::string& fileName) {
  return fileName.empty() ? fileName : ExpandFileName(fileName);
}

}  // namespace

TScandroftUndoClient::TScandroftUndoClient(const std::string& historyFileName,
                                           TUndoNotifyEvent onHistoryChanged,
                                           TUndoStatusTextEvent onStatusText,
                                           TUndoClientOptions options)
    : FPendingFileName(AbsoluteHistoryName(historyFileName)),
      FOnHistoryChanged(std::move(onHistoryChanged)),
      FOnStatusText(std::move(onStatusText)),
      FOptions(std::move(options)) {
  FWindow = std::make_unique<TMessageWindow>([this](TMessage& m) { WndProc(m); });
  StartManager();
}

void TScandroftUndoClient::StartManager() {
  std::string program = FOptions.ManagerProgram;
  if (program.empty()) program = FindUndoManagerProgram();
  // Not there: nothing to start; WaitUntilReady says so.
  if (program.empty()) return;
  std::vector<std::string> argv{program};
  for (std::string& arg : UndoManagerArguments(Handle())) argv.push_back(std::move(arg));
  TProcessOptions processOptions;
  processOptions.WorkingDirectory = ProgramFolder();
  processOptions.Quiet = true;
  try {
    StartDetachedProcess(argv, processOptions);
  } catch (const EOSError&) {
    // A manager that cannot start never reports ready: WaitUntilReady says so.
  }
}

std::uint32_t TScandroftUndoClient::OpenCode() const {
  if (FOptions.RecordsOnly) return cdOpenHistoryToAdd;
  return FOptions.FilesOnRequest ? cdOpenHistoryListed : cdOpenHistory;
}

void TScandroftUndoClient::ManagerGone() {
  FManagerWnd = 0;
  FTalk.reset();
  FFilesAsked.clear();
  FManagerGone = true;
  FReady.store(false, std::memory_order_release);
}

bool TScandroftUndoClient::RestartIfGone() {
  if (!FManagerGone) return false;
  FManagerGone = false;
  // The new manager opens the history first.
  if (FPendingFileName.empty()) FPendingFileName = FHistoryFileName;
  StartManager();
  return true;
}

TScandroftUndoClient::~TScandroftUndoClient() {
  // A manager that does not answer gives up after the send time limit.
  if (FManagerWnd) SendMessage(FManagerWnd, WM_UNDOMANAGER_UNREGISTER, 0, Handle());
  FWindow.reset();
}

TWindowHandle TScandroftUndoClient::Handle() const { return FWindow->Handle(); }

void TScandroftUndoClient::Signalled() {
  FLastSign.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                  std::memory_order_release);
}

std::chrono::steady_clock::time_point TScandroftUndoClient::LastSign() const {
  return std::chrono::steady_clock::time_point(
      std::chrono::steady_clock::duration(FLastSign.load(std::memory_order_acquire)));
}

namespace {

// Waits for done, up to wait after start or after the manager's last sign.
template <typename Done, typename Sign>
bool WaitWhileSignalled(int waitMs, Done done, Sign lastSign) {
  const auto start = std::chrono::steady_clock::now();
  const auto wait = std::chrono::milliseconds(waitMs);
  const bool mainThread = IsMainThread();
  while (!done()) {
    if (std::chrono::steady_clock::now() >= std::max(start, lastSign()) + wait) return false;
    if (mainThread)
      CheckSynchronize(10);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

bool TScandroftUndoClient::WaitUntilReady() {
  return WaitWhileSignalled(
      FOptions.WaitMilliseconds, [this] { return IsReady(); }, [this] { return LastSign(); });
}

bool TScandroftUndoClient::WaitForActionFiles() {
  return WaitWhileSignalled(
      FOptions.WaitMilliseconds, [this] { return FFilesAsked.empty(); },
      [this] { return LastSign(); });
}

bool TScandroftUndoClient::WaitForIdle() {
  return WaitWhileSignalled(
      FOptions.WaitMilliseconds,
      [this] { return !FTalk || FManagerIdle.load(std::memory_order_acquire); },
      [this] { return LastSign(); }) &&
         FTalk != nullptr;
}

void TScandroftUndoClient::SendTalk() {
  FResendWhenIdle = FTalk->Send() == kUndoManagerBusy;
}

void TScandroftUndoClient::SendPendingRequest() {
  if (FPendingFileName.empty() || !FTalk) return;
  FTalk->SetString(FModifying ? cdSaveHistoryAs : OpenCode(), FPendingFileName);
  SendTalk();
}

void TScandroftUndoClient::SetPending(std::string fileName) {
  FPendingFileName = std::move(fileName);
  FReady.store(FManagerWnd != 0 && FPendingFileName.empty(), std::memory_order_release);
}

std::unique_ptr<TMemoryStream> TScandroftUndoClient::AddUndoRecord(
    std::unique_ptr<TUndoAction> action) {
  TScandroftUndo record;
  record.AddAction(std::move(action));
  auto stream = std::make_unique<TMemoryStream>();
  record.SaveToStream(*stream);
  // Without a manager there is nobody to send it to: the caller keeps it.
  if (!FTalk) {
    RestartIfGone();
    return stream;
  }
  FModifying = true;
  SetPending(FHistoryFileName);
  for (;;) {
    FManagerIdle.store(false, std::memory_order_release);
    FTalk->SetStream(cdAddAction, std::move(stream));
    const std::int32_t result = FTalk->Send(&stream);
    if (result == 1) return nullptr;
    // Busy with another request: sent again once it is done, as long as
    // the manager says it is alive.
    if (result != kUndoManagerBusy || !WaitForIdle()) break;
  }
  FModifying = false;
  SetPending({});
  if (!IsWindow(FManagerWnd)) {
    ManagerGone();
    RestartIfGone();
  }
  return stream;
}

void TScandroftUndoClient::PostCommand(std::uint32_t msg, std::int32_t id) {
  FModifying = true;
  SetPending(FHistoryFileName);
  // Kept until answered: a manager that dies meanwhile gets it again.
  FDeferredMsg = msg;
  FDeferredId = id;
  if (FManagerWnd && PostMessage(FManagerWnd, msg, id, Handle())) return;
  if (FManagerWnd) ManagerGone();
  RestartIfGone();
}

void TScandroftUndoClient::CleanHistory() { PostCommand(WM_UNDOMANAGER_CLEAN, 0); }
void TScandroftUndoClient::DeleteAction(std::int32_t id) { PostCommand(WM_UNDOMANAGER_DELETE, id); }
void TScandroftUndoClient::DeleteBackups(std::int32_t id) { PostCommand(WM_UNDOMANAGER_WIPE, id); }
void TScandroftUndoClient::UndoAction(std::int32_t id) { PostCommand(WM_UNDOMANAGER_UNDO, id); }

bool TScandroftUndoClient::RefreshHistory() {
  // A new manager sends the whole history once it has opened it.
  if (RestartIfGone()) return true;
  if (!IsReady()) return false;
  SetPending(FHistoryFileName);
  FQuerying = true;
  if (PostMessage(FManagerWnd, WM_UNDOMANAGER_QUERY, 0, Handle())) return true;
  FQuerying = false;
  ManagerGone();
  return RestartIfGone();
}

void TScandroftUndoClient::RequestActionFiles(std::int32_t id) {
  if (!FManagerWnd || std::find(FFilesAsked.begin(), FFilesAsked.end(), id) != FFilesAsked.end())
    return;
  FFilesAsked.push_back(id);
  if (!PostMessage(FManagerWnd, WM_UNDOMANAGER_ACTIONFILES, id, Handle())) FFilesAsked.pop_back();
}

void TScandroftUndoClient::SelectHistoryFile(const std::string& fileName) {
  SetPending(AbsoluteHistoryName(fileName));
  // Before the manager is ready the name waits for it.
  if (!FTalk) {
    RestartIfGone();
    return;
  }
  SendPendingRequest();
}

void TScandroftUndoClient::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_UNDOCLIENT_HISTORYCHANGED:
      if (FOnHistoryChanged) FOnHistoryChanged(*this);
      break;
    case WM_UNDOCLIENT_STATUSESCHANGED:
      if (FOptions.OnStatusesChanged) FOptions.OnStatusesChanged(*this);
      else if (FOnHistoryChanged) FOnHistoryChanged(*this);
      break;
    case WM_COPYDATA:
      m.Result = HandleCopyData(m);
      break;
    case WM_UNDOMANAGER_FLUSH:
      if (FTalk) SendTalk();
      break;
    case WM_UNDOMANAGER_BUSY:
      if (static_cast<TWindowHandle>(m.LParam) != FManagerWnd) break;
      Signalled();
      if (FOptions.OnBusy) FOptions.OnBusy(static_cast<int>(m.WParam));
      break;
    case WM_UNDOMANAGER_IDLE:
      if (static_cast<TWindowHandle>(m.LParam) != FManagerWnd) break;
      Signalled();
      FManagerIdle.store(true, std::memory_order_release);
      if (FResendWhenIdle) {
        FResendWhenIdle = false;
        SendPendingRequest();
      }
      if (FPostCommandWhenIdle && !FResendWhenIdle) {
        FPostCommandWhenIdle = false;
        PostDeferredCommand();
      }
      break;
    case WM_UNDOMANAGER_READY:
      ManagerReady(static_cast<TWindowHandle>(m.LParam));
      break;
    case WM_UNDOMANAGER_NOCHANGE:
      FDeferredMsg = 0;
      FQuerying = false;
      SetPending({});
      break;
    case WM_PEER_CLOSED:
      if (FManagerWnd && static_cast<TWindowHandle>(m.WParam) == FManagerWnd) {
        ManagerGone();
        // An answer was awaited: it will come from a new manager.
        if (!FPendingFileName.empty()) RestartIfGone();
      }
      break;
    default:
      break;
  }
}

void TScandroftUndoClient::ManagerReady(TWindowHandle manager) {
  if (manager <= 0) return;
  FManagerWnd = manager;
  FTalk = std::make_unique<TCopyDataTalk>(Handle(), FManagerWnd);
  // A manager that knows it not ignores it, and sends whole histories.
  if (!FOptions.RecordsOnly) PostMessage(FManagerWnd, WM_UNDOMANAGER_TAKESTATUSES, 0, Handle());
  SetPending(FPendingFileName);
  if (FPendingFileName.empty()) return;
  FTalk->SetString(OpenCode(), FPendingFileName);
  SendTalk();
  // After the history is open, also when the manager is busy now.
  if (FResendWhenIdle) FPostCommandWhenIdle = FDeferredMsg != 0;
  else PostDeferredCommand();
}

void TScandroftUndoClient::PostDeferredCommand() {
  if (!FDeferredMsg || !FManagerWnd) return;
  PostMessage(FManagerWnd, FDeferredMsg, FDeferredId, Handle());
  FDeferredMsg = 0;
}

std::intptr_t TScandroftUndoClient::HandleCopyData(const TMessage& m) {
  const TCopyDataStruct& data = CopyDataOf(m);
  // Statuses answer a query at most: a request awaited still waits.
  if (data.DwData == cdStatuses) {
    ReadStatuses(data);
    return 0;
  }
  if (data.DwData == cdActionFiles) {
    ReadActionFiles(data);
    return 0;
  }
  // Any answer settles the command awaited.
  if (data.DwData == cdErrorText || data.DwData == cdHistory) FDeferredMsg = 0;
  if (data.DwData == cdErrorText)
    StatusText(CopyDataString(data));
  else if (data.DwData == cdHistory)
    ReadHistory(data);
  // Until the handler lets go of the name, the request goes out again once
  // this message has returned.
  if (!FPendingFileName.empty() && FTalk) {
    FTalk->SetString(FModifying ? cdSaveHistoryAs : OpenCode(), FPendingFileName);
    PostMessage(Handle(), WM_UNDOMANAGER_FLUSH, 0, 0);
  }
  return 0;
}

void TScandroftUndoClient::ReadHistory(const TCopyDataStruct& data) {
  // An answer nobody asked for (another window's change) is for our file.
  if (FPendingFileName.empty()) SetPending(FHistoryFileName);
  // A request answered busy has not been served: this answers an earlier
  // command, for the file the manager has now, and the request still waits.
  const bool answersRequest = !FResendWhenIdle;
  const std::string& fileName = answersRequest ? FPendingFileName : FHistoryFileName;
  std::unique_ptr<TScandroftUndo> history;
  try {
    TCopyDataStream stream(data);
    history = TScandroftUndo::CreateFromStream(fileName, stream);
  } catch (...) {
    StatusText(UndoReadErrorText(std::current_exception(), fileName));
    return;
  }
  FHistory = std::move(history);
  FQuerying = false;
  if (!answersRequest) {
    PostMessage(Handle(), WM_UNDOCLIENT_HISTORYCHANGED, 0, 0);
    return;
  }
  FHistoryFileName = FPendingFileName;
  FModifying = false;
  SetPending({});
  PostMessage(Handle(), WM_UNDOCLIENT_HISTORYCHANGED, 0, 0);
}

void TScandroftUndoClient::ReadStatuses(const TCopyDataStruct& data) {
  if (FQuerying && !FModifying && FPendingFileName == FHistoryFileName) {
    FQuerying = false;
    SetPending({});
  }
  // Statuses of a history we do not hold (yet) are in the one to come.
  if (!FHistory || ApplyUndoStatusesText(*FHistory, CopyDataString(data)) <= 0) return;
  PostMessage(Handle(), WM_UNDOCLIENT_STATUSESCHANGED, 0, 0);
}

void TScandroftUndoClient::ReadActionFiles(const TCopyDataStruct& data) {
  if (FFilesAsked.empty()) return;
  const std::int32_t id = FFilesAsked.front();
  FFilesAsked.erase(FFilesAsked.begin());
  std::unique_ptr<TScandroftUndo> received;
  try {
    TCopyDataStream stream(data);
    received = TScandroftUndo::CreateFromStream(FHistoryFileName, stream);
  } catch (...) {
    // The action keeps showing without its files; the history held is whole.
    return;
  }
  // Gone from the manager's history meanwhile: the next history says so.
  if (!FHistory || received->Count() != 1 || received->Actions(0).Id != id) return;
  for (int i = 0; i < FHistory->Count(); ++i) {
    if (FHistory->Actions(i).Id != id) continue;
    // One that has its files stays: views may point into them.
    if (FHistory->Actions(i).HasFiles()) return;
    FHistory->ReplaceAction(i, received->ExtractAction(0));
    PostMessage(Handle(), WM_UNDOCLIENT_STATUSESCHANGED, 0, 0);
    return;
  }
}

void TScandroftUndoClient::StatusText(const std::string& text) {
  std::string pending = FPendingFileName;
  if (FOnStatusText) FOnStatusText(*this, text, pending, FModifying);
  SetPending(AbsoluteHistoryName(pending));
}

}  // namespace scandroft
