// TFrameFileSelector: the file selector pane. It owns the file selection
// that runs search and shows it as a tree that lists folders as they open;
// the user includes, excludes or clears nodes, edits masks (global or per
// folder), filters by date and, after a run, by results. Before a run it
// checks the selection and hands the core a copy; after it takes the run's
// counts back.
#pragma once

#include <memory>
#include <string>

#include <QPersistentModelIndex>

#include "app/panes/file_selector_rules.h"
#include "app/window/common/frame.h"
#include "platform/strings.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QTreeView;

namespace scandroft {

class StringEditorWidget;
class TFileHistoryMenu;
class TFormHistoryMenu;
class THistoryMenu;
class TPaneFavorites;
class TFileSelectorModel;
class TFSFolder;
class TFSItem;
class TListingGuard;
class TPopupExternalEditors;
class TScandroftCore;
class TScandroftFileSelection;
class TVXXMLWriter;

class TFrameFileSelector : public TFrame {
 public:
  explicit TFrameFileSelector(TFormScandroft& form);
  ~TFrameFileSelector() override;

  TScandroftFileSelection& FileSelection() const { return *FSelection; }
  const std::string& FileSelectionFileName() const { return FFileSelectionFileName; }
  // The check before a run: something is marked and every marked folder's
  // masks parse (the faulty folder is selected). On success the core gets
  // a copy and the shown counts are cleared; otherwise the assistant says
  // what is wrong.
  bool ValidateSelection(TScandroftCore& core);
  // While locked (a run), disk changes wait; unlocking applies them.
  void LockSelection();
  void UnlockSelection();
  // Merges selection (the caller keeps it) into the shown one: a run's
  // counts, a selection from a file.
  void SetSelection(const TScandroftFileSelection& selection, bool selectFirstMarked = false);
  // Forgets the counts of the last run.
  void ClearResultMarks();
  // The command line's folder: every other mark is cleared, the folder
  // marked with or without its subfolders under the global masks.
  void AddFolder(const std::string& path, bool recurse);
  // Asks while the file is missing, then LoadFileSelectionFile.
  bool OpenFileSelectionFile(const std::string& fileName);
  // Loads a selection file and merges it; false (told in the assistant)
  // when it cannot be read.
  bool LoadFileSelectionFile(const std::string& fileName);
  // Writes the selection file atomically; the name changes only once it
  // is written. Raises what the write raises.
  void SaveFileSelectionFile(const std::string& fileName);
  // The selection's element content, for the action file.
  void WriteFileSelection(TVXXMLWriter& writer) const;
  void SetExternalEditorsMenu(TPopupExternalEditors* menu);

  void LoadSettings(const TCustomIniFile& store) override;
  void SaveSettings(TCustomIniFile& store) const override;
  void ApplyPreferences() override;
  void UpdateCommands() override;

  // ---- the tree ----
  TFSItem* SelectedItem() const;
  // Selects the item's node (its ancestors listed and opened); false when
  // a filter hides it.
  bool SelectItem(TFSItem* item);
  // Every node again from the model; the selected path is kept.
  void RebuildTree(bool selectFirstMarked);
  QTreeView* Tree() const { return FTree; }
  TFileSelectorModel* Model() const { return FModel; }
  QLineEdit* EditPath() const { return FEditPath; }
  QMenu* PopupFileSelector() const { return FPopup; }

  // ---- histories and favourites (kept in the settings) ----
  // Selection files opened or saved lately.
  TFileHistoryMenu& FileHistory() const { return *FFileHistory; }
  // Folders marked, excluded or cleared, with their trailing "/".
  THistoryMenu& HistoryPath() const { return *FHistoryPath; }
  // The global masks of the runs, as UTF-8.
  THistoryMenu& HistoryMasksInclude() const { return *FHistoryMasksInclude; }
  THistoryMenu& HistoryMasksExclude() const { return *FHistoryMasksExclude; }
  TPaneFavorites& Favorites() const { return *FFavorites; }
  QMenu* PopupFileSelectorHistory = nullptr;
  QMenu* PopupFileSelectorPath = nullptr;
  QMenu* PopupFileSelectorMasksInclude = nullptr;
  QMenu* PopupFileSelectorMasksExclude = nullptr;

