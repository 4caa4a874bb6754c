#include "undomanager/undo_manager.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "model/undo/undo_protocol.h"
#include "model/undo/undo_statuses.h"
#include "platform/dispatcher.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/messages/copy_data.h"
#include "platform/streams.h"
#include "undomanager/managed_history.h"
#include "undomanager/undo_engine.h"

namespace scandroft {

struct TUndoManager::TInstance {
  TWindowHandle Window = 0;
  TManagedUndoHistory* History = nullptr;  // owned by FHistories
  std::string FileName;                    // as the client last sent it
  std::string CanonicalName;
  bool Changed = false;  // under FInstancesLock
  // It applies statuses (cdStatuses); the ids whose statuses moved since it
  // last got a history or statuses, and when it last got statuses. Under
  // FInstancesLock.
  bool TakesStatuses = false;
  std::vector<std::int32_t> StatusIds;
  std::chrono::steady_clock::time_point StatusesSent;
  // Only adds records: its histories are the highest id alone.
  bool RecordsOnly = false;
  // Its histories carry no file lists of runs; it asks for an action's.
  bool Listed = false;
  std::unique_ptr<TCopyDataTalk> Talk;
  // Replies waiting for their flush, in order. A history supersedes one
  // still waiting; an error text is never dropped for a later history.
  struct TReply {
    std::uint32_t Code = 0;
    std::string Text;
    std::unique_ptr<TMemoryStream> Stream;
  };
  std::deque<TReply> Replies;
};

namespace {

constexpr char kNoHistory[] = "No undo history is open.";
// Well inside the shortest wait of a client (a second).
constexpr std::chrono::milliseconds kKeepAliveInterval{250};

std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "An unexpected error occured.";
  }
}

}  // namespace

TUndoManager::TUndoManager(TWindowHandle firstClient, TUndoManagerOptions options)
    : FOptions(std::move(options)) {
  TUndoDriveOptions drives = FOptions.Drives;
  drives.OnMountsChanged = [this] { MountsChanged(); };
  FDrives = std::make_unique<TManagedUndoDrives>(drives);
  FWindow = std::make_unique<TMessageWindow>([this](TMessage& m) { WndProc(m); },
                                             kUndoManagerClass);
  if (firstClient > 0) Register(firstClient);
}

TUndoManager::~TUndoManager() {
  FDrives->StopTableWatch();
  FWindow.reset();
  std::vector<std::pair<std::string, std::unique_ptr<TManagedUndoHistory>>> histories;
  {
    std::lock_guard<std::mutex> guard(FHistoriesLock);
    histories.swap(FHistories);
  }
  histories.clear();
}

TWindowHandle TUndoManager::Handle() const { return FWindow->Handle(); }

std::vector<TManagedUndoHistory*> TUndoManager::Histories() {
  std::lock_guard<std::mutex> guard(FHistoriesLock);
  std::vector<TManagedUndoHistory*> result;
  for (auto& entry : FHistories) result.push_back(entry.second.get());
  return result;
}

// Later registrations of one window are found first.
TUndoManager::TInstancePtr TUndoManager::FindInstance(TWindowHandle window) {
  std::lock_guard<std::mutex> guard(FInstancesLock);
  for (auto it = FInstances.rbegin(); it != FInstances.rend(); ++it)
    if ((*it)->Window == window) return *it;
  return nullptr;
}

void TUndoManager::Register(TWindowHandle window) {
  auto instance = std::make_shared<TInstance>();
  instance->Window = window;
  instance->Talk = std::make_unique<TCopyDataTalk>(Handle(), window);
  {
    std::lock_guard<std::mutex> guard(FInstancesLock);
    FInstances.push_back(std::move(instance));
  }
  FRunning = true;
  // A window that is gone already (its program ended before we came) is
  // no client: it would keep the manager running for nobody.
  if (!PostMessage(window, WM_UNDOMANAGER_READY, 0, Handle())) Unregister(window, false);
}

