/*
 * Serves undo histories to client windows over window messages, with one registration per client
 * and each history object shared by the clients that opened the same file name. A client
 * registers, opens a history by file name through WM_COPYDATA, then adds, deletes, saves or
 * queries. Replies are not sent from inside the handlers: they are queued on the client's talk,
 * and a flush message posted to the manager's own window sends them later. Failures in the
 * handlers are caught and queued as error text in the same way.
 */
#include "tools/fakeundomanager/fake_manager.h"

#include <algorithm>

#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_protocol.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/messages/copy_data.h"
#include "platform/messages/named_mutex.h"
#include "platform/streams.h"

namespace scandroft {

struct TFakeUndoManager::TInstance {
  TWindowHandle Window = 0;
  TScandroftUndo* History = nullptr;  // owned by FHistories
  // Kept equal to this history's key in FHistories; Save renames both together.
  std::string FileName;
  // True while the history holds a change that has not yet been queued for this client.
  bool Changed = false;
  std::unique_ptr<TCopyDataTalk> Talk;
};

TFakeUndoManager::TFakeUndoManager(TNamedMutex& mutex, TWindowHandle firstClient)
    : FMutex(mutex) {
  // The window has to exist before Register, which hands its handle to the talk and to the ready
  // message.
  FWindow = std::make_unique<TMessageWindow>([this](TMessage& m) { WndProc(m); },
                                             kUndoManagerClass);
  Register(firstClient);
}

TFakeUndoManager::~TFakeUndoManager() {
  // The window goes first, so no message can arrive once the mutex is free for another manager.
  FWindow.reset();
  FMutex.Release();
}

// Later registrations of one window are found first.
std::shared_ptr<TFakeUndoManager::TInstance> TFakeUndoManager::Find(TWindowHandle client) const {
  for (auto it = FInstances.rbegin(); it != FInstances.rend(); ++it)
    if ((*it)->Window == client) return *it;
  return nullptr;
}

void TFakeUndoManager::Register(TWindowHandle client) {
  auto instance = std::make_shared<TInstance>();
  instance->Window = client;
  instance->Talk = std::make_unique<TCopyDataTalk>(FWindow->Handle(), client);
  FInstances.push_back(std::move(instance));
  FRunning = true;
  PostMessage(client, WM_UNDOMANAGER_READY, 0, FWindow->Handle());
}

// Walks from the newest registration back. With windows A, B, A, removing A once leaves A, B; with
// `all` set it leaves B. Histories stay in FHistories even when their last client goes.
void TFakeUndoManager::Unregister(TWindowHandle client, bool all) {
  for (auto it = FInstances.end(); it != FInstances.begin();) {
    --it;
    if ((*it)->Window != client) continue;
    it = FInstances.erase(it);
    if (!all) break;
  }
  if (FInstances.empty()) FRunning = false;
}

void TFakeUndoManager::WndProc(TMessage& m) {
  // Most messages carry the client in LParam; WM_COPYDATA and WM_PEER_CLOSED carry it in WParam,
  // which for the commands holds the action id.
  const auto client = static_cast<TWindowHandle>(m.LParam);
  switch (m.Msg) {
    case WM_COPYDATA: {
      std::shared_ptr<TInstance> instance = Find(static_cast<TWindowHandle>(m.WParam));
      m.Result = instance ? HandleCopyData(*instance, CopyDataOf(m)) : 0;
      return;
    }
    case WM_UNDOMANAGER_FLUSH:
      if (std::shared_ptr<TInstance> instance = Find(client)) instance->Talk->Send();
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
      // A client that ended without unregistering.
      Unregister(static_cast<TWindowHandle>(m.WParam), true);
      return;
    case WM_UNDOMANAGER_CLEAN:
    case WM_UNDOMANAGER_DELETE:
    case WM_UNDOMANAGER_WIPE:
    case WM_UNDOMANAGER_UNDO:
    case WM_UNDOMANAGER_QUERY:
      if (std::shared_ptr<TInstance> instance = Find(client))
        HandleCommand(*instance, m.Msg, static_cast<std::int32_t>(m.WParam));
      m.Result = m.Msg != WM_UNDOMANAGER_QUERY;
      return;
    default:
      return;
  }
}

void TFakeUndoManager::HandleCommand(TInstance& instance, std::uint32_t msg, std::int32_t id) {
  try {
    if (!instance.History) throw EScandroftUndo("No undo history is open.");
    // Answered at once by a posted message, without a flush, because nothing was queued.
    if (msg == WM_UNDOMANAGER_QUERY && !instance.Changed) {
      PostMessage(instance.Window, WM_UNDOMANAGER_NOCHANGE);
      return;
    }
    if (msg == WM_UNDOMANAGER_DELETE && instance.History->DeleteAction(id)) {
      MarkChanged(instance.History);
      Save(instance, instance.FileName);
    }
    // Also reached when DeleteAction returns false, so the client still gets the history as it
    // stands, with nothing saved.
    QueueHistory(instance);
  } catch (...) {
    QueueError(instance, instance.FileName);
  }
  FlushLater(instance);
}

std::intptr_t TFakeUndoManager::HandleCopyData(TInstance& instance, const TCopyDataStruct& data) {
  // Only these three requests carry a file name as their data. For the others, an error is
  // reported against the file the client has open.
  const bool named = data.DwData == cdOpenHistory || data.DwData == cdSaveHistoryAs ||
                     data.DwData == cdExportHistory;
  const std::string fileName = named ? CopyDataString(data) : instance.FileName;
  std::intptr_t result = 0;
  try {
    switch (data.DwData) {
      case cdOpenHistory:
        SelectHistory(instance, fileName);
        QueueHistory(instance);
        result = 1;
        break;
      case cdAddAction:
        AddAction(instance, data);
        // Taken from here on, also when saving fails below.
        result = 1;
        MarkChanged(instance.History);
        Save(instance, instance.FileName);
        QueueHistory(instance);
        break;
      case cdSaveHistoryAs:
        if (!instance.History) throw EScandroftUndo("No undo history is open.");
        Save(instance, fileName);
        QueueHistory(instance);
        result = 1;
        break;
      case cdExportHistory:
        if (!instance.History) throw EScandroftUndo("No undo history is open.");
        // Unlike cdSaveHistoryAs, an export leaves the history under its present name, so later
        // saves still go to the old file.
        AtomicWriteFile(fileName, [&](TStream& s) { instance.History->SaveToStream(s); });
        result = 1;
        break;
      default:
        break;
    }
  } catch (...) {
    QueueError(instance, fileName);
  }
  FlushLater(instance);
  return result;
}

// The data is a whole serialized history that must hold exactly one action. The checks come before
// the open history is touched, so a rejected record leaves it as it was.
void TFakeUndoManager::AddAction(TInstance& instance, const TCopyDataStruct& data) {
  if (!instance.History) throw EScandroftUndo("No undo history is open.");
  TCopyDataStream stream(data);
  std::unique_ptr<TScandroftUndo> record = TScandroftUndo::CreateFromStream("", stream);
  if (record->Count() != 1) throw EScandroftUndo("An undo record holds one action.");
  instance.History->AddAction(record->ExtractAction(0));
}

// Names are compared as plain strings. The instance is changed only after loading succeeds, so a
// failed open keeps the client on its former history and file.
void TFakeUndoManager::SelectHistory(TInstance& instance, const std::string& fileName) {
  if (instance.History && fileName == instance.FileName) return;
  auto found = std::find_if(FHistories.begin(), FHistories.end(),
                            [&](const auto& entry) { return entry.first == fileName; });
  if (found != FHistories.end()) {
    instance.History = found->second.get();
  } else {
    std::unique_ptr<TScandroftUndo> history;
    if (FileExists(fileName)) {
      TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
      history = TScandroftUndo::CreateFromStream(fileName, file);
    } else {
      const std::string folder = ExtractFilePath(fileName);
      if (!folder.empty() && !ForceDirectories(folder))
        throw EScandroftUndo(
            "Unable to create the folder path \"%s\" for saving the undo history.", {folder});
      history = std::make_unique<TScandroftUndo>();
    }
    // The raw pointer stays valid when FHistories grows, since only the owning unique_ptr moves,
    // not the history.
    instance.History = history.get();
    FHistories.emplace_back(fileName, std::move(history));
  }
  instance.FileName = fileName;
}

void TFakeUndoManager::Save(TInstance& instance, const std::string& fileName) {
  TScandroftUndo* history = instance.History;
  AtomicWriteFile(fileName, [&](TStream& s) { history->SaveToStream(s); });
  // Reached only if the write did not throw. Under a new name, the history's key and every client
  // sharing it follow, so their next saves go to the new file.
  if (fileName == instance.FileName) return;
  for (auto& entry : FHistories)
    if (entry.second.get() == history) entry.first = fileName;
  for (auto& other : FInstances)
    if (other->History == history) other->FileName = fileName;
}

// If A and B share a history and A adds an action, both are marked. Queuing A's reply clears A
// only, so B's next query gets the history and the one after that gets no-change.
void TFakeUndoManager::MarkChanged(const TScandroftUndo* history) {
  for (auto& instance : FInstances)
    if (instance->History == history) instance->Changed = true;
}

void TFakeUndoManager::QueueHistory(TInstance& instance) {
  auto stream = std::make_unique<TMemoryStream>();
  instance.History->SaveToStream(*stream);
  instance.Talk->SetStream(cdHistory, std::move(stream));
  instance.Changed = false;
}

// Must be called from inside a catch block, because it reads the exception being handled.
void TFakeUndoManager::QueueError(TInstance& instance, const std::string& fileName) {
  instance.Talk->SetString(cdErrorText, UndoReadErrorText(std::current_exception(), fileName));
}

// The flush looks the client up again by its window, so one that unregisters in the meantime is
// simply not found.
void TFakeUndoManager::FlushLater(TInstance& instance) {
  if (instance.Talk->Prepared())
    PostMessage(FWindow->Handle(), WM_UNDOMANAGER_FLUSH, 0, instance.Window);
}

}  // namespace scandroft
