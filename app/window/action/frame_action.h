// TFrameAction: the action pane. It holds the one action the user builds,
// shows it in its controls and writes every change straight back, so the
// object is always the action as shown. Controls that do not apply to the
// action's types are hidden; the rest are stacked by ComputeActionLayout in
// a scrolling panel. While the pane writes into its own controls (Filling),
// the change handlers store nothing.
//
// The rules without a window are in app/panes/action_*.h; the target and
// backup controls in frame_action_target.cpp, the lists and boxes in
// frame_action_parts.cpp.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/panes/action_layout.h"
#include "app/panes/action_rules.h"
#include "app/window/common/frame.h"
#include "model/types/enums.h"
#include "platform/strings.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace scandroft {

class EditorControlWidget;
class FileEditorWidget;
class IRegexTool;
class TCustomIniFile;
class TFileHistoryMenu;
class TFormHistoryMenu;
class TFormPathPlaceholders;
class TPaneFavorites;
class TToolValue;
class TVXViewableEditor;
class StringEditorWidget;
class TFormLocationPlaceholders;
class TFrameSearchList;
class THistoryComboBox;
class THistoryMenu;
class TPathExtracter;
class TScandroftAction;
class TScandroftCore;
class TSyntaxParser;
class TSyntaxParserLiteralReplaceList;
class TSyntaxParserPlaceholders;
class TSyntaxParserRegex;
class TSyntaxParserRegexList;
class TSyntaxParserRegexReplace;
class TSyntaxParserURL;
class TUndoBase;

// The heights (the pane's toolbar with them) of the whole action and of
// its rows down to the comments, each box at its least height.
struct TActionHeights {
  int Whole = 0;
  int Rows = 0;
  // The heights that end between two rows (above each label), ascending.
  std::vector<int> RowEnds;
  bool operator==(const TActionHeights&) const = default;
};

class TFrameAction : public TFrame {
 public:
  // The three search parts.
  enum TPart { ptMain = 0, ptExtra = 1, ptSection = 2 };

  explicit TFrameAction(TFormScandroft& form);
  ~TFrameAction() override;

  const TScandroftAction& Action() const { return *FAction; }
  // Copies action into the pane's and shows it; a target type the pane
  // does not offer for the action's type is brought into its list (so a
  // replace made with target "none" modifies the originals).
  void SetAction(const TScandroftAction& action);
  // The action may run: else the assistant says why, with links to the
  // controls, and a list item at fault is selected.
  bool CheckAction();
  // Checks the action and hands it to the core for a run; false when the
  // pane refuses it (it has told the user why).
  bool CommitAction(TScandroftCore& core);
  // Once the run compiled: its search texts, delimiters and locations join
  // their histories (a text that does not compile never does).
  void AddRunToHistories();
  // The search texts used in runs, per part (main, extra, sectioning); each
  // entry carries the part's search definition.
  THistoryMenu& SearchTextHistory(TPart part) const;
  QMenu* SearchTextMenu(TPart part) const { return FSearchTextMenus[part]; }
  // ---- Action files (frame_action_files.cpp) ----
  // The file the action was last opened from or saved to; "" after Clear.
  const std::string& ActionFileName() const { return FActionFileName; }
  // Asks while the file is missing (Retry looks again), then loads it.
  bool OpenActionFile(const std::string& fileName);
  // The action, and the file selection when the file holds one; false (told
  // in the assistant) when it cannot be read, and nothing changed.
  bool LoadActionFile(const std::string& fileName);
  // The action with the file selector's selection. Written whole under a
  // temporary name and then renamed: an error leaves the old file, the
  // name and the history as they were, and reaches the caller.
  void SaveActionFile(const std::string& fileName);
  // Action files opened or saved lately (section "ActionHistory").
  TFileHistoryMenu& FileHistory() const { return *FFileHistory; }
  TPaneFavorites& Favorites() const { return *FFavorites; }
  QMenu* PopupHistory = nullptr;
  // The pop-up menus of the eight search boxes and of the comments: the
  // commands of Action > Edit, for the box the click focused.
  QMenu* PopupSearchText = nullptr;
  QMenu* PopupComments = nullptr;
  // The window's caption shows the action file's name.
  std::function<void()> OnActionFileNameChanged;
  // Add to Library passed: the library takes a copy dated now.
  std::function<void(const TScandroftAction& action)> OnAddToLibrary;
  // Replaces the information dialog shown when the regex tool is absent.
  std::function<void()> OnShowRegexToolInfo;
  // The link to the regex-building tool (this system's, unless set).
  void SetRegexTool(std::unique_ptr<IRegexTool> tool);
  // The pane's edit box that has the focus; nullptr when none has.
  EditorControlWidget* FocusedBox() const;
  // Enabled states of the editing commands, which follow the focus.
  void UpdateEditCommands();
  void LoadSettings(const TCustomIniFile& store) override;
  void SaveSettings(TCustomIniFile& store) const override;
  // Puts the user on the faulty text of a compile error: the box named
  // editBox shows endPos, the range is selected and the box focused.
  void ShowFaultyText(int editIndex, const std::string& editBox, int startPos, int endPos);

