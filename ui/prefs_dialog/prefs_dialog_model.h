// The preferences dialog without its widgets: a working copy of the
// preferences that the pages edit, the values each control shows, which
// controls are enabled, and OK, which copies the working copy into the
// program's preferences. The widgets show what this model holds, hand each
// user edit to it and show the model again; so every rule (the encoding
// and editor lists, the Unicode and byte-order-mark interlock, the colour
// presets turning custom) is tested here without a screen.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor_model/canvas.h"
#include "editor_model/colors.h"
#include "platform/strings.h"
#include "ui/prefs_dialog/color_page_model.h"

namespace scandroft {

class TCSCSList;
class TScandroftPrefs;

// The operation, file selection and appearance controls that OK reads.
struct TPrefsDialogValues {
  // RadioRemember...: 0 none, 1 search terms, 2 also file selection and
  // action files.
  int RememberItem = 0;
  bool HiddenFiles = false;
  bool NetworkGlob = false;
  bool NetworkWorkgroup = false;
  WideString PermanentExclusion;
  bool PermanentExclusionRegex = false;
  bool UseMyDocsFolder = false;
  std::string MyDocsFolder;
  bool ExpandPlaceholders = false;
  bool PreserveFileDate = false;
  bool UseRecycleBin = false;
  // RadioBackup item 0 to 4 (backup types 1, 2, 3, 4 and 7); -1 none.
  int BackupItem = -1;
  bool ShowBackupFiles = false;
  bool ShowSkippedBinaryFiles = false;
  bool ResultsRelativePaths = false;
  bool ResultsFold = false;
  // ComboDataFormatDefault: the entry of the encoding list.
  int DefaultFormatItem = 0;
  bool DefaultDetectBinary = false;
  bool DefaultDetectUnicode = false;
  bool RegexShowSpaces = false;
  bool RegexShowParas = false;
  bool EditShowSpaces = false;
  bool EditShowParas = false;
  int TabSize = 8;
  int CaretShape = 0;
  int CaretBlinking = 0;
  TColor ColorCaret = 0;
  TColor ColorCaretAlternate = 0;
  TColor ColorCaretGhost = 0;
};

// The edit controls of the selected encoding definition.
struct TDataFormatFields {
  std::string Caption;
  std::string FileMask;
  // ComboDataFormat: 0 raw bytes, k + 1 entry k of the encoding list.
  int FormatItem = 0;
  bool DetectXML = false;
  bool DetectBinary = false;
  bool DetectUnicode = false;
  bool WriteBOM = false;
};

// The edit controls of the selected external editor.
struct TEditorFields {
  std::string Caption;
  std::string CommandLine;
  std::string WorkingFolder;
  std::string Extensions;
  bool Default = false;
};

// Which controls of a list group are enabled. Edits covers the edits, the
// encoding combo box, the editor's check box and their labels.
struct TListControlsEnabled {
  bool Delete = false;
  bool MoveUp = false;
  bool MoveDown = false;
  bool Edits = false;
  // Encoding definitions only (WriteBOM is always enabled).
  bool DetectXML = false;
  bool DetectBinary = false;
  bool DetectUnicode = false;
  friend bool operator==(const TListControlsEnabled&, const TListControlsEnabled&) = default;
};

class TPrefsDialogModel {
 public:
  TPrefsDialogModel();
  ~TPrefsDialogModel();
  TPrefsDialogModel(const TPrefsDialogModel&) = delete;
  TPrefsDialogModel& operator=(const TPrefsDialogModel&) = delete;

  // The dialog is shown: the working copy becomes a copy of prefs and every
  // control value is taken from it; each list selects its first entry; each
  // colour page shows its stored preset and its first item. The scheme
  // list is filled by FillSchemes.
  void Load(const TScandroftPrefs& prefs);
  // OK: the controls into the working copy, then prefs := the working copy.
  void StoreInto(TScandroftPrefs& prefs);

  TScandroftPrefs& WorkPrefs() { return *FWorkPrefs; }
  const TScandroftPrefs& WorkPrefs() const { return *FWorkPrefs; }