void TUndoManager::DropGoneClients() {
  std::vector<TWindowHandle> gone;
  {
    std::lock_guard<std::mutex> guard(FInstancesLock);
    for (const TInstancePtr& instance : FInstances)
      if (!IsWindow(instance->Window)) gone.push_back(instance->Window);
  }
  for (TWindowHandle window : gone) Unregister(window, true);
}

void TUndoManager::Unregister(TWindowHandle window, bool all) {
  std::lock_guard<std::mutex> guard(FInstancesLock);
  for (auto it = FInstances.end(); it != FInstances.begin();) {
    --it;
    if ((*it)->Window != window) continue;
    it = FInstances.erase(it);
    if (!all) break;
  }
  if (FInstances.empty()) FRunning = false;
}

void TUndoManager::HandOverClients(TWindowHandle manager) {
  std::vector<TInstancePtr> instances;
  {
    std::lock_guard<std::mutex> guard(FInstancesLock);
    instances.swap(FInstances);
  }
  for (const TInstancePtr& instance : instances)
    PostMessage(manager, WM_UNDOMANAGER_REGISTER, 0, instance->Window);
  FRunning = false;
}

void TUndoManager::MarkHistoryChanged(const TManagedUndoHistory& history) {
  std::lock_guard<std::mutex> guard(FInstancesLock);
  for (auto& instance : FInstances)
    if (instance->History == &history) instance->Changed = true;
}

void TUndoManager::MarkStatusesChanged(const TManagedUndoHistory& history,
                                       const std::vector<std::int32_t>& ids) {
  if (ids.empty()) return;
  std::lock_guard<std::mutex> guard(FInstancesLock);
  for (auto& instance : FInstances) {
    if (instance->History != &history) continue;
    if (!instance->TakesStatuses) {
      instance->Changed = true;
      continue;
    }
    std::vector<std::int32_t>& pending = instance->StatusIds;
    for (std::int32_t id : ids)
      if (std::find(pending.begin(), pending.end(), id) == pending.end()) pending.push_back(id);
  }
}

void TUndoManager::WndProc(TMessage& m) {
  const auto client = static_cast<TWindowHandle>(m.LParam);
  TInstancePtr instance;
  if (FBusy && DeferWhileBusy(m)) return;
  try {
    switch (m.Msg) {
      case WM_COPYDATA:
        instance = FindInstance(static_cast<TWindowHandle>(m.WParam));
        m.Result = instance ? HandleCopyData(*instance, CopyDataOf(m)) : 0;
        return;
      case WM_UNDOMANAGER_FLUSH:
        if ((instance = FindInstance(client))) SendReply(*instance);
        m.Result = 1;
        return;
      case WM_UNDOMANAGER_REGISTER:
        if (client > 0) Register(client);
        m.Result = 1;
        return;
      case WM_UNDOMANAGER_UNREGISTER:
        Unregister(client, false);
        m.Result = 1;
        return;
      case WM_PEER_CLOSED:
        // A client that ended without unregistering (killed, crashed).
        Unregister(static_cast<TWindowHandle>(m.WParam), true);
        return;
      case WM_UNDOMANAGER_CLEAN:
      case WM_UNDOMANAGER_DELETE:
      case WM_UNDOMANAGER_WIPE:
      case WM_UNDOMANAGER_UNDO:
        m.Result = 1;
        if ((instance = FindInstance(client)))
          HandleCommand(*instance, m.Msg, static_cast<std::int32_t>(m.WParam));
        return;
      case WM_UNDOMANAGER_QUERY:
        m.Result = 0;
        if ((instance = FindInstance(client))) HandleQuery(*instance);
        return;
      case WM_UNDOMANAGER_ACTIONFILES:
        if ((instance = FindInstance(client))) {
          QueueActionFiles(*instance, static_cast<std::int32_t>(m.WParam));
          FlushLater(*instance);
        }
        return;
      case WM_UNDOMANAGER_TAKESTATUSES:
        if ((instance = FindInstance(client))) {
          std::lock_guard<std::mutex> guard(FInstancesLock);
          instance->TakesStatuses = true;
        }
        return;
      case WM_UNDOMANAGER_STATUSESCHANGED:
        SendStatuses();
        return;
      default:
        return;
    }
  } catch (...) {
    // Whatever a request raised is the client's answer; the manager goes on.
    if (!instance) return;
    QueueError(*instance, MessageOf(std::current_exception()));
    FlushLater(*instance);
  }
}