  // Shows the whole action.
  void ActionToControls();
  void ArrangeControls();
  // The pane's width that shows its three columns of options whole.
  int ColumnsWidth() const;
  // At the width of the three columns.
  TActionHeights Heights() const;
  // Heights changed with what the action shows (its type, its target, an
  // extra part): the window may fit the pane to it.
  std::function<void()> OnHeightsChanged;
  void BuddyLabels();
  // The captions of the run buttons on the pane's toolbar, named after the
  // action; the commands' own captions (menus) stay.
  void UpdateActionTypeCaptions();
  void SetLargeIcons(bool large);
  bool Filling() const { return FFilling; }
  // Which location each box edits (app/panes/action_rules.h), with the
  // text and history each kind keeps.
  TTargetLocationMemory& TargetLocations() { return FTargetLocations; }
  TBackupLocationMemory& BackupLocations() { return FBackupLocations; }
  // The last layout applied.
  const TActionLayout& Layout() const { return FLayout; }

  // Sets Filling for its life and restores the value before (the pane's
  // own writes, and the commands that fill several controls).
  class TFillingGuard {
   public:
    explicit TFillingGuard(TFrameAction& frame) : FFrame(frame), FWas(frame.FFilling) {
      frame.FFilling = true;
    }
    ~TFillingGuard() { FFrame.FFilling = FWas; }

   private:
    TFrameAction& FFrame;
    bool FWas;
  };

  void UpdateCommands() override;
  void ApplyPreferences() override;

  QAction* ActionPreview = nullptr;
  QAction* ActionExecute = nullptr;
  QAction* ActionQuickExecute = nullptr;
  QAction* ActionAbort = nullptr;
  QAction *ActionClear = nullptr, *ActionUndo = nullptr, *ActionRedo = nullptr,
          *ActionCut = nullptr, *ActionCopy = nullptr, *ActionPaste = nullptr,
          *ActionSelectAll = nullptr, *ActionInsertFile = nullptr, *ActionPlaceholders = nullptr,
          *ActionOpen = nullptr, *ActionSave = nullptr, *ActionLibrary = nullptr,
          *ActionFavorites = nullptr, *ActionZelmora = nullptr;

  // ---- Controls, each under its component name ----
  QLabel *LabelActionType, *LabelSearchType, *LabelDimensions, *LabelCollectSort,
      *LabelCollectMinimum;
  QComboBox *ComboActionType, *ComboSearchType, *ComboCollectSort;
  QCheckBox *CheckDotAll, *CheckWholeWords, *CheckConcurrent, *CheckFindAll, *CheckCaseSensitive,
      *CheckCaseAdaptive, *CheckGroupFiles, *CheckGroupSameMatches;
  QSpinBox *SpinDimensions, *SpinCollectMinimum;
  QLabel *LabelPrefixDelimiter, *LabelSearchDelimiter, *LabelReplaceDelimiter;
  THistoryComboBox *ComboPrefixDelimiter, *ComboSearchDelimiter, *ComboReplaceDelimiter;
  TFrameSearchList* ListSearch;
  QLabel *LabelSearchText, *LabelReplaceText, *LabelCollectText, *LabelReplaceText2,
      *LabelReplaceText3;
  QToolButton* BtnHistorySearchText;
  FileEditorWidget *EditSearchText, *EditReplaceText, *EditReplaceText2, *EditReplaceText3;

