// The undo manager's server: the main-program windows registered with it
// (instances), the histories they use, and every request they make.
//
// Requests arrive as window messages on the main thread. Replies never go
// out from inside the handler of a request: each waits in its instance's
// queue and is sent by a flush the manager posts to itself. Every failure
// of a request is answered with an error text, which no later reply
// replaces; none ends the manager.
//
// Locks, always in this order: a history's lock, then the list-of-histories
// lock or the instance-list lock (never both).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages/message_window.h"
#include "undomanager/status_thread.h"
#include "undomanager/undo_drives.h"

namespace scandroft {

class TCopyDataTalk;
class TManagedUndoDrives;
class TManagedUndoHistory;
class TMemoryStream;
class TUndoAction;

struct TUndoManagerOptions {
  // Keep each open history's statuses current (a thread per history).
  bool StatusThreads = true;
  TStatusThreadTiming Timing;
  // While a history's statuses are being checked, its clients hear of
  // what moved at most this often; all at once when the checks end.
  int StatusNoticeMilliseconds = 2000;
  // OnMountsChanged is the manager's own.
  TUndoDriveOptions Drives;
  // For tests: each file of a long request waits this long first, so that
  // the request outlasts a client's wait.
  int FileDelayForTesting = 0;
};

class TUndoManager {
 public:
  // Creates the manager's window (class "ScandroftUndoManager") and
  // registers the first client (0: none).
  explicit TUndoManager(TWindowHandle firstClient, TUndoManagerOptions options = {});
  // Frees the window, then the histories (each stopping its status thread).
  ~TUndoManager();
  TUndoManager(const TUndoManager&) = delete;
  TUndoManager& operator=(const TUndoManager&) = delete;

  // False once the last client has gone; a later registration sets it again.
  bool Running() const { return FRunning; }
  TWindowHandle Handle() const;

  // Forgets the clients whose windows no longer exist (a program killed
  // before its connection to us was made, so none closed). Main thread.
  void DropGoneClients();

  // Hands every registered window over to another manager's window (which
  // registers them anew) and forgets them.
  void HandOverClients(TWindowHandle manager);

  // Any thread holding the history's lock: every instance using it is to
  // get the whole history at its next query.
  void MarkHistoryChanged(const TManagedUndoHistory& history);
  // Any thread holding the history's lock: the statuses of those actions
  // moved. Instances that take statuses are to get them; the others the
  // whole history at their next query.
  void MarkStatusesChanged(const TManagedUndoHistory& history,
                           const std::vector<std::int32_t>& ids);
  // Any thread: the histories open now (they stay open until the end).
  std::vector<TManagedUndoHistory*> Histories();

 private:
  struct TInstance;
  using TInstancePtr = std::shared_ptr<TInstance>;

  void WndProc(TMessage& message);
  TInstancePtr FindInstance(TWindowHandle window);
  void Register(TWindowHandle window);
  void Unregister(TWindowHandle window, bool all);
  std::intptr_t HandleCopyData(TInstance& instance, const TCopyDataStruct& data);
  void HandleCommand(TInstance& instance, std::uint32_t msg, std::int32_t id);
  void HandleQuery(TInstance& instance);
  // Sends what moved to the instances that take statuses; only once their
  // history's checks have ended, or the notice interval has passed.
  void SendStatuses();
  bool StatusesDue(TInstance& instance);
  TUndoAction& AddAction(TInstance& instance, const TCopyDataStruct& data);
  // The instance's history read whole (a history opened for records holds
  // its highest id alone) and kept current from then on.
  void LoadWhole(TInstance& instance);
  void SelectHistory(TInstance& instance, const std::string& fileName);
  void SaveHistoryAs(TInstance& instance, const std::string& fileName);
  void ExportHistory(TInstance& instance, const std::string& fileName);
  TManagedUndoHistory& HistoryOf(TInstance& instance);
  void QueueHistory(TInstance& instance);
  void QueueHistory(TInstance& instance, std::unique_ptr<TMemoryStream> stream);
  void QueueError(TInstance& instance, const std::string& text);
  // The action with that id whole, for a client that holds the history
  // without file lists (none when there is no such action).
  void QueueActionFiles(TInstance& instance, std::int32_t id);
  // Under the history's lock, as its whole history is written for the
  // instance: the statuses that moved so far are in it.
  void ForgetStatuses(TInstance& instance);
  // The statuses of the actions that moved since the instance last heard;
  // false when none of them is left to tell of.
  bool QueueStatuses(TInstance& instance);
  void FlushLater(TInstance& instance);
  // Sends the instance's first waiting reply.
  void SendReply(TInstance& instance);
  // Availability may have changed anywhere: everything not final is checked again.
  void MountsChanged();
  // Called before each file of a long request: now and then tells every
  // client that we are alive and serves what came meanwhile (see
  // DeferWhileBusy).
  void KeepAlive(int done);
  // While busy: registrations, replies and what TakenWhileBusy takes are
  // served, any other WM_COPYDATA is answered kUndoManagerBusy, and every
  // other request waits for EndBusy. True when the message was dealt with so.
  bool DeferWhileBusy(TMessage& message);
  // While busy: a record or the opening of a history from another window,
  // served at once.
  bool TakenWhileBusy(const TMessage& message);
  // Tells the clients told busy that we are idle, and posts the requests
  // that waited to ourselves, in order.
  void EndBusy();
  // Posts msg to the window of every registered client.
  void PostToClients(std::uint32_t msg, int wparam);

  TUndoManagerOptions FOptions;
  std::unique_ptr<TMessageWindow> FWindow;
  // Outlives the histories, whose files leave its trees when freed.
  std::unique_ptr<TManagedUndoDrives> FDrives;
  std::mutex FInstancesLock;
  // Shared: a send to a client may serve that client's unregistering.
  std::vector<TInstancePtr> FInstances;
  std::mutex FHistoriesLock;
  // Canonical file name and history; a history stays until the end.
  std::vector<std::pair<std::string, std::unique_ptr<TManagedUndoHistory>>> FHistories;
  bool FRunning = false;
  // A long request runs on the main thread (see KeepAlive).
  bool FBusy = false;
  bool FToldBusy = false;
  TWindowHandle FBusyWindow = 0;  // whose request makes us busy
  std::chrono::steady_clock::time_point FLastSign;
  std::vector<TMessage> FDeferred;
};

}  // namespace scandroft