  // ---- commands ----
  QAction* ActionClear = nullptr;
  QAction* ActionOpen = nullptr;
  QAction* ActionSave = nullptr;
  QAction* ActionMark = nullptr;
  QAction* ActionMarkRecurse = nullptr;
  QAction* ActionUnmark = nullptr;
  QAction* ActionClearItem = nullptr;
  QAction* ActionClearRecurse = nullptr;
  QAction* ActionMarkResults = nullptr;
  QAction* ActionSearchArchives = nullptr;
  QAction* ActionSearchBinary = nullptr;
  QAction* ActionSearchResults = nullptr;
  QAction* ActionShowAll = nullptr;
  QAction* ActionShowIncluded = nullptr;
  QAction* ActionShowMatched = nullptr;
  QAction* ActionEditor = nullptr;
  QAction* ActionQuillon = nullptr;
  QAction* ActionFavorites = nullptr;

  // ---- the details ----
  QCheckBox* CheckMasksGlobal = nullptr;
  QCheckBox* CheckMasksRegex = nullptr;
  StringEditorWidget* EditMasksInclude = nullptr;
  StringEditorWidget* EditMasksExclude = nullptr;
  QComboBox* ComboTimeSpan = nullptr;
  QSpinBox* SpinTimeSpanLength = nullptr;
  QComboBox* ComboTimeSpanLength = nullptr;
  QDateEdit* DateTimeSpanStart = nullptr;
  QDateEdit* DateTimeSpanStop = nullptr;
  QToolButton* BtnMinimizeDetails = nullptr;
  // The masks typed into the two boxes reach the selection (the boxes
  // report no changes of their own).
  void MasksChange();
  void ArrangeDetails();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildDetails();
  void BuildCommands();
  void BuildHistories();
  void AddPathToHistory(const TFSItem& item);
  void AddMasksToHistory();
  void LoadHistories(const TCustomIniFile& store);
  void SaveHistories(TCustomIniFile& store) const;
  void ShowSelectedItem();
  void ShowMasksAndSpan();
  void MarkSelected(bool marked, bool excluded, bool recurse);
  void ClearSelected(bool recurse);
  void AfterMarking(TFSItem* item);
  bool CheckMasks(TFSFolder& folder);
  void CheckMasksGlobalClick();
  void EditPathChange();
  void EditPathEnter();
  void HoldTopRow();
  void RestoreTopRow();
  void TimeSpanChange();
  void SetFilters(bool showIncluded, bool showMatched);
  void ActionClearExecute();
  void ActionOpenExecute();
  void ActionSaveExecute();
  void ActionEditorExecute();
  void ActionQuillonExecute();
  void PrepareExternalEditors();
  void ScanProgress(const std::string& path, bool& abort);
  void ScanEnd();
  bool NetworkQuestion();
  void FolderChanged(TFSFolder& folder);
  bool MaskTextsChanged();

  std::unique_ptr<TScandroftFileSelection> FSelection;
  TFileSelectorModel* FModel = nullptr;
  std::string FFileSelectionFileName;
  TDetailsMeasures FMeasures;
  bool FUpdating = false;
  bool FMinimizeDetails = false;
  bool FNetworkAsked = false;
  bool FPrefsApplied = false;
  bool FLastHiddenFiles = false;
  WideString FShownInclude, FShownExclude;
  TPopupExternalEditors* FExternalEditors = nullptr;
  // Set while a listing shows its progress.
  std::unique_ptr<TListingGuard> FListing;
  // The first visible row and its place while rows come or go.
  QPersistentModelIndex FTopRow;
  int FTopRowPlace = 0;
  bool FTopRowQueued = false;
  int FTopRowScroll = 0;
  // The row a right button went down on, and where.
  QPersistentModelIndex FPressedRow;
  QPoint FPressedAt;
  bool FRightPressed = false;

  QScrollArea* FScroll = nullptr;
  QWidget* FContent = nullptr;
  QTreeView* FTree = nullptr;
  QLabel* FLabelTree = nullptr;
  QLabel* FLabelGlob = nullptr;
  QLabel* FLabelPath = nullptr;
  QLineEdit* FEditPath = nullptr;
  QToolButton* FBtnHistoryPath = nullptr;
  QGroupBox* FGroupMasks = nullptr;
  QLabel* FLabelMasksInclude = nullptr;
  QLabel* FLabelMasksExclude = nullptr;
  QToolButton* FBtnHistoryMasksInclude = nullptr;
  QToolButton* FBtnHistoryMasksExclude = nullptr;
  QGroupBox* FGroupTimeSpan = nullptr;
  QMenu* FPopup = nullptr;
  std::unique_ptr<TFileHistoryMenu> FFileHistory;
  std::unique_ptr<THistoryMenu> FHistoryPath, FHistoryMasksInclude, FHistoryMasksExclude;
  std::unique_ptr<TPaneFavorites> FFavorites;
  TFormHistoryMenu* FFileHistoryDialog = nullptr;
};

}  // namespace scandroft
