// TFrameUndo: the undo pane. It owns the window's connection to the undo
// manager (which it starts on demand), takes the undo record of every
// executed action and hands it to the manager, and shows the history the
// manager sends back. Waits for the manager run a local event loop, so
// the window keeps painting and the dispatcher keeps being served. Here:
// the history as a list; its commands come with the pane's own work.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/window/frame.h"
#include "model/undo/undo_client.h"

class QPlainTextEdit;

namespace scandroft {

class TUndoAction;

class TFrameUndo : public TFrame {
 public:
  static constexpr int kWaitMilliseconds = 10000;

  TFrameUndo(TFormScandroft& form, TUndoClientOptions options);
  // Frees the client, which unregisters from the manager.
  ~TFrameUndo() override;

  // Section "Undo", key "UndoFile": the history to connect with (the
  // default one when empty or when its folder is gone).
  void LoadSettings(const TCustomIniFile& store) override;
  void SaveSettings(TCustomIniFile& store) const override;

  // Starts the client (and the manager) when there is none; with wait,
  // until the first history arrives, at most 10 s. Raises EAbort when the
  // manager answered with an error (the user was told), and Exception when
  // no history came.
  void ConnectUndoManager(bool wait);
  // A history file named on the command line: connect, then switch to it.
  void OpenUndoFile(const std::string& fileName);
  // The record of an executed action, consumed: handed to the manager, or
  // kept in a history file of its own when the manager does not take it.
  void AddActionToHistory(std::unique_ptr<TUndoAction> record);
  // The record of an editor save; every error is swallowed.
  void AddEditorSave(std::unique_ptr<TUndoAction> record);
  // Asks the manager whether the history changed (when one came already).
  bool RefreshHistory();

  TScandroftUndoClient* Client() const { return FClient.get(); }
  const std::string& HistoryFileName() const { return FHistoryFileName; }
  // Whether the first history arrived.
  bool HistoryReceived() const { return FHistoryReceived; }

 private:
  // Runs the window's events until done() or the time is up; true when
  // done() became true.
  bool WaitFor(const std::function<bool()>& done, int milliseconds);
  void HistoryChanged();
  void NoUndoFile(const std::string& text, std::string& pendingFileName, bool modifying);
  // A record the manager did not take, kept in a history of its own.
  void SaveRecordToFile(std::unique_ptr<TUndoAction> record);
  void FillList();

  TUndoClientOptions FOptions;
  std::unique_ptr<TScandroftUndoClient> FClient;
  std::string FHistoryFileName;
  bool FHistoryReceived = false;
  bool FErrorReported = false;
  // Ends the current wait early (a history or an error arrived).
  std::function<void()> FWake;
  QPlainTextEdit* FList = nullptr;
};

}  // namespace scandroft