namespace {

// Keeps the journal of an undo's history told which files are back, so a
// kill in the middle leaves a history that says so: the first file at once,
// then in batches (each note is a synced write). Best effort: an undo goes
// on when its notes cannot be written, and the action's record written at
// its end says the same.
class TUndoProgress {
 public:
  TUndoProgress(std::string fileName, std::int32_t actionId)
      : FFileName(std::move(fileName)), FActionId(actionId) {}
  ~TUndoProgress() { Write(); }
  void Undone(int index) {
    FPending.push_back(index);
    const auto now = std::chrono::steady_clock::now();
    if (!FWritten || FPending.size() >= kBatch || now - FLast >= kInterval) Write();
  }

 private:
  static constexpr std::size_t kBatch = 64;
  static constexpr std::chrono::milliseconds kInterval{200};

  void Write() {
    if (FPending.empty()) return;
    try {
      AppendUndoneFiles(FFileName, FActionId, FPending);
    } catch (const Exception&) {
    }
    FPending.clear();
    FWritten = true;
    FLast = std::chrono::steady_clock::now();
  }

  std::string FFileName;
  std::int32_t FActionId;
  std::vector<int> FPending;
  bool FWritten = false;
  std::chrono::steady_clock::time_point FLast;
};

}  // namespace

bool TUndoManager::DeferWhileBusy(TMessage& m) {
  switch (m.Msg) {
    case WM_UNDOMANAGER_REGISTER:
    case WM_UNDOMANAGER_UNREGISTER:
    case WM_PEER_CLOSED:
      return false;
    case WM_COPYDATA:
      if (TakenWhileBusy(m)) return false;
      // Its sender waits: it hears to send again once we are idle.
      m.Result = kUndoManagerBusy;
      FToldBusy = true;
      return true;
    case WM_UNDOMANAGER_FLUSH:
      // Answers to what was taken meanwhile go out at once.
      return false;
    default:
      FDeferred.push_back(m);
      m.Result = 1;
      return true;
  }
}

bool TUndoManager::TakenWhileBusy(const TMessage& m) {
  const auto sender = static_cast<TWindowHandle>(m.WParam);
  // The window whose request runs waits for its answer and changes nothing
  // meanwhile; what it sent would act on the history under the request.
  if (sender == FBusyWindow) return false;
  switch (CopyDataOf(m).DwData) {
    case cdOpenHistory:
    case cdOpenHistoryListed:
    case cdOpenHistoryToAdd:
    case cdAddAction:
      // A record is a history's newest action: it touches no file of the
      // action being undone, so a run need not wait for the undo to end.
      return true;
    default:
      return false;
  }
}

void TUndoManager::PostToClients(std::uint32_t msg, int wparam) {
  std::vector<TWindowHandle> windows;
  {
    std::lock_guard<std::mutex> guard(FInstancesLock);
    for (const TInstancePtr& instance : FInstances) windows.push_back(instance->Window);
  }
  for (TWindowHandle window : windows) PostMessage(window, msg, wparam, Handle());
}

void TUndoManager::KeepAlive(int done) {
  if (FOptions.FileDelayForTesting > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(FOptions.FileDelayForTesting));
  const auto now = std::chrono::steady_clock::now();
  if (FToldBusy && now - FLastSign < kKeepAliveInterval) return;
  FLastSign = now;
  FToldBusy = true;
  PostToClients(WM_UNDOMANAGER_BUSY, done);
  // A window that registers now hears from us too, instead of taking our
  // silence for a manager that is gone.
  CheckSynchronize(0);
}

void TUndoManager::EndBusy() {
  FBusy = false;
  FBusyWindow = 0;
  if (FToldBusy) {
    PostToClients(WM_UNDOMANAGER_IDLE, 0);
  }
  FToldBusy = false;
  std::vector<TMessage> deferred;
  deferred.swap(FDeferred);
  for (const TMessage& m : deferred) PostMessage(Handle(), m.Msg, m.WParam, m.LParam);
}