  QCheckBox* CheckExtraProcessing;
  QLabel* LabelExtraSearchType;
  QComboBox* ComboExtraSearchType;
  QCheckBox *CheckExtraConcurrent, *CheckExtraDotAll, *CheckExtraWholeWords,
      *CheckExtraCaseSensitive, *CheckExtraCaseAdaptive;
  QLabel *LabelExtraPrefixDelimiter, *LabelExtraSearchDelimiter, *LabelExtraReplaceDelimiter;
  THistoryComboBox *ComboExtraPrefixDelimiter, *ComboExtraSearchDelimiter,
      *ComboExtraReplaceDelimiter;
  TFrameSearchList* ListExtra;
  QLabel *LabelExtraText, *LabelExtraReplace;
  QToolButton* BtnHistoryExtraText;
  FileEditorWidget *EditExtraText, *EditExtraReplace;

  QLabel *LabelSectionType, *LabelSectionSearchType;
  QComboBox *ComboSectionType, *ComboSectionSearchType;
  QCheckBox *CheckSectionConcurrent, *CheckSectionDotAll, *CheckSectionWholeWords,
      *CheckSectionCaseSensitive;
  QLabel *LabelSectionPrefixDelimiter, *LabelSectionDelimiter, *LabelSectionCollectDelimiter;
  THistoryComboBox *ComboSectionPrefixDelimiter, *ComboSectionDelimiter,
      *ComboSectionCollectDelimiter;
  TFrameSearchList* ListSection;
  QLabel *LabelSectionText, *LabelSectionCollect;
  QToolButton* BtnHistorySectionText;
  FileEditorWidget *EditSectionText, *EditSectionCollect;
  QCheckBox *CheckWholeSections, *CheckReplaceSections, *CheckInvertResults, *CheckSectionFindAll;

  QLabel *LabelTargetType, *LabelTargetDest, *LabelTargetLocation, *LabelTargetFormat,
      *LabelTargetLineBreakStyle, *LabelTargetDelimiter;
  QComboBox *ComboTargetType, *ComboTargetDest, *ComboTargetFormat, *ComboTargetLineBreakStyle,
      *ComboTargetDelimiter;
  THistoryComboBox* ComboTargetLocation;
  QPushButton* BtnTargetLocation;
  QLabel *LabelBackupType, *LabelBackupDest, *LabelBackupLocation;
  QComboBox *ComboBackupType, *ComboBackupDest;
  THistoryComboBox* ComboBackupLocation;
  QPushButton* BtnBackupLocation;

  QLabel* LabelComments;
  StringEditorWidget* EditComments;
  QFrame *Bevel1, *Bevel2, *Bevel3, *Bevel4;

  // The undo list of each edit box, in the order of the boxes.
  std::array<std::unique_ptr<TUndoBase>, 9> UndoLists;

  // The colouring components of the boxes.
  std::unique_ptr<TSyntaxParserPlaceholders> SyntaxParserLiteral;
  std::unique_ptr<TSyntaxParserRegex> SyntaxParserRegex;
  std::unique_ptr<TSyntaxParserRegexReplace> SyntaxParserRegexReplace;
  std::unique_ptr<TSyntaxParserLiteralReplaceList> SyntaxParserLiteralList,
      SyntaxParserLiteralListExtra, SyntaxParserLiteralListSection;
  std::unique_ptr<TSyntaxParserRegexList> SyntaxParserRegexList, SyntaxParserRegexListExtra,
      SyntaxParserRegexListSection;
  std::unique_ptr<TSyntaxParserURL> SyntaxParserURL;

  // ---- The parts' operations (frame_action_parts.cpp) ----
  void ShowList(TPart part);
  void ShowTexts(TPart part);
  void UpdateHexMode(TPart part);
  void UpdateParsers(TPart part);
  // The edit boxes of a part: search first, then replacement or collect.
  std::vector<FileEditorWidget*> Boxes(TPart part) const;
  TSearchType& PartType(TPart part);
  TFrameSearchList* PartList(TPart part) const;

