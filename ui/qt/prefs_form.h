// The preferences dialog: eight pages over a working copy of the
// preferences (TPrefsDialogModel). Cancel changes nothing; OK stores what
// the pages show into Prefs(). The caller applies and saves afterwards.
#pragma once

#include <QDialog>
#include <QSet>
#include <functional>
#include <memory>
#include <string>

#include "ui/prefs_dialog/prefs_dialog_model.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace scandroft {

class StringEditorWidget;
struct TVXFontData;
class TColorButton;
class TFormCSCSGet;
class TSyntaxParserRegex;
class TSyntaxParserScandroft;

// The widgets of one colour page.
struct TColorPageWidgets {
  QButtonGroup* Preset = nullptr;
  QListWidget* List = nullptr;
  TColorButton* BtnColor = nullptr;  // background
  TColorButton* BtnText = nullptr;   // foreground
  QCheckBox* CheckBold = nullptr;
  QCheckBox* CheckItalic = nullptr;
  QCheckBox* CheckUnderline = nullptr;
  StringEditorWidget* Example = nullptr;
};

class TFormScandroftPrefs : public QDialog {
 public:
  explicit TFormScandroftPrefs(QWidget* parent = nullptr);
  ~TFormScandroftPrefs() override;

  TPrefsDialogModel& Model() { return FModel; }

  // The scheme server's address for the download dialog.
  std::string SchemeServerURL;
  // Help opens the help's page on the preferences; without a handler it
  // says the help is not at hand.
  std::function<void()> OnHelp;
  // The size the user left the dialog at; invalid until there is one. The
  // dialog opens at it, or else where every page shows whole, within the
  // screen.
  QSize UserSize;
  // The size that shows every page whole, without scroll bars.
  QSize WholePagesSize() const;
  // The size the dialog opened at last.
  QSize FittedSize() const { return FFitted; }
  // Asks for a font (fixedOnly: fixed-pitch fonts only); true when the
  // user confirmed. A QFontDialog unless set.
  std::function<bool(QFont& font, bool fixedOnly)> AskFont;
  // Runs the download dialog; the form's own unless set.
  std::function<void()> RunDownload;

  QTabWidget* Pages;
  QWidget* SheetOperation;
  QWidget* SheetFileSel;
  QWidget* SheetDataFormat;
  QWidget* SheetAppearance;
  QWidget* SheetColorRegex;
  QWidget* SheetColorResults;
  QWidget* SheetColorSyntax;
  QWidget* SheetEditors;
  QLabel* AssistantOperation;
  QLabel* AssistantFileSel;
  QLabel* AssistantDataFormat;
  QLabel* AssistantAppearance;
  QLabel* AssistantEditors;
  QLabel* AssistantColorSyntax;