TManagedUndoHistory& TUndoManager::HistoryOf(TInstance& instance) {
  if (!instance.History) throw EScandroftUndo(kNoHistory);
  return *instance.History;
}

void TUndoManager::HandleCommand(TInstance& instance, std::uint32_t msg, std::int32_t id) {
  struct TBusy {
    TUndoManager& Manager;
    TBusy(TUndoManager& manager, TWindowHandle window) : Manager(manager) {
      Manager.FBusy = true;
      Manager.FBusyWindow = window;
    }
    ~TBusy() { Manager.EndBusy(); }
  } busy(*this, instance.Window);
  const auto keepAlive = [this](int done) { KeepAlive(done); };
  TManagedUndoHistory& history = HistoryOf(instance);
  LoadWhole(instance);
  std::unique_ptr<TMemoryStream> reply;
  std::vector<std::string> notes;
  {
    std::lock_guard<std::recursive_mutex> guard(history.Lock());
    // What the file is to keep: the actions acted on, those gone.
    std::vector<std::int32_t> changed, deleted;
    std::exception_ptr failure;
    try {
      TUndoAction* action = nullptr;
      switch (msg) {
        case WM_UNDOMANAGER_CLEAN: {
          std::vector<std::int32_t> before;
          for (int i = 0; i < history.Count(); ++i) before.push_back(history.Actions(i).Id);
          if (PurgeFinalActions(history))
            for (std::int32_t was : before)
              if (!history.FindAction(was)) deleted.push_back(was);
          break;
        }
        case WM_UNDOMANAGER_DELETE:
          if (history.DeleteAction(id)) deleted.push_back(id);
          break;
        case WM_UNDOMANAGER_WIPE:
          if ((action = history.FindAction(id))) {
            changed.push_back(id);
            notes = DeleteBackups(*action, keepAlive);
          }
          break;
        case WM_UNDOMANAGER_UNDO:
          if ((action = history.FindAction(id))) {
            changed.push_back(id);
            TUndoProgress progress(instance.FileName, id);
            notes = Undo(*action, [&](int index) { progress.Undone(index); }, keepAlive);
          }
          break;
        default:
          break;
      }
    } catch (...) {
      // What was done before the failure is kept and saved.
      failure = std::current_exception();
    }
    // The action acted on has the statuses the command gave it.
    if (TUndoAction* action = history.FindAction(id); action && action->StatusValid)
      action->Unchecked = false;
    if (!changed.empty() || !deleted.empty()) {
      MarkHistoryChanged(history);
      SaveChangedActions(history, changed, deleted, instance.FileName);
    }
    if (!instance.RecordsOnly) reply = HistoryToStream(history, true, instance.Listed);
    ForgetStatuses(instance);
    if (failure) std::rethrow_exception(failure);
  }
  // Before the history, so that a client done once it has the history has
  // heard what was kept aside or not restored.
  if (!notes.empty()) {
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : "\r\n") + note;
    QueueError(instance, text);
  }
  if (instance.RecordsOnly) QueueHistory(instance);
  else QueueHistory(instance, std::move(reply));
  FlushLater(instance);
}

void TUndoManager::HandleQuery(TInstance& instance) {
  bool changed;
  {
    std::lock_guard<std::mutex> guard(FInstancesLock);
    changed = instance.History && instance.Changed;
  }
  if (changed) QueueHistory(instance);
  else if (!StatusesDue(instance) || !QueueStatuses(instance)) {
    PostMessage(instance.Window, WM_UNDOMANAGER_NOCHANGE);
    return;
  }
  FlushLater(instance);
}

bool TUndoManager::StatusesDue(TInstance& instance) {
  if (!instance.History || instance.RecordsOnly) return false;
  std::lock_guard<std::recursive_mutex> guard(instance.History->Lock());
  std::lock_guard<std::mutex> instancesGuard(FInstancesLock);
  if (!instance.TakesStatuses || instance.StatusIds.empty()) return false;
  const auto interval = std::chrono::milliseconds(FOptions.StatusNoticeMilliseconds);
  return StatusesSettled(*instance.History) ||
         std::chrono::steady_clock::now() - instance.StatusesSent >= interval;
}