  // ---- Target and backup (frame_action_target.cpp) ----
  void FillTargetTypes();
  void TargetTypeFromCombo();
  void UpdateTargetControls(bool store);
  void UpdateBackupControls(bool store);
  void ComboTargetTypeChange();
  void BtnTargetLocationClick();
  void BtnBackupLocationClick();

 private:
  void CreateControls();
  void CreateParsers();
  void ConnectHandlers();
  void ConnectListHandlers(TPart part);
  void ConnectBoxHandlers(TPart part);
  // Search-text histories (frame_action_commit.cpp).
  void BuildSearchTextHistories();
  void AddSearchTextHistory(TPart part, bool withReplacement);
  // Commands (frame_action_files.cpp).
  void BuildFileCommands();
  void BuildPopupMenus();
  TVXViewableEditor& FocusedModel() const;
  void ClearCommand();
  void InsertFileCommand();
  void PlaceholdersCommand();
  void OpenCommand();
  void SaveCommand();
  void LibraryCommand();
  void SetActionFileName(const std::string& fileName);
  bool ZelmoraApplies() const;
  void ZelmoraCommand();
  void ZelmoraFinish(TToolValue& answer);
  // Registers a control under its component name with its hint.
  template <class T>
  T* Named(T* control, const char* name);
  QLabel* NewLabel(const char* name, const char* caption);
  QCheckBox* NewCheck(const char* name, const char* caption);
  QComboBox* NewCombo(const char* name, std::initializer_list<const char*> items);
  THistoryComboBox* NewHistoryCombo(const char* name, std::initializer_list<const char*> items);
  FileEditorWidget* NewBox(const char* name, int undoIndex);
  TActionMeasures Measure() const;

  // Handlers (frame_action_parts.cpp).
  void SearchTypeChange(TPart part, int index);
  void ListButton(TPart part, int button);
  void ListClick(TPart part);
  void ListClickCheck(TPart part, int row);
  void EditCaptionChange(TPart part);
  void BoxDataChanged(TPart part, int box);
  void ShowListLine(TPart part, int row);
  bool CheckPlaceholder(const WideString& text) const;
  void OpenCommentLink(const WideString& link, bool mail);

  // The action's setters behind a check box or combo box, run when not
  // filling.
  void OnCheck(QCheckBox* box, std::function<void(bool)> store);
  void SetComboText(QComboBox* combo, const std::string& text);
  void SetBoxParser(FileEditorWidget* box, TSyntaxParser* parser);
  void SetLocationBox(THistoryComboBox* combo, const TLocationBoxState& state);
  TLocationBoxState LocationBox(THistoryComboBox* combo) const;
  void ApplyLayout(const TActionLayout& layout);

  std::unique_ptr<TScandroftAction> FAction;
  std::unique_ptr<TPathExtracter> FPathExtracter;
  TTargetLocationMemory FTargetLocations;
  TBackupLocationMemory FBackupLocations;
  std::unique_ptr<TFormLocationPlaceholders> FLocationPlaceholders;
  bool FFilling = false;
  QToolBar* FToolBar = nullptr;
  QScrollArea* FScroll = nullptr;
  QWidget* FPanel = nullptr;
  std::map<std::string, QWidget*> FControls;
  TActionLayout FLayout;
  // The heights the pane last had, to tell a change.
  TActionHeights FHeights;
  std::array<std::unique_ptr<THistoryMenu>, 3> FSearchTextHistories;
  std::array<QMenu*, 3> FSearchTextMenus{};
  QMetaObject::Connection FFocusHook;
  std::string FActionFileName;
  std::unique_ptr<TFileHistoryMenu> FFileHistory;
  std::unique_ptr<TPaneFavorites> FFavorites;
  TFormHistoryMenu* FHistoryDialog = nullptr;
  std::unique_ptr<TFormPathPlaceholders> FPathPlaceholders;
  std::unique_ptr<IRegexTool> FRegexTool;
  // The one pending request to the regex tool: its boxes and ranges.
  struct TZelmoraRequest {
    FileEditorWidget* Search = nullptr;
    FileEditorWidget* Replace = nullptr;
    std::int64_t SearchStart = 0, SearchEnd = 0, ReplaceStart = 0, ReplaceEnd = 0;
  } FZelmora;
};

}  // namespace scandroft
