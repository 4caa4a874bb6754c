// The undo manager's side of the protocol, kept simple: one history per
// file, shared by the clients that name it and saved (atomically) after
// each change. Clean, wipe and undo change nothing and only answer with the
// history; delete removes the action. Every answer is prepared on the
// client's talk and sent by a flush the manager posts to itself, never from
// inside the handler of the request.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages/message_window.h"

namespace scandroft {

class TCopyDataTalk;
class TNamedMutex;
class TScandroftUndo;

class TFakeUndoManager {
 public:
  // Holds the manager's mutex; registers the first client.
  TFakeUndoManager(TNamedMutex& mutex, TWindowHandle firstClient);
  // Destroys the window, then releases the mutex, so that a manager
  // started meanwhile finds no window and takes the mutex over.
  ~TFakeUndoManager();

  // False once the last client has gone.
  bool Running() const { return FRunning; }

 private:
  struct TInstance;

  void WndProc(TMessage& message);
  std::shared_ptr<TInstance> Find(TWindowHandle client) const;
  void Register(TWindowHandle client);
  void Unregister(TWindowHandle client, bool all);
  std::intptr_t HandleCopyData(TInstance& instance, const TCopyDataStruct& data);
  void HandleCommand(TInstance& instance, std::uint32_t msg, std::int32_t id);
  void AddAction(TInstance& instance, const TCopyDataStruct& data);
  void SelectHistory(TInstance& instance, const std::string& fileName);
  void Save(TInstance& instance, const std::string& fileName);
  void MarkChanged(const TScandroftUndo* history);
  void QueueHistory(TInstance& instance);
  void QueueError(TInstance& instance, const std::string& fileName);
  void FlushLater(TInstance& instance);

  TNamedMutex& FMutex;
  std::unique_ptr<TMessageWindow> FWindow;
  // Shared: a send to a client may serve that client's unregistering.
  std::vector<std::shared_ptr<TInstance>> FInstances;
  std::vector<std::pair<std::string, std::unique_ptr<TScandroftUndo>>> FHistories;
  bool FRunning = true;
};

}  // namespace scandroft