void TUndoManager::SendStatuses() {
  std::vector<TInstancePtr> instances;
  {
    std::lock_guard<std::mutex> guard(FInstancesLock);
    instances = FInstances;
  }
  for (const TInstancePtr& instance : instances) {
    if (!StatusesDue(*instance)) continue;
    QueueStatuses(*instance);
    FlushLater(*instance);
  }
}

namespace {

// A history name from a client: the manager's own working folder means
// nothing to the client, and a folder opened as a history would keep what
// is added in a journal beside it only (saving onto one fails anyway).
void CheckHistoryName(const std::string& fileName, bool opening) {
  if (fileName.empty() || fileName[0] != '/')
    throw EScandroftUndo(
        "The undo history file name \"%s\" is not an absolute path.  The undo manager opens "
        "and saves histories by absolute path only.",
        {fileName});
  if (opening && DirectoryExists(fileName))
    throw EScandroftUndo("The undo history file \"%s\" is a folder, not a file.", {fileName});
}

}  // namespace

std::intptr_t TUndoManager::HandleCopyData(TInstance& instance, const TCopyDataStruct& data) {
  const bool opening = data.DwData == cdOpenHistory || data.DwData == cdOpenHistoryListed ||
                       data.DwData == cdOpenHistoryToAdd;
  const bool named = opening || data.DwData == cdSaveHistoryAs || data.DwData == cdExportHistory;
  const std::string fileName = named ? CopyDataString(data) : std::string();
  std::intptr_t result = 0;
  try {
    if (named)
      CheckHistoryName(fileName, opening);
    switch (data.DwData) {
      case cdOpenHistory:
      case cdOpenHistoryListed:
      case cdOpenHistoryToAdd:
        instance.RecordsOnly = data.DwData == cdOpenHistoryToAdd;
        instance.Listed = data.DwData == cdOpenHistoryListed;
        SelectHistory(instance, fileName);
        QueueHistory(instance);
        result = 1;
        break;
      case cdAddAction: {
        TUndoAction* added = nullptr;
        try {
          added = &AddAction(instance, data);
        } catch (...) {
          // Refused: the client keeps the record; the text says why.
          QueueError(instance, UndoReadErrorText(std::current_exception(), ""));
          break;
        }
        // Taken from here on, also when it cannot be saved below.
        result = 1;
        {
          TManagedUndoHistory& history = HistoryOf(instance);
          std::lock_guard<std::recursive_mutex> guard(history.Lock());
          MarkHistoryChanged(history);
          // The record alone goes to the file: it costs what it holds.
          SaveAddedAction(history, *added, instance.FileName);
          QueueHistory(instance);
        }
        break;
      }
      case cdSaveHistoryAs: {
        TManagedUndoHistory& history = HistoryOf(instance);
        std::lock_guard<std::recursive_mutex> guard(history.Lock());
        LoadWhole(instance);
        SaveHistoryAs(instance, fileName);
        QueueHistory(instance);
        result = 1;
        break;
      }
      case cdExportHistory:
        ExportHistory(instance, fileName);
        result = 1;
        break;
      default:
        break;
    }
  } catch (...) {
    if (data.DwData == cdExportHistory) return 0;
    QueueError(instance, UndoReadErrorText(std::current_exception(), fileName));
  }
  FlushLater(instance);
  return result;
}

TUndoAction& TUndoManager::AddAction(TInstance& instance, const TCopyDataStruct& data) {
  TManagedUndoHistory& history = HistoryOf(instance);
  std::lock_guard<std::recursive_mutex> guard(history.Lock());
  TCopyDataStream stream(data);
  return AddActionFromStream(history, stream);
}