  // The simple controls; the widgets write them back before OK.
  TPrefsDialogValues Values;
  // CheckNetworkWorkgroup only while CheckNetworkGlob is checked.
  bool NetworkWorkgroupEnabled() const { return Values.NetworkGlob; }
  // A Unicode default encoding greys out the two default detection boxes.
  bool DefaultDetectEnabled() const;
  // The caret controls into the working copy (on leaving the appearance
  // page, so the samples show the caret chosen there).
  void StoreCaretSettings();

  // ---- Encoding definitions ----
  // The list box: captions, in priority order.
  const std::vector<std::string>& DataFormatList() const { return FDataFormatList; }
  int DataFormatSelection() const { return FDataFormatSelection; }
  // What the edit controls show; the widgets write the user's edits here.
  TDataFormatFields DataFormatShown;
  TListControlsEnabled DataFormatEnabled() const { return FDataFormatEnabled; }
  // The list's selection changes (also on OK): the definition being shown
  // is stored back first, then index (-1 none) is shown.
  void SelectDataFormat(int index);
  void NewDataFormat();
  void DeleteDataFormat();
  void MoveDataFormatUp();
  void MoveDataFormatDown();
  // ComboDataFormat's item changed: which detection boxes apply.
  void SetDataFormatItem(int item);
  // The two boxes are never both cleared: clearing one checks the other.
  void SetDetectUnicode(bool checked);
  void SetWriteBOM(bool checked);

  // ---- External editors ----
  const std::vector<std::string>& EditorList() const { return FEditorList; }
  int EditorSelection() const { return FEditorSelection; }
  TEditorFields EditorShown;
  TListControlsEnabled EditorEnabled() const { return FEditorEnabled; }
  void SelectEditor(int index);
  void NewEditor();
  void DeleteEditor();
  void MoveEditorUp();
  void MoveEditorDown();
  // The extension text as stored: empty when it holds "*.*" anywhere, else
  // with a final ";" unless empty.
  static std::string NormaliseEditorExtensions(const std::string& text);

  // ---- Colour pages ----
  TColorPageModel& RegexPage() { return *FRegexPage; }
  TColorPageModel& ResultsPage() { return *FResultsPage; }
  TColorPageModel& SyntaxPage() { return *FSyntaxPage; }

  // ---- Colouring schemes ----
  // The scheme combo box: one display name per installed scheme, item 0
  // selected (-1 with none). Loads no parser.
  void FillSchemes(const TCSCSList& schemes);
  const std::vector<std::string>& SchemeList() const { return FSchemeList; }
  int SchemeSelection() const { return FSchemeSelection; }
  void SelectScheme(int index);
  // EditSchemeExtensions: the selected scheme's extension text.
  std::string SchemeExtensionsShown() const;
  // The user edits the extension text: it becomes the selected scheme's.
  void SetSchemeExtensions(const std::string& text);
  // After the download dialog changed the installed schemes: one binding
  // per scheme of schemes in their new order, each keeping the text the
  // user gave its file name (exactly, else ignoring case), a new scheme
  // taking its own extensions; then the scheme list is filled again.
  void RebuildSchemeExtensions(const TCSCSList& schemes);
  // The scheme controls emptied (on OK and when the dialog hides).
  void ClearSchemes();

 private:
  void ShowDataFormat();
  void StoreDataFormat();
  void ShowEditor();
  void StoreEditor();
  void UpdateDataFormatButtons();
  void UpdateEditorButtons();

  std::unique_ptr<TScandroftPrefs> FWorkPrefs;
  std::vector<std::string> FDataFormatList;
  int FDataFormatSelection = -1;
  int FDataFormatIndex = -1;  // the definition the fields show
  TListControlsEnabled FDataFormatEnabled;
  std::vector<std::string> FEditorList;
  int FEditorSelection = -1;
  int FEditorIndex = -1;
  TListControlsEnabled FEditorEnabled;
  std::unique_ptr<TColorPageModel> FRegexPage;
  std::unique_ptr<TColorPageModel> FResultsPage;
  std::unique_ptr<TColorPageModel> FSyntaxPage;
  std::vector<std::string> FSchemeList;
  int FSchemeSelection = -1;
};

}  // namespace scandroft
