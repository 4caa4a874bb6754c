// TFrameLibrary: the library pane, one library of stored actions: a list
// (description and date added), the selected action's comments (editable,
// links coloured, or the library search text highlighted) and its
// description. Actions come from the action pane and go back to it; the
// library is read from and saved to a library file (".mxl"), reloaded when
// that file changed on disk. The standard library beside the program (or
// in the installed data folder) is never changed here.
//
// Nothing is lost quietly: the pending changes of the pane or of the
// library object (a deletion) are asked about before New, Open, a reload
// and closing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/window/common/frame.h"
#include "platform/datetime.h"

class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace scandroft {

class StringEditorWidget;
class TFileHistoryMenu;
class TPaneFavorites;
class TScandroftLibrary;
class TScandroftLibraryAction;
class TSyntaxParserMatchesPlugIn;
class TSyntaxParserURL;

class TFrameLibrary : public TFrame {
 public:
  explicit TFrameLibrary(TFormScandroft& form);
  ~TFrameLibrary() override;

  // Section "LibraryHistory", "LibraryFavorites", and "Library" with
  // "LibraryFile" (reopened silently); the window keeps "SearchHistory".
  void LoadSettings(const TCustomIniFile& store) override;
  void SaveSettings(TCustomIniFile& store) const override;
  void ApplyPreferences() override;
  void UpdateCommands() override;

  // An action from the action pane, taken over: appended, or replacing the
  // one with the same comments when the user agrees.
  void AddAction(std::unique_ptr<TScandroftLibraryAction> action);
  // The library search text changed: highlighted in the comments.
  void HighlightSearchText(const std::string& text);
  // A search ran for text: the window keeps it in its search box's list.
  std::function<void(const std::string& text)> OnSearch;
  // Asks while the file is missing, asks about pending changes, loads.
  bool OpenLibraryFile(const std::string& fileName);
  // Silent: no message at all (start-up, reloads).
  bool LoadLibraryFile(const std::string& fileName, bool silent);
  // The library file is newer on disk than when it was loaded: read it
  // again; with pending changes only when the user says so.
  void ReloadIfChanged();
  // Pending changes: asked about (Yes saves, No drops, Cancel stays);
  // false when they stay. Without asking, they are saved when the library
  // has a name of its own, else kept in nothing.
  bool CanClose(bool ask = true);
  // Saves under the library's name; asks for one when there is none, for
  // the standard library, or with askName. False when none was given or
  // the save failed (told).
  bool SaveLibrary(bool askName);

  const std::string& LibraryFileName() const { return FLibraryFileName; }
  bool StandardLibrary() const { return FStandardLibrary; }
  // Changed through the pane, or the library itself changed (a deletion).
  bool Modified() const;
  TScandroftLibrary& Library() const { return *FLibrary; }
  // The library index of the selected row; −1 when none.
  int SelectedIndex() const;
  void SelectIndex(int index);
  const std::string& SearchText() const { return FSearchText; }
  bool SortByDate() const { return FSortByDate; }
  bool SortReverse() const { return FSortReverse; }
  void ColumnClick(int column);

  QTreeWidget* List = nullptr;
  StringEditorWidget* EditComments = nullptr;
  StringEditorWidget* EditDetails = nullptr;
  QAction* ActionNew = nullptr;
  QAction* ActionOpen = nullptr;
  QAction* ActionSave = nullptr;
  QAction* ActionSaveAs = nullptr;
  QAction* ActionAdd = nullptr;
  QAction* ActionUse = nullptr;
  QAction* ActionDelete = nullptr;
  QAction* ActionSearchForward = nullptr;
  QAction* ActionSearchBackward = nullptr;
  QAction* ActionFavorites = nullptr;
  // Library files opened lately (section "LibraryHistory").
  QMenu* PopupHistory = nullptr;

 private:
  void BuildCommands();
  void BuildHistory();
  QTreeWidgetItem* NewRow(int index);
  void FillList();
  void Renumber();
  void Sort();
  void ListSelectItem();
  void EditCommentsDataChanged();
  void Delete();
  void Search(bool forward);
  // The standard library refuses a change: told in the assistant.
  bool RefuseStandard();
  void SetFileName(const std::string& fileName);
  void ClearModified();

  std::string FLibraryFileName;
  std::unique_ptr<TScandroftLibrary> FLibrary;
  bool FSortByDate = false;
  bool FSortReverse = false;
  std::string FSearchText;
  bool FModified = false;
  TDateTime FFileDate = 0;
  bool FUpdating = false;
  bool FStandardLibrary = false;
  std::unique_ptr<TSyntaxParserURL> FParserURL;
  std::unique_ptr<TSyntaxParserURL> FParserURLPlugged;
  std::unique_ptr<TSyntaxParserMatchesPlugIn> FParserMatches;
  std::unique_ptr<TFileHistoryMenu> FFileHistory;
  std::unique_ptr<TPaneFavorites> FFavorites;
  QSplitter* FSplitterComments = nullptr;
  QSplitter* FSplitterDetails = nullptr;
};

}  // namespace scandroft