void TUndoManager::LoadWhole(TInstance& instance) {
  TManagedUndoHistory& history = HistoryOf(instance);
  std::lock_guard<std::recursive_mutex> guard(history.Lock());
  history.Load(instance.FileName);
  if (FOptions.StatusThreads && !history.HasStatusThread()) {
    TManagedUndoHistory* h = &history;
    history.SetStatusThread(std::make_unique<TUndoHistoryStatusThread>(
        history, *FDrives,
        // The window's handle, not the window: the histories outlive it.
        [this, h, window = Handle(), last = std::chrono::steady_clock::now()](
            const std::vector<std::int32_t>& ids, bool settled) mutable {
          MarkStatusesChanged(*h, ids);
          // Clients hear once the checks end, or now and then during long
          // ones; never once per action checked.
          const auto now = std::chrono::steady_clock::now();
          if (!settled && now - last < std::chrono::milliseconds(FOptions.StatusNoticeMilliseconds))
            return;
          last = now;
          PostMessage(window, WM_UNDOMANAGER_STATUSESCHANGED);
        },
        FOptions.Timing));
  }
}

void TUndoManager::SelectHistory(TInstance& instance, const std::string& fileName) {
  const std::string canonical = CanonicalHistoryName(fileName);
  if (instance.History && canonical == instance.CanonicalName) return;
  TManagedUndoHistory* history = nullptr;
  bool created = false;
  {
    std::lock_guard<std::mutex> guard(FHistoriesLock);
    auto found = std::find_if(FHistories.begin(), FHistories.end(),
                              [&](const auto& entry) { return entry.first == canonical; });
    if (found != FHistories.end()) {
      history = found->second.get();
    } else {
      std::unique_ptr<TManagedUndoHistory> opened;
      RemoveStaleSaveTemps(fileName);
      if (FileExists(fileName)) {
        opened = instance.RecordsOnly ? TManagedUndoHistory::CreateForRecords(fileName)
                                      : TManagedUndoHistory::CreateFromFile(fileName);
      } else {
        const std::string folder = ExtractFilePath(fileName);
        if (!folder.empty() && !ForceDirectories(folder))
          throw EScandroftUndo(
              "Unable to create the folder path \"%s\" for saving the undo history.", {folder});
        // Nothing is written before the first change.
        opened = std::make_unique<TManagedUndoHistory>();
      }
      history = opened.get();
      FHistories.emplace_back(canonical, std::move(opened));
      created = true;
    }
  }
  instance.History = history;
  instance.FileName = fileName;
  instance.CanonicalName = canonical;
  (void)created;
  {
    std::lock_guard<std::recursive_mutex> guard(history->Lock());
    if (TakeKilledRuns(*history, fileName)) MarkHistoryChanged(*history);
  }
  // A window shows the whole history, kept current by its status thread.
  if (!instance.RecordsOnly) LoadWhole(instance);
}

void TUndoManager::SaveHistoryAs(TInstance& instance, const std::string& fileName) {
  TManagedUndoHistory& history = HistoryOf(instance);
  const std::string canonical = CanonicalHistoryName(fileName);
  if (canonical != instance.CanonicalName) {
    std::lock_guard<std::mutex> guard(FHistoriesLock);
    for (const auto& entry : FHistories)
      if (entry.first == canonical && entry.second.get() != &history)
        throw EScandroftUndo(
            "Unable to save the undo history into the file \"%s\": another Scandroft window uses "
            "that file for its own undo history.",
            {fileName});
  }
  SaveHistoryFile(*HistoryToStream(history), fileName);
  if (fileName == instance.FileName) return;
  {
    std::lock_guard<std::mutex> guard(FHistoriesLock);
    for (auto& entry : FHistories)
      if (entry.second.get() == &history) entry.first = canonical;
  }
  std::lock_guard<std::mutex> guard(FInstancesLock);
  for (auto& other : FInstances)
    if (other->History == &history) {
      other->FileName = fileName;
      other->CanonicalName = canonical;
    }
}

void TUndoManager::ExportHistory(TInstance& instance, const std::string& fileName) {
  TManagedUndoHistory& history = HistoryOf(instance);
  std::unique_ptr<TMemoryStream> stream;
  {
    std::lock_guard<std::recursive_mutex> guard(history.Lock());
    LoadWhole(instance);
    stream = HistoryToStream(history);
  }
  AtomicWritePrivateFile(fileName, [&](TStream& out) { stream->SaveToStream(out); });
}

