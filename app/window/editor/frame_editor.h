// TFrameEditor: the editor pane, the program's text and hexadecimal editor
// over one file. It highlights the matches of the results the results pane
// shows (it refers to them, never owns them), makes or reverts single
// replacements, and guards unsaved edits: before another file replaces the
// open one (QuerySave) and before a run writes the open file
// (ConfirmActionWrite).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/window/common/frame.h"
#include "model/types/enums.h"

class QMenu;

namespace scandroft {

class MatchesEditorWidget;
class TFSFile;
class TFileHistoryMenu;
class TFormHistoryMenu;
class TPaneFavorites;
class TPopupExternalEditors;
class TResultsFile;
class TResultsMatch;
class TResultsSection;
class TResultsUniqueFileMatch;
class TResultsUniqueGlobalMatch;
class TScandroftCore;
class TScandroftFileSelection;
class TScandroftMatchesEditor;
class TScandroftResults;
class TUndo;
class TUndoAction;

class TFrameEditor : public TFrame {
 public:
  explicit TFrameEditor(TFormScandroft& form);
  ~TFrameEditor() override;

  void LoadSettings(const TCustomIniFile& store) override;
  void SaveSettings(TCustomIniFile& store) const override;
  void ApplyPreferences() override;
  void UpdateCommands() override;

  // The core's question before it writes a file; the matches go.
  void WireCoreEvents(TScandroftCore& core);
  // The results pane's external-editors menu, which runs the default
  // editors of files opened from the results (not owned).
  void SetExternalEditorsMenu(TPopupExternalEditors* menu);
  // Forgets the results (before they die).
  void ClearMatches();
  // The results pane's objects, for the matches of the open file; the pane
  // keeps owning them.
  void SetResults(TScandroftFileSelection* selection, TScandroftResults* results);
  // A run is about to write fileName: when it is the open file with
  // edits, asks to save them; the file then leaves the editor. Cancel
  // raises EAbort, which gives the file up in the run.
  void ConfirmActionWrite(const std::string& fileName);
  // Before the open text is replaced: asks to save edits; Cancel raises
  // EAbort. Leaves an empty, untitled text.
  void QuerySave();
  // Before the window closes: asks as QuerySave does, and leaves the text;
  // false for Cancel or a save that did not happen. Without asking (a
  // stop signal) nothing is saved: standard error names the file whose
  // edits are dropped.
  bool CanClose(bool ask);
  // Opens fileName ("archive::member" for a member) with its results
  // record; the same unchanged file stays as it is. False when it is
  // missing or does not load (told in the assistant).
  bool OpenFile(const std::string& fileName, TResultsFile* resultsFile = nullptr,
                TSyntaxMatchRole syntaxRole = smrNone);
  // Opening from the results: the default external editor first, else
  // here with the range selected.
  void EditResultsFile(TResultsFile* file, int role);
  void EditResultsSection(TResultsSection* section);
  void EditResultsMatch(TResultsMatch* match, bool inTarget);
  void EditUniqueFileMatch(TResultsUniqueFileMatch* unique);
  void EditUniqueGlobalMatch(TResultsUniqueGlobalMatch* unique);
  // Saves the text under its name (Save As without one); false when the
  // user cancelled the name.
  bool SaveCommand();
  bool SaveAsCommand();
  void PrintEditor();

  MatchesEditorWidget* Editor() const { return FEditor; }
  TScandroftMatchesEditor& MatchesEditor() const;
  TUndo& Undo() const { return *FUndo; }
  // The open file's name ("" for an untitled text).
  const std::string& FileName() const { return FFileName; }
  bool Modified() const;
  TScandroftResults* Results() const { return FResults; }

  // Each save of the editor, as an undo record for the undo pane.
  std::function<void(std::unique_ptr<TUndoAction> record)> OnSaveUndo;
  // The default external editor for a file, when one is configured: true
  // when it ran (SetExternalEditorsMenu sets it).
  std::function<bool(const std::string& path, TFSFile* node, std::int64_t start,
                     std::int64_t stop, std::int32_t line, std::int32_t column,
                     TScandroftResults* results)>
      OpenWithDefaultEditor;

  // Files opened lately (section "EditorHistory").
  TFileHistoryMenu& FileHistory() const { return *FFileHistory; }
  QMenu* PopupHistory = nullptr;
  // The editor's pop-up menu (right click, or the Menu key at the caret).
  QMenu* PopupEditor = nullptr;
  // The history's maintain dialog, made on first use (null before).
  TFormHistoryMenu* HistoryDialog() const { return FHistoryDialog; }
  void MaintainHistory();
  // Favourite files (section "EditorFavorites").
  TPaneFavorites& Favorites() const { return *FFavorites; }
  QAction* ActionFavorites = nullptr;
  QAction* ActionNew = nullptr;
  QAction* ActionOpen = nullptr;
  QAction* ActionSave = nullptr;
  QAction* ActionSaveAs = nullptr;
  QAction* ActionPrint = nullptr;
  QAction* ActionUndo = nullptr;
  QAction* ActionRedo = nullptr;
  QAction* ActionCut = nullptr;
  QAction* ActionCopy = nullptr;
  QAction* ActionPaste = nullptr;
  QAction* ActionDelete = nullptr;
  QAction* ActionSelectAll = nullptr;
  QAction* ActionWordWrap = nullptr;
  QAction* ActionNumberLines = nullptr;
  QAction* ActionAutoIndent = nullptr;
  QAction* ActionNextMatch = nullptr;
  QAction* ActionPrevMatch = nullptr;
  QAction* ActionReplace = nullptr;
  QAction* ActionRevert = nullptr;

 private:
  void BuildCommands();
  void BuildToolBar();
  void BuildPopupMenu();
  void WatchEditor();
  // The same file on disk (device and inode; members by name).
  bool IsOpenFile(const std::string& fileName) const;
  void NewEmptyFile();
  // The text is modified and not empty (what the questions ask about).
  bool HasUnsavedEdits() const;
  // Asks whether to save unsaved edits; true when they were saved or
  // dropped, false for Cancel.
  bool SaveOrDiscard();
  // Names the open file ("" for an untitled text) in the window's caption.
  void SetFileName(const std::string& fileName);
  bool LoadFile(const std::string& fileName, TResultsFile* resultsFile,
                TSyntaxMatchRole syntaxRole);
  // Offers node's file to the default external editor, else opens it here
  // with start..stop selected.
  void OpenNode(TFSFile* node, std::int64_t start, std::int64_t stop, std::int32_t line,
                std::int32_t column);
  void OpenCommand();
  bool OpenListed(const std::string& fileName);
  void NewCommand();
  void SetWordWrap(bool on);

  MatchesEditorWidget* FEditor = nullptr;
  std::unique_ptr<TUndo> FUndo;
  std::unique_ptr<TFileHistoryMenu> FFileHistory;
  std::unique_ptr<TPaneFavorites> FFavorites;
  std::string FFileName;
  TFormHistoryMenu* FHistoryDialog = nullptr;
  TScandroftFileSelection* FSelection = nullptr;
  TScandroftResults* FResults = nullptr;
};

}  // namespace scandroft
