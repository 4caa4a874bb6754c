// The main program's connection to the undo manager: it starts the
// manager, asks it for the history of a file, sends it the record of each
// executed action and its commands, and keeps the latest history it sent.
//
// States: Starting (the manager has not reported ready), Waiting (an
// answer is awaited: PendingFileName is set) and Ready. Everything runs on
// the main thread, apart from IsReady and WaitUntilReady.
//
// A manager that went away (ended, killed) is started again by the next
// request, which reopens the history and then carries the request out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages/message_window.h"

namespace scandroft {

class TCopyDataTalk;
class TMemoryStream;
class TScandroftUndo;
class TUndoAction;
class TScandroftUndoClient;

using TUndoNotifyEvent = std::function<void(TScandroftUndoClient& sender)>;
// A text for the user (an error of the manager's, or a history that cannot
// be read). The handler may set pendingFileName to another file, to
// HistoryFileName() or to empty; while it is not empty, the request is sent
// again for it.
using TUndoStatusTextEvent = std::function<void(TScandroftUndoClient& sender,
                                                const std::string& text,
                                                std::string& pendingFileName, bool modifying)>;

struct TUndoClientOptions {
  // The manager program; empty: FindUndoManagerProgram().
  std::string ManagerProgram;
  // How long WaitUntilReady waits without a word from the manager: a
  // manager busy with a long request says it is alive now and then, and
  // each time the wait starts again.
  int WaitMilliseconds = 10000;
  // Hears that the manager is busy (on the main thread, while we wait):
  // the files its request has done so far.
  std::function<void(int done)> OnBusy;
  // Only records are added (a batch run): the manager neither reads the
  // whole history for us nor sends it; History() holds its highest id.
  bool RecordsOnly = false;
  // Statuses of the history held changed (the manager's checks moved them),
  // or the files of one of its actions came; unset: the history-changed
  // event hears it.
  TUndoNotifyEvent OnStatusesChanged;
  // The histories held carry no file lists of runs (HasFiles() false), so
  // that a large history comes at once; RequestActionFiles brings those of
  // one action.
  bool FilesOnRequest = false;
};

class TScandroftUndoClient {
 public:
  // Starts the manager (without waiting or checking that it started); the
  // history of historyFileName is asked for once the manager is ready.
  TScandroftUndoClient(const std::string& historyFileName, TUndoNotifyEvent onHistoryChanged,
                       TUndoStatusTextEvent onStatusText, TUndoClientOptions options = {});
  // Unregisters from the manager (which ends after its last client).
  ~TScandroftUndoClient();
  TScandroftUndoClient(const TScandroftUndoClient&) = delete;
  TScandroftUndoClient& operator=(const TScandroftUndoClient&) = delete;

  // The manager reported ready and no answer is awaited. Any thread.
  bool IsReady() const { return FReady.load(std::memory_order_acquire); }
  // Waits for IsReady, up to the option's time; on the main thread it
  // serves the program's messages meanwhile, elsewhere it sleeps 10 ms
  // between tests. Any thread.
  bool WaitUntilReady();

  // Records one executed action (taken over and freed). Returns nullptr
  // when the manager accepted it; otherwise an undo file of that action
  // alone, positioned at its end, for the caller to keep. A manager busy
  // with a long request is waited for as long as it says it is alive.
  std::unique_ptr<TMemoryStream> AddUndoRecord(std::unique_ptr<TUndoAction> action);
  void CleanHistory();
  void DeleteAction(std::int32_t id);
  void DeleteBackups(std::int32_t id);
  void UndoAction(std::int32_t id);
  // Asks whether the history changed; false (and nothing asked) unless ready.
  bool RefreshHistory();
  // Asks for the files of the action with that id, unless they are being
  // asked for already; nothing when the manager is not there. The answer
  // takes the place of the action if it still lacks its files (see
  // OnStatusesChanged).
  void RequestActionFiles(std::int32_t id);
  // Files asked for have not come yet.
  bool ActionFilesAsked() const { return !FFilesAsked.empty(); }
  // Waits until the files asked for came, as WaitUntilReady waits.
  bool WaitForActionFiles();
  // Switches to that history file: saved there while a change is awaited,
  // else opened.
  void SelectHistoryFile(const std::string& fileName);

  const TScandroftUndo* History() const { return FHistory.get(); }
  const std::string& HistoryFileName() const { return FHistoryFileName; }
  const std::string& PendingFileName() const { return FPendingFileName; }
  bool Modifying() const { return FModifying; }
  TWindowHandle Handle() const;
  TWindowHandle ManagerWnd() const { return FManagerWnd; }

 private:
  void WndProc(TMessage& message);
  // The manager said something (any thread reads it).
  void Signalled();
  std::chrono::steady_clock::time_point LastSign() const;
  // Waits for WM_UNDOMANAGER_IDLE as WaitUntilReady waits; false when the
  // manager fell silent or went.
  bool WaitForIdle();
  // Sends what FTalk holds; a busy manager gets it again once idle.
  void SendTalk();
  void SendPendingRequest();
  // The command a new manager is to carry out once the history is open.
  void PostDeferredCommand();
  void ManagerReady(TWindowHandle manager);
  std::intptr_t HandleCopyData(const TMessage& message);
  void ReadHistory(const TCopyDataStruct& data);
  void ReadStatuses(const TCopyDataStruct& data);
  void ReadActionFiles(const TCopyDataStruct& data);
  void StatusText(const std::string& text);
  void SendRequest(const std::string& fileName);
  void PostCommand(std::uint32_t msg, std::int32_t id);
  void SetPending(std::string fileName);
  void StartManager();
  // The code that asks for a history file: open it, or only add to it.
  std::uint32_t OpenCode() const;
  void ManagerGone();
  // Starts a manager again when the last one went; true when it did.
  bool RestartIfGone();

  std::unique_ptr<TScandroftUndo> FHistory;
  std::string FHistoryFileName;
  std::string FPendingFileName;
  bool FModifying = false;
  TUndoNotifyEvent FOnHistoryChanged;
  TUndoStatusTextEvent FOnStatusText;
  TUndoClientOptions FOptions;
  std::unique_ptr<TMessageWindow> FWindow;
  TWindowHandle FManagerWnd = 0;
  std::unique_ptr<TCopyDataTalk> FTalk;
  std::atomic<bool> FReady{false};
  std::atomic<std::chrono::steady_clock::rep> FLastSign{0};
  std::atomic<bool> FManagerIdle{false};
  // The request for the history was answered kUndoManagerBusy.
  bool FResendWhenIdle = false;
  // FDeferredMsg waits for that request to go out first.
  bool FPostCommandWhenIdle = false;
  bool FManagerGone = false;
  // A query awaits its answer: a history, statuses or no change.
  bool FQuerying = false;
  // The command awaiting its answer, posted again to a manager started
  // after the last one went.
  std::uint32_t FDeferredMsg = 0;
  std::int32_t FDeferredId = 0;
  // The actions whose files were asked for, in order: the manager answers
  // in that order.
  std::vector<std::int32_t> FFilesAsked;
};

}  // namespace scandroft