void TUndoManager::QueueHistory(TInstance& instance) {
  TManagedUndoHistory& history = HistoryOf(instance);
  std::unique_ptr<TMemoryStream> stream;
  {
    // Status threads write statuses under this lock.
    std::lock_guard<std::recursive_mutex> guard(history.Lock());
    if (instance.RecordsOnly) {
      TScandroftUndo head;
      head.MaxActionId = history.MaxActionId;
      stream = HistoryToStream(head);
    } else {
      stream = HistoryToStream(history, true, instance.Listed);
    }
    ForgetStatuses(instance);
  }
  QueueHistory(instance, std::move(stream));
}

void TUndoManager::QueueActionFiles(TInstance& instance, std::int32_t id) {
  auto stream = std::make_unique<TMemoryStream>();
  // Without a history the answer holds no action: the client waits for it.
  if (!instance.History) {
    TScandroftUndo().SaveToStream(*stream);
  } else {
    std::lock_guard<std::recursive_mutex> guard(instance.History->Lock());
    instance.History->SaveActionToStream(*stream, id, true);
  }
  instance.Replies.push_back({cdActionFiles, {}, std::move(stream)});
}

void TUndoManager::QueueHistory(TInstance& instance, std::unique_ptr<TMemoryStream> stream) {
  {
    std::lock_guard<std::mutex> guard(FInstancesLock);
    instance.Changed = false;
    instance.StatusesSent = std::chrono::steady_clock::now();
  }
  auto& replies = instance.Replies;
  // The history holds every status sent before it.
  replies.erase(std::remove_if(replies.begin(), replies.end(),
                               [](const TInstance::TReply& r) {
                                 return r.Code == cdHistory || r.Code == cdStatuses;
                               }),
                replies.end());
  replies.push_back({cdHistory, {}, std::move(stream)});
}

void TUndoManager::QueueError(TInstance& instance, const std::string& text) {
  instance.Replies.push_back({cdErrorText, text, nullptr});
}

void TUndoManager::ForgetStatuses(TInstance& instance) {
  std::lock_guard<std::mutex> guard(FInstancesLock);
  instance.StatusIds.clear();
}

bool TUndoManager::QueueStatuses(TInstance& instance) {
  TManagedUndoHistory& history = HistoryOf(instance);
  std::string text;
  {
    std::lock_guard<std::recursive_mutex> guard(history.Lock());
    std::lock_guard<std::mutex> instancesGuard(FInstancesLock);
    text = UndoStatusesText(history, instance.StatusIds);
    instance.StatusIds.clear();
    instance.StatusesSent = std::chrono::steady_clock::now();
  }
  if (text.empty()) return false;
  instance.Replies.push_back({cdStatuses, std::move(text), nullptr});
  return true;
}

void TUndoManager::MountsChanged() {
  for (TManagedUndoHistory* history : Histories()) {
    std::lock_guard<std::recursive_mutex> guard(history->Lock());
    for (int i = 0; i < history->Count(); ++i) {
      TUndoAction& action = history->Actions(i);
      if (IsFinalActionStatus(action.Status)) continue;
      for (int j = 0; j < action.FileCount(); ++j)
        if (!IsFinalFileStatus(action.Files(j).Status)) MarkForRecheck(action.Files(j));
    }
  }
}

void TUndoManager::FlushLater(TInstance& instance) {
  if (!instance.Replies.empty()) PostMessage(Handle(), WM_UNDOMANAGER_FLUSH, 0, instance.Window);
}

void TUndoManager::SendReply(TInstance& instance) {
  if (instance.Replies.empty()) return;
  TInstance::TReply reply = std::move(instance.Replies.front());
  instance.Replies.pop_front();
  if (reply.Stream) instance.Talk->SetStream(reply.Code, std::move(reply.Stream));
  else instance.Talk->SetString(reply.Code, reply.Text);
  instance.Talk->Send();
}

}  // namespace scandroft