  // Operation.
  StringEditorWidget* EditPermanentExclusion;
  QCheckBox* CheckPermanentExclusionRegex;
  QRadioButton* RadioRememberNone;
  QRadioButton* RadioRememberSearchTerms;
  QRadioButton* RadioRememberFileSelActionFiles;
  QRadioButton* RadioMyDocs;
  QRadioButton* RadioLastFolder;
  QLineEdit* EditMyDocs;
  QPushButton* BtnMyDocs;
  QCheckBox* CheckExpandPlaceholders;
  QCheckBox* CheckPreserveFileDate;
  QCheckBox* CheckUseRecycleBin;
  QButtonGroup* RadioBackup;
  QCheckBox* CheckShowBackup;
  QCheckBox* CheckShowSkippedBinary;
  QCheckBox* CheckResultsRelativePaths;
  QCheckBox* CheckResultsFold;
  // File selection.
  QCheckBox* CheckHiddenFiles;
  QCheckBox* CheckNetworkGlob;
  QCheckBox* CheckNetworkWorkgroup;
  // Text encodings.
  QComboBox* ComboDataFormatDefault;
  QCheckBox* CheckDataFormatBinaryDefault;
  QCheckBox* CheckDataFormatUnicodeDefault;
  QListWidget* ListDataFormats;
  QPushButton* BtnDataFormatNew;
  QPushButton* BtnDataFormatDelete;
  QPushButton* BtnDataFormatMoveUp;
  QPushButton* BtnDataFormatMoveDown;
  QLabel* LabelDataFormatLabel;
  QLabel* LabelDataFormatFileMask;
  QLabel* LabelDataFormat;
  QLineEdit* EditDataFormatLabel;
  QLineEdit* EditDataFormatFileMask;
  QComboBox* ComboDataFormat;
  QCheckBox* CheckDataFormatXML;
  QCheckBox* CheckDataFormatBinary;
  QCheckBox* CheckDataFormatUnicode;
  QCheckBox* CheckDataFormatWriteBOM;
  // Appearance.
  QCheckBox* CheckRegexShowSpaces;
  QCheckBox* CheckRegexShowParas;
  QPushButton* BtnRegexFont;
  QCheckBox* CheckEditShowSpaces;
  QCheckBox* CheckEditShowParas;
  QSpinBox* SpinTabSize;
  QPushButton* BtnEditFont;
  QButtonGroup* RadioCaretShape;
  QButtonGroup* RadioCaretBlinking;
  TColorButton* BtnColorCaret;
  TColorButton* BtnColorCaretAlternate;
  TColorButton* BtnColorCaretGhost;
  // Colours.
  TColorPageWidgets ColorRegex;
  TColorPageWidgets ColorResults;
  TColorPageWidgets ColorSyntax;
  QComboBox* ComboSchemes;
  QLineEdit* EditSchemeExtensions;
  QPushButton* BtnSchemesDownload;
  // External editors.
  QListWidget* ListEditors;
  QPushButton* BtnEditorNew;
  QPushButton* BtnEditorDel;
  QPushButton* BtnEditorMoveUp;
  QPushButton* BtnEditorMoveDown;
  QLabel* LabelEditorLabel;
  QLabel* LabelEditorCommand;
  QLabel* LabelEditorFolder;
  QLabel* LabelEditorExtensions;
  QLineEdit* EditEditorLabel;
  QLineEdit* EditEditorCommand;
  QLineEdit* EditEditorFolder;
  QLineEdit* EditEditorExtensions;
  QCheckBox* CheckEditorDefault;

  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QPushButton* BtnHelp;

  // The assistant the hint of the current page goes to (null on the colour
  // pages); shows text ("short|long") there.
  QLabel* PageAssistant() const;
  void ShowHintInAssistant(const QString& hint);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Construction, one page each (prefs_form_pages.cpp).
  QWidget* MakeOperationPage();
  QWidget* MakeFileSelPage();
  QWidget* MakeDataFormatPage();
  QWidget* MakeAppearancePage();
  QWidget* MakeColorPage(TColorPageWidgets& w, TColorPageModel& page,
                         const QStringList& presets);
  QWidget* MakeEditorsPage();
  QLabel* MakeAssistant();
  void Hint(QWidget* widget, const char* hint);

  // Handlers (prefs_form.cpp).
  void FormShow();
  void FitToScreen();
  void ValuesToControls();
  void ControlsToValues();
  void BtnOKClick();
  void PageChanged(int index);
  void BtnMyDocsClick();
  void AskFontFor(TVXFontData& font, bool fixedOnly);
  void DataFormatControlsToModel();
  void ShowDataFormat();
  void EditorControlsToModel();
  void ShowEditor();
  void ShowColorPage(TColorPageWidgets& w, TColorPageModel& page);
  void ShowColorItem(TColorPageWidgets& w, TColorPageModel& page);
  void RefreshSample(TColorPageModel& page);
  void ColorEdited(TColorPageWidgets& w, TColorPageModel& page);
  void FillSchemes();
  void ComboSchemesChange();
  void ClearSchemePreview();
  void BtnSchemesDownloadClick();
  void FocusChanged(QWidget* now);
  void ApplySamples();
  void CyclePages(int step);

  TPrefsDialogModel FModel;
  std::unique_ptr<TSyntaxParserRegex> FSyntaxParserRegex;
  std::unique_ptr<TSyntaxParserScandroft> FResultsParser;
  TFormCSCSGet* FDownloadForm = nullptr;
  QScrollArea* FScroll = nullptr;
  QSize FFitted;
  int FLastPage = 0;
  // Set while the form fills its controls: their change signals are not
  // edits.
  bool FFilling = false;
  // The editor widgets whose Ctrl+Tab cycles the pages.
  QSet<QObject*> FPageKeyWidgets;
};

}  // namespace scandroft
