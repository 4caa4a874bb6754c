// TFrameUndo: the undo pane. It owns the window's connection to the undo
// manager (which it starts on demand), takes the undo record of every
// executed action and of every editor save and hands it to the manager,
// and shows the history the manager sends back: a list of the executed
// actions with their undo state, and the selected action in the undo
// view. Its commands ask the manager to undo an action, delete it or its
// backups, clean the history, or switch to another history file. Waits
// for the manager run a local event loop, so the window keeps painting and
// the dispatcher keeps being served.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/window/common/frame.h"
#include "model/undo/undo_client.h"

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace scandroft {

class TSyntaxParserUndo;
class TUndoAction;
class TUndoFile;
class UndoEditorWidget;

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
  void ApplyPreferences() override;
  void UpdateCommands() override;

  // Starts the client (and the manager) when there is none; with wait,
  // until the first history arrives, at most 10 s. Raises EAbort when the
  // manager answered with an error (the user was told), and Exception when
  // no history came.
  void ConnectUndoManager(bool wait);
  // A history file named on the command line: connect, then switch to it.
  void OpenUndoFile(const std::string& fileName);
  // The record of an executed action, consumed: handed to the manager, or
  // saved by the user as a history file of its own when the manager does
  // not take it.
  void AddActionToHistory(std::unique_ptr<TUndoAction> record);
  // The record of an editor save. Errors end nothing, but the assistant
  // says that the save cannot be undone.
  void AddEditorSave(std::unique_ptr<TUndoAction> record);
  // Asks the manager whether the history changed (when one came already
  // and no file dialog is open).
  bool RefreshHistory();

  TScandroftUndoClient* Client() const { return FClient.get(); }
  // The history to connect with, or the one in use once connected.
  const std::string& HistoryFileName() const;
  // Whether the first history arrived.
  bool HistoryReceived() const { return FHistoryReceived; }
  // The action of the selected row, or nullptr.
  const TUndoAction* SelectedAction() const;
  QTreeWidget* List() const { return FList; }
  UndoEditorWidget* View() const { return FView; }

  QAction* ActionUndo = nullptr;
  QAction* ActionUse = nullptr;
  QAction* ActionSelect = nullptr;
  QAction* ActionClean = nullptr;
  QAction* ActionDelete = nullptr;
  QAction* ActionWipe = nullptr;

 protected:
  // The pane opens with the view at the top of its action.
  void showEvent(QShowEvent* event) override;

 private:
  void FitListColumns();
  // The caret at the start of the view's text, the text at the view's top.
  void ViewToTop();
  void BuildCommands();
  // Runs the window's events until done() or the time is up; true when
  // done() became true.
  bool WaitFor(const std::function<bool()>& done, int milliseconds);
  void HistoryChanged();
  void NoUndoFile(const std::string& text, std::string& pendingFileName, bool modifying);
  // The open dialog for a history file, starting at fileName; true with
  // fileName set when one was chosen.
  bool ChooseUndoFile(std::string& fileName);
  // A record the manager did not take, saved as a history of its own in a
  // file the user chooses (never the history in use).
  void SaveRecordToFile(std::unique_ptr<TUndoAction> record);
  void FillList();
  void ShowSelected();
  void ListSelectItem(QTreeWidgetItem* current);
  void OpenRecordFile(TUndoFile* file, int which);
  std::int32_t SelectedId() const;
  // The history connected, asked for, or to connect with.
  bool IsHistoryInUse(const std::string& fileName) const;

  TUndoClientOptions FOptions;
  std::unique_ptr<TScandroftUndoClient> FClient;
  bool FHistoryReceived = false;
  bool FErrorReported = false;
  // Shown as being undone, or having its backups deleted, until the next
  // history arrives.
  std::int32_t FUndoingId = 0;
  std::int32_t FWipingId = 0;
  bool FChoosingFile = false;
  bool FFilling = false;
  std::string FHistoryFileName;
  // Ends the current wait early (a history or an error arrived).
  std::function<void()> FWake;
  std::unique_ptr<TSyntaxParserUndo> FParser;
  QTreeWidget* FList = nullptr;
  UndoEditorWidget* FView = nullptr;
  QSplitter* FSplitter = nullptr;
};

}  // namespace scandroft
