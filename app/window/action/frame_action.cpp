/*
 * Builds the pane in which an action is edited and started, and lays it out. Named registers the
 * controls in FControls, and that name ties a control to its hint, its label and its place in the
 * layout. A layout goes from Measure through ComputeActionLayout to ApplyLayout, and is repeated
 * when the scroll area is resized. Heights then works out the room the pane needs, and a listener
 * is told when that changes. The run commands only call the main form, whose state decides in
 * UpdateCommands which of them are enabled. The editor boxes borrow parsers and undo lists that
 * the frame owns.
 */
#include "app/window/action/frame_action.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/panes/action_hints.h"
#include "app/panes/load_errors.h"
#include "app/window/action/frame_search_list.h"
#include "app/window/action/placeholder_forms.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/icons.h"
#include "app/window/common/mnemonics.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/common/toolbar_link.h"
#include "app/window/form/form_scandroft.h"
#include "ui/history/history_menu.h"
#include "ui/qt/history_qt.h"
#include "ui/regex_tool/regex_tool.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/syntax/syntax_parser_url.h"
#include "editor_model/undo.h"
#include "foundations/editdata/editor_file.h"
#include "engine/run/scandroft_core.h"
#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "pattern/syntax/path_extracter.h"
#include "platform/exceptions.h"
#include "ui/action/target_types.h"
#include "ui/controls/web_link.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/history_qt.h"
#include "ui/regex/list_parsers.h"

namespace scandroft {

namespace {

// Resizes of the scrolling area lay the pane out again.
class TResizeFilter : public QObject {
 public:
  TResizeFilter(QObject* parent, std::function<void()> onResize)
      : QObject(parent), FOnResize(std::move(onResize)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) RunGuarded(FOnResize);
    // False lets the event go on, so the scroll area still handles its own resize.
    return false;
  }

 private:
  std::function<void()> FOnResize;
};

// Fills the search type boxes of the main, extra and section parts alike. A caption's position is
// its item index, so moving one changes the meaning of the index in all three boxes.
const std::initializer_list<const char*> kSearchTypes = {
    "Literal text", "List of literal texts", "Delimited literal texts",
    "Regular expression", "List of regular expressions", "Delimited regular expressions",
    "Hexadecimal bytes", "List of hexadecimal bytes", "Delimited hexadecimal bytes"};
// The ready-made delimiters each of the three search parts offers.
const std::initializer_list<const char*> kPrefixDelimiters = {"None", "Line break", "Tab", "#", "//"};
const std::initializer_list<const char*> kItemDelimiters = {"Line break", "Tab", ",", ";", "|"};
const std::initializer_list<const char*> kReplaceDelimiters = {"===", "=>", "->", "|"};

}  // namespace

TFrameAction::TFrameAction(TFormScandroft& form)
    : TFrame(form, "FrameAction"),
      FAction(std::make_unique<TScandroftAction>()),
      FPathExtracter(std::make_unique<TPathExtracter>()) {
  ActionPreview = AddCommand("ActionPreview", "&Preview", "Preview|Runs the action without "
                             "changing any file, and shows what it finds in the results.",
                             [this] { Form().ExecuteAction(emPreview); });
  ActionExecute = AddCommand("ActionExecute", "&Execute", "Execute|Runs the action: files are "
                             "changed, copied, moved or deleted as it says, with backups, and "
                             "the run can be undone later.",
                             [this] { Form().ExecuteAction(emExecute); });
  ActionQuickExecute = AddCommand("ActionQuickExecute", "&Quick Execute", "Quick Execute|Runs "
                                  "the action like Execute, but the results keep no details of "
                                  "each match.",
                                  [this] { Form().ExecuteAction(emQuick); });
  ActionAbort = AddCommand("ActionAbort", "&Abort", "Abort|Stops the running action.  Files "
                           "already done stay done; the file in progress is left as it was.",
                           [this] { Form().AbortAction(); });
  ActionPreview->setIcon(Icons().Icon(icPreview));
  ActionExecute->setIcon(Icons().Icon(icExecute));
  ActionQuickExecute->setIcon(Icons().Icon(icQuickExecute));
  ActionAbort->setIcon(Icons().Icon(icAbort));

  FToolBar = new QToolBar;
  FToolBar->setObjectName("ToolbarAction");
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The run buttons are links of their own: their captions follow the action.
  FToolBar->addAction(ActionPreview);
  TToolbarLink::Add(FToolBar, ActionExecute);
  TToolbarLink::Add(FToolBar, ActionQuickExecute);
  FToolBar->addAction(ActionAbort);
  FScroll = new QScrollArea;
  FScroll->setObjectName("ScrollAction");
  FScroll->setFrameShape(QFrame::NoFrame);
  // The panel keeps the size ApplyLayout gives it. If the scroll area resized it to fit, content
  // taller than the view could not be scrolled by the computed height.
  FScroll->setWidgetResizable(false);
  FPanel = new QWidget;
  FPanel->setObjectName("PanelAction");
  FScroll->setWidget(FPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FToolBar);
  layout->addWidget(FScroll, 1);

  // The parsers come first because CreateControls hands one of them to the comments box. The steps
  // after CreateControls need the controls to exist: BuddyLabels, for one, searches FControls and
  // would find nothing earlier.
  CreateParsers();
  CreateControls();
  BuddyLabels();
  BuildSearchTextHistories();
  BuildFileCommands();
  ConnectHandlers();
  // Installed only now because ArrangeControls measures labels, boxes and buttons, which must
  // exist by the first resize it reacts to. The filter is a child of the frame, so Qt deletes it
  // along with the frame.
  FScroll->installEventFilter(new TResizeFilter(this, [this] { ArrangeControls(); }));
  // The action is put into its cleared state before ActionToControls and UpdateCommands run, so
  // the pane opens on an empty action.
  FAction->Clear();
  ApplyPreferences();
  ActionToControls();
  UpdateCommands();
}

TFrameAction::~TFrameAction() {
  // The boxes drop the parsers and undo lists they borrow as these go; the
  // widgets go first so nothing repaints in between.
  QObject::disconnect(FFocusHook);
  // Deletes the panel and the controls on it too, since Named made them children of the panel. The
  // undo lists and parsers are still alive at this point.
  delete FScroll;
  // A null FScroll is the sign that the controls are gone: ArrangeControls returns at once when it
  // sees it.
  FScroll = nullptr;
}

// Gives a new control its name, its parent and its entry in FControls, and returns it with its own
// type. The panel becomes its owner, so no caller deletes it. A widget given a new parent is
// hidden until shown, and ApplyLayout is what shows it.
template <class T>
T* TFrameAction::Named(T* control, const char* name) {
  control->setObjectName(name);
  control->setParent(FPanel);
  // The name must be unique and must be spelled as the layout and ShowFaultyText's callers spell
  // it. A second control of the same name would replace the first here, and the first would no
  // longer be placed.
  FControls[name] = control;
  if (std::string_view hint = ActionControlHint(name); !hint.empty())
    SetControlHint(control, std::string(hint));
  return control;
}

// "LabelX" names the box "EditX", "ComboX", "SpinX" or "ListX": its Alt key
// takes the focus there.
void TFrameAction::BuddyLabels() {
  // Runs once after all controls are registered. "LabelDimensions" becomes "Dimensions";
  // "EditDimensions" and "ComboDimensions" are not found, "SpinDimensions" is, and it becomes the
  // buddy. A label without a matching box is left without one.
  for (const auto& [name, control] : FControls) {
    auto* label = qobject_cast<QLabel*>(control);
    if (!label || name.rfind("Label", 0) != 0) continue;
    // There is no "EditCollectText": the collect label and the replace label stand for the same
    // box, EditReplaceText, so this one name is mapped by hand.
    const std::string rest = name == "LabelCollectText" ? "ReplaceText" : name.substr(5);
    for (const char* kind : {"Edit", "Combo", "Spin", "List"}) {
      auto it = FControls.find(kind + rest);
      if (it == FControls.end()) continue;
      label->setBuddy(it->second);
      break;
    }
  }
}

QLabel* TFrameAction::NewLabel(const char* name, const char* caption) {
  return Named(new QLabel(caption), name);
}

QCheckBox* TFrameAction::NewCheck(const char* name, const char* caption) {
  return Named(new QCheckBox(caption), name);
}

QComboBox* TFrameAction::NewCombo(const char* name, std::initializer_list<const char*> items) {
  auto* combo = Named(new QComboBox, name);
  for (const char* item : items) combo->addItem(item);
  return combo;
}

THistoryComboBox* TFrameAction::NewHistoryCombo(const char* name,
                                                std::initializer_list<const char*> items) {
  auto* combo = Named(new THistoryComboBox, name);
  for (const char* item : items) combo->addItem(item);
  return combo;
}

// Makes an editor box with an undo list of its own. The box gets a bare pointer while UndoLists
// keeps ownership, so undoIndex must be used once only: a second box with the same index would
// destroy the list the first one still points to. The main boxes take 0 to 3, extra processing 4
// and 5, sectioning 6 and 7; slot 8 belongs to the comments.
FileEditorWidget* TFrameAction::NewBox(const char* name, int undoIndex) {
  auto* box = Named(new FileEditorWidget, name);
  UndoLists[undoIndex] = std::make_unique<TUndoBase>();
  box->Control().SetUndo(UndoLists[undoIndex].get());
  box->Control().FileData().SetText(u"");
  // Tab leaves the box as in any form; Ctrl+Tab types a tab.
  box->Control().WantTabs = false;
  return box;
}

// Creates the parsers before any box can borrow one. The list parsers exist once per part because
// they carry settings: ReplacementsPerRegex is set to 1 on the extra processing ones, and a shared
// parser would force that on the main and section lists too.
void TFrameAction::CreateParsers() {
  SyntaxParserLiteral = std::make_unique<TSyntaxParserPlaceholders>();
  SyntaxParserRegex = std::make_unique<TSyntaxParserRegex>();
  SyntaxParserRegexReplace = std::make_unique<TSyntaxParserRegexReplace>();
  SyntaxParserLiteralList = std::make_unique<TSyntaxParserLiteralReplaceList>();
  SyntaxParserLiteralListExtra = std::make_unique<TSyntaxParserLiteralReplaceList>();
  SyntaxParserLiteralListSection = std::make_unique<TSyntaxParserLiteralReplaceList>();
  SyntaxParserRegexList = std::make_unique<TSyntaxParserRegexList>();
  SyntaxParserRegexListExtra = std::make_unique<TSyntaxParserRegexList>();
  SyntaxParserRegexListSection = std::make_unique<TSyntaxParserRegexList>();
  // One replacement per item suits an extra processing list.
  SyntaxParserLiteralListExtra->ReplacementsPerRegex = 1;
  SyntaxParserRegexListExtra->ReplacementsPerRegex = 1;
  SyntaxParserURL = std::make_unique<TSyntaxParserURL>();
  // One callback serves all the placeholder parsers. It asks CheckPlaceholder at each call, which
  // reads the preferences then, so a changed setting needs no new parsers. A placeholder parser
  // added later must join this list and the one in ApplyPreferences.
  auto check = [this](const WideString& text) { return CheckPlaceholder(text); };
  for (TSyntaxParserPlaceholders* p :
       std::initializer_list<TSyntaxParserPlaceholders*>{
           SyntaxParserLiteral.get(), SyntaxParserRegex.get(), SyntaxParserRegexReplace.get(),
           SyntaxParserLiteralList.get(), SyntaxParserLiteralListExtra.get(),
           SyntaxParserLiteralListSection.get(), SyntaxParserRegexList.get(),
           SyntaxParserRegexListExtra.get(), SyntaxParserRegexListSection.get()})
    p->OnCheckPlaceholder = check;
  // The two handlers differ only in the flag, which tells OpenCommentLink whether a missing
  // "mailto:" must be added.
  SyntaxParserURL->OnClickURL = [this](TVXLinearEditor&, WideStringView token) {
    OpenCommentLink(WideString(token), false);
  };
  SyntaxParserURL->OnClickMail = [this](TVXLinearEditor&, WideStringView token) {
    OpenCommentLink(WideString(token), true);
  };
}

// Creates the controls without positions or visibility; those come from ApplyLayout. The strings
// passed as names are the keys of FControls, and the order of a box's captions fixes its item
// indexes, so neither can be changed here alone.
void TFrameAction::CreateControls() {
  LabelActionType = NewLabel("LabelActionType", "Action type:");
  ComboActionType = NewCombo("ComboActionType", {"Find files", "Display search matches",
                                                 "Search-and-replace", "Collect data"});
  LabelSearchType = NewLabel("LabelSearchType", "Search type:");
  ComboSearchType = NewCombo("ComboSearchType", kSearchTypes);
  CheckConcurrent = NewCheck("CheckConcurrent", "Concurrent search");
  CheckDotAll = NewCheck("CheckDotAll", "Dot matches line breaks");
  CheckWholeWords = NewCheck("CheckWholeWords", "Whole words only");
  CheckCaseSensitive = NewCheck("CheckCaseSensitive", "Case sensitive");
  CheckCaseAdaptive = NewCheck("CheckCaseAdaptive", "Adaptive case");
  CheckGroupFiles = NewCheck("CheckGroupFiles", "Group files");
  CheckGroupSameMatches = NewCheck("CheckGroupSameMatches", "Group identical matches");
  CheckFindAll = NewCheck("CheckFindAll", "List only files matching all items");
  LabelDimensions = NewLabel("LabelDimensions", "Dimensions:");
  SpinDimensions = Named(new QSpinBox, "SpinDimensions");
  SpinDimensions->setRange(0, 3);
  LabelCollectSort = NewLabel("LabelCollectSort", "Sort identical matches:");
  ComboCollectSort = NewCombo("ComboCollectSort", {"Alphabetically, ascending",
                                                   "Alphabetically, descending",
                                                   "By count, ascending", "By count, descending"});
  LabelCollectMinimum = NewLabel("LabelCollectMinimum", "Minimum count:");
  SpinCollectMinimum = Named(new QSpinBox, "SpinCollectMinimum");
  // A spin box stops at 99 unless told otherwise, so the upper end is opened to the largest int.
  SpinCollectMinimum->setRange(0, std::numeric_limits<int>::max());
  LabelPrefixDelimiter = NewLabel("LabelPrefixDelimiter", "Prefix delimiter:");
  ComboPrefixDelimiter = NewHistoryCombo("ComboPrefixDelimiter", kPrefixDelimiters);
  LabelSearchDelimiter = NewLabel("LabelSearchDelimiter", "Item delimiter:");
  ComboSearchDelimiter = NewHistoryCombo("ComboSearchDelimiter", kItemDelimiters);
  LabelReplaceDelimiter = NewLabel("LabelReplaceDelimiter", "Replace delimiter:");
  ComboReplaceDelimiter = NewHistoryCombo("ComboReplaceDelimiter", kReplaceDelimiters);
  // Created without a parent; Named then puts it on the panel, which owns it from there on.
  ListSearch = Named(new TFrameSearchList(nullptr, "ListSearch"), "ListSearch");
  LabelSearchText = NewLabel("LabelSearchText", "Search:");
  BtnHistorySearchText = Named(new QToolButton, "BtnHistorySearchText");
  LabelReplaceText = NewLabel("LabelReplaceText", "Replace with:");
  // This label has no box of its own: it and LabelReplaceText both belong to EditReplaceText.
  LabelCollectText = NewLabel("LabelCollectText", "Collect:");
  LabelReplaceText2 = NewLabel("LabelReplaceText2", "Collect (second):");
  LabelReplaceText3 = NewLabel("LabelReplaceText3", "Collect (third):");
  EditSearchText = NewBox("EditSearchText", 0);
  EditReplaceText = NewBox("EditReplaceText", 1);
  EditReplaceText2 = NewBox("EditReplaceText2", 2);
  EditReplaceText3 = NewBox("EditReplaceText3", 3);

  CheckExtraProcessing = NewCheck("CheckExtraProcessing", "Extra processing");
  LabelExtraSearchType = NewLabel("LabelExtraSearchType", "Extra processing search type:");
  ComboExtraSearchType = NewCombo("ComboExtraSearchType", kSearchTypes);
  CheckExtraConcurrent = NewCheck("CheckExtraConcurrent", "Concurrent search");
  CheckExtraDotAll = NewCheck("CheckExtraDotAll", "Dot matches line breaks");
  CheckExtraWholeWords = NewCheck("CheckExtraWholeWords", "Whole words only");
  CheckExtraCaseSensitive = NewCheck("CheckExtraCaseSensitive", "Case sensitive");
  CheckExtraCaseAdaptive = NewCheck("CheckExtraCaseAdaptive", "Adaptive case");
  LabelExtraPrefixDelimiter = NewLabel("LabelExtraPrefixDelimiter", "Prefix delimiter:");
  ComboExtraPrefixDelimiter = NewHistoryCombo("ComboExtraPrefixDelimiter", kPrefixDelimiters);
  LabelExtraSearchDelimiter = NewLabel("LabelExtraSearchDelimiter", "Item delimiter:");
  ComboExtraSearchDelimiter = NewHistoryCombo("ComboExtraSearchDelimiter", kItemDelimiters);
  LabelExtraReplaceDelimiter = NewLabel("LabelExtraReplaceDelimiter", "Replace delimiter:");
  ComboExtraReplaceDelimiter = NewHistoryCombo("ComboExtraReplaceDelimiter", kReplaceDelimiters);
  ListExtra = Named(new TFrameSearchList(nullptr, "ListExtra"), "ListExtra");
  LabelExtraText = NewLabel("LabelExtraText", "Extra processing search:");
  BtnHistoryExtraText = Named(new QToolButton, "BtnHistoryExtraText");
  LabelExtraReplace = NewLabel("LabelExtraReplace", "Extra processing replace with:");
  EditExtraText = NewBox("EditExtraText", 4);
  EditExtraReplace = NewBox("EditExtraReplace", 5);

  LabelSectionType = NewLabel("LabelSectionType", "File sectioning:");
  ComboSectionType = NewCombo("ComboSectionType", {"Do not section files",
                                                   "Do not section files; count lines",
                                                   "Line by line", "Line by line, any line break",
                                                   "Split along the search matches",
                                                   "Search for sections",
                                                   "Search for sections and collect"});
  LabelSectionSearchType = NewLabel("LabelSectionSearchType", "Sectioning search type:");
  ComboSectionSearchType = NewCombo("ComboSectionSearchType", kSearchTypes);
  CheckSectionConcurrent = NewCheck("CheckSectionConcurrent", "Concurrent search");
  CheckSectionDotAll = NewCheck("CheckSectionDotAll", "Dot matches line breaks");
  CheckSectionWholeWords = NewCheck("CheckSectionWholeWords", "Whole words only");
  CheckSectionCaseSensitive = NewCheck("CheckSectionCaseSensitive", "Case sensitive");
  LabelSectionPrefixDelimiter = NewLabel("LabelSectionPrefixDelimiter", "Prefix delimiter:");
  ComboSectionPrefixDelimiter = NewHistoryCombo("ComboSectionPrefixDelimiter", kPrefixDelimiters);
  LabelSectionDelimiter = NewLabel("LabelSectionDelimiter", "Item delimiter:");
  ComboSectionDelimiter = NewHistoryCombo("ComboSectionDelimiter", kItemDelimiters);
  LabelSectionCollectDelimiter = NewLabel("LabelSectionCollectDelimiter", "Collect delimiter:");
  ComboSectionCollectDelimiter = NewHistoryCombo("ComboSectionCollectDelimiter", kReplaceDelimiters);
  ListSection = Named(new TFrameSearchList(nullptr, "ListSection"), "ListSection");
  LabelSectionText = NewLabel("LabelSectionText", "Sectioning search:");
  BtnHistorySectionText = Named(new QToolButton, "BtnHistorySectionText");
  LabelSectionCollect = NewLabel("LabelSectionCollect", "Section collect:");
  EditSectionText = NewBox("EditSectionText", 6);
  EditSectionCollect = NewBox("EditSectionCollect", 7);
  CheckWholeSections = NewCheck("CheckWholeSections", "Match whole sections");
  CheckReplaceSections = NewCheck("CheckReplaceSections", "Replace whole sections");
  CheckInvertResults = NewCheck("CheckInvertResults", "Invert search results");
  CheckSectionFindAll = NewCheck("CheckSectionFindAll", "Sections matching all items");

  LabelTargetType = NewLabel("LabelTargetType", "Target file creation:");
  ComboTargetType = NewCombo("ComboTargetType", {});
  LabelTargetDest = NewLabel("LabelTargetDest", "Target destination:");
  ComboTargetDest = NewCombo("ComboTargetDest", {"Single folder", "Folder tree", "Zip archive",
                                                 "Numbered zip archives", "Path with placeholders"});
  LabelTargetLocation = NewLabel("LabelTargetLocation", "Target location:");
  ComboTargetLocation = NewHistoryCombo("ComboTargetLocation", {});
  BtnTargetLocation = Named(new QPushButton("..."), "BtnTargetLocation");
  LabelTargetFormat = NewLabel("LabelTargetFormat", "Encoding:");
  // Item 0 is the fixed choice, and the formats follow in the order of TargetFormats(). The format
  // at position k there is therefore item k + 1: the first format, k = 0, is item 1.
  ComboTargetFormat = NewCombo("ComboTargetFormat", {"Same as the searched file"});
  for (TVXDataFormat format : TargetFormats())
    ComboTargetFormat->addItem(QString::fromStdString(DataFormatDescription(format)));
  LabelTargetLineBreakStyle = NewLabel("LabelTargetLineBreakStyle", "Line breaks:");
  ComboTargetLineBreakStyle = NewCombo("ComboTargetLineBreakStyle",
                                       {"Same as the searched file", "Windows (CR LF)",
                                        "Unix (LF)", "Classic Mac (CR)"});
  LabelTargetDelimiter = NewLabel("LabelTargetDelimiter", "Delimiter:");
  ComboTargetDelimiter = NewCombo("ComboTargetDelimiter", {"Line break", "Tab", ", ", "; "});
  // Editable, so a delimiter that is not in the list can be typed.
  ComboTargetDelimiter->setEditable(true);
  // Without this Qt would complete what is typed from the items: a lone "," could turn into ", ",
  // which is a different delimiter.
  ComboTargetDelimiter->setCompleter(nullptr);
  // Pressing Enter must not add the typed text as an item, so the list keeps its four entries and
  // their indexes.
  ComboTargetDelimiter->setInsertPolicy(QComboBox::NoInsert);
  LabelBackupType = NewLabel("LabelBackupType", "Backup files:");
  ComboBackupType = NewCombo("ComboBackupType", {"No backups", "Single .bak file",
                                                 "Single ~ file", "Numbered .bak files",
                                                 "Numbered file names", "Same file name",
                                                 "Path with placeholders", "Undo history only"});
  LabelBackupDest = NewLabel("LabelBackupDest", "Backup destination:");
  ComboBackupDest = NewCombo("ComboBackupDest", {"Same folder as the file", "Single folder",
                                                 "Folder tree", "Zip archive",
                                                 "Numbered zip archives"});
  LabelBackupLocation = NewLabel("LabelBackupLocation", "Backup location:");
  ComboBackupLocation = NewHistoryCombo("ComboBackupLocation", {});
  BtnBackupLocation = Named(new QPushButton("..."), "BtnBackupLocation");

  LabelComments = NewLabel("LabelComments", "Comments:");
  // Set up by hand because it is a StringEditorWidget, which NewBox does not make. It gets the
  // same kind of undo list, in slot 8, plus the parser that reports clicks on web and mail links.
  EditComments = Named(new StringEditorWidget, "EditComments");
  UndoLists[8] = std::make_unique<TUndoBase>();
  EditComments->Control().SetUndo(UndoLists[8].get());
  EditComments->Control().SetSyntaxParser(SyntaxParserURL.get());
  EditComments->Control().WantTabs = false;
  // The dividing lines go through Named as well, so the layout can place and hide them like any
  // other control.
  auto bevel = [&](const char* name) {
    auto* line = Named(new QFrame, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
  };
  Bevel1 = bevel("Bevel1");
  Bevel2 = bevel("Bevel2");
  Bevel3 = bevel("Bevel3");
  Bevel4 = bevel("Bevel4");
  for (QToolButton* history : {BtnHistorySearchText, BtnHistoryExtraText, BtnHistorySectionText}) {
    history->setText("...");
    history->setAutoRaise(true);
  }
}

// Loads another action into the object the pane already holds rather than replacing that object.
// The controls are refreshed afterwards, since they would otherwise go on showing the previous
// action.
void TFrameAction::SetAction(const TScandroftAction& action) {
  FAction->Assign(action);
  ActionToControls();
}

// Selects the faulty part of a box's text and brings the box into view. The box is found by its
// name in FControls; an unknown name, or one of a control that is not an editor box, does nothing.
void TFrameAction::ShowFaultyText(int, const std::string& editBox, int startPos, int endPos) {
  auto it = FControls.find(editBox);
  auto* box = it == FControls.end() ? nullptr : dynamic_cast<EditorControlWidget*>(it->second);
  if (!box) return;
  TVXCustomEditorControl& control = box->Control();
  // A box without data counts as empty, which turns both offsets into 0.
  const std::int64_t size = control.GetData() ? control.GetData()->Size : 0;
  const std::int64_t a = std::clamp<std::int64_t>(startPos, 0, size);
  // The end is held between the start and the size, so the range stays inside the text and is
  // never reversed. With 10 characters, 4 to 50 becomes 4 to 10, and 12 to 15 becomes the empty
  // range 10 to 10.
  const std::int64_t b = std::clamp<std::int64_t>(endPos, a, size);
  control.SetCaretOffset(b);
  control.SelectOffsets(false, a, b);
  // The panel may be taller than the view, so the box is scrolled to before it takes the focus.
  FScroll->ensureWidgetVisible(box);
  box->setFocus();
}

void TFrameAction::UpdateCommands() {
  const bool running = Form().Running();
  // Starting needs a form that neither runs an action nor is busy otherwise. Abort follows the run
  // alone, so while the form is busy without a run all four commands are disabled.
  const bool idle = !running && !Form().Busy();
  ActionPreview->setEnabled(idle);
  ActionExecute->setEnabled(idle);
  ActionQuickExecute->setEnabled(idle);
  ActionAbort->setEnabled(running);
  UpdateEditCommands();
}

// Passes colours and editor settings on to parsers and boxes. The link parser takes the syntax
// colours, the others the regex colours. Without preferences nothing is changed, and no new layout
// is made either.
void TFrameAction::ApplyPreferences() {
  const TScandroftPrefs* prefs = Prefs();
  if (!prefs) return;
  SyntaxParserURL->AssignColors(prefs->GetSyntaxColors());
  for (TSyntaxParser* p : std::initializer_list<TSyntaxParser*>{
           SyntaxParserLiteral.get(), SyntaxParserRegex.get(), SyntaxParserRegexReplace.get(),
           SyntaxParserLiteralList.get(), SyntaxParserLiteralListExtra.get(),
           SyntaxParserLiteralListSection.get(), SyntaxParserRegexList.get(),
           SyntaxParserRegexListExtra.get(), SyntaxParserRegexListSection.get()})
    p->AssignColors(prefs->GetRegexColors());
  for (TPart part : {ptMain, ptExtra, ptSection})
    for (FileEditorWidget* box : Boxes(part)) prefs->ApplyToRegexEditor(box->Control());
  prefs->ApplyToRegexLine(EditComments->Control());
  // Layout comes last because Measure asks the controls for their size hints, which should be
  // those after the settings were applied.
  if (FScroll) ArrangeControls();
}

void TFrameAction::SetLargeIcons(bool large) {
  for (TFrameSearchList* list : {ListSearch, ListExtra, ListSection}) list->SetLargeIcons(large);
  if (FScroll) ArrangeControls();
}

// The captions depend on the action type and the target type, so this has to run again whenever
// either of them changes in FAction.
void TFrameAction::UpdateActionTypeCaptions() {
  const TRunCaptions captions = RunButtonCaptions(FAction->ActionType, FAction->TargetType);
  TToolbarLink* execute = nullptr;
  TToolbarLink* quick = nullptr;
  Form().FindActionButtonLinks(execute, quick);
  // A link the toolbar no longer shows is skipped; the commands keep theirs.
  if (execute) execute->SetUserCaption(QString::fromStdString(captions.Execute));
  if (quick) quick->SetUserCaption(QString::fromStdString(captions.QuickExecute));
}

bool TFrameAction::CheckPlaceholder(const WideString& text) const {
  const TScandroftPrefs* prefs = Prefs();
  // Without preferences placeholders count as switched on. The setting is read at each call and
  // not stored.
  return IsBoxPlaceholder(text, !prefs || prefs->ExpandPlaceholders, *FPathExtracter);
}

void TFrameAction::OpenCommentLink(const WideString& link, bool mail) {
  // Comments come from shared action and library files: only web and mail
  // addresses open, each as one argument to the desktop's handler.
  std::string url = WideToUtf8(link);
  // Compares without regard to case, but lowers only the link's side, so a prefix must be written
  // in lower case. The cast matters because tolower is undefined for negative values, which bytes
  // of non-ASCII UTF-8 text are where char is signed.
  auto startsWith = [&](const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (url.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (mail) {
    if (!startsWith("mailto:")) url = "mailto:" + url;
  } else if (startsWith("www.")) {
    url = "http://" + url;
  }
  OpenWebLink(url);
}

// ---- Layout ----

TActionMeasures TFrameAction::Measure() const {
  // The numbers are taken afresh from the size hints each time, so a changed font or style is
  // reflected in the next layout without anything to invalidate.
  TActionMeasures m;
  const int labelHeight = LabelActionType->sizeHint().height();
  m.L = labelHeight + 3;
  // The taller of the two kinds of box, so that both fit into the same height.
  m.C = std::max(ComboActionType->sizeHint().height(), SpinDimensions->sizeHint().height());
  m.K = CheckDotAll->sizeHint().height();
  m.G = 6;
  m.M = 8;
  // Wide enough for the sectioning captions and for at least 30 average characters. At 7 pixels a
  // character the floor is 210; a combo box that asks for 260 makes it 260.
  m.W = std::max(ComboSectionType->sizeHint().width(), fontMetrics().averageCharWidth() * 30);
  m.B = BtnTargetLocation->sizeHint().height() + 6;
  m.HistoryButton = labelHeight + 4;
  m.HScrollBar = FScroll->horizontalScrollBar()->sizeHint().height();
  // The hint is there whether or not the bar is showing, so the result does not change when the
  // bar appears or goes.
  m.VScrollBar = FScroll->verticalScrollBar()->sizeHint().width();
  return m;
}

// The width at which three columns fit side by side. With M = 8, W = 210 and a scroll bar of 14
// this is 3 * 218 + 16 + 14 = 684.
int TFrameAction::ColumnsWidth() const {
  const TActionMeasures m = Measure();
  // A vertical scroll bar may show beside them, and the panel has a frame.
  return 3 * (m.M + m.W) + 2 * m.M + m.VScrollBar;
}

TActionHeights TFrameAction::Heights() const {
  const TActionMeasures m = Measure();
  // Computed for the fixed three-column width and a height of 0, not for the present size. The
  // heights therefore do not depend on how the pane is being resized, and nothing is moved here.
  const TActionLayout layout = ComputeActionLayout(*FAction, m, ColumnsWidth(), 0);
  const int bar = FToolBar->sizeHint().height();
  // Three results, all including the toolbar: the whole height, the height that ends just above
  // the comments, and the row ends filled in below. With a toolbar of 30, the comments label at
  // 400 and G = 6, the second is 424.
  TActionHeights heights{bar + layout.ContentHeight, bar + layout["LabelComments"].Top - m.G, {}};
  // A visible label marks the top of a row, so the row above it ends one gap higher. Labels side
  // by side give the same value: tops 40, 40 and 90 with a toolbar of 30 and G = 6 give 64, 64 and
  // 114.
  for (const auto& [name, place] : layout.Places)
    if (place.Visible && name.starts_with("Label")) heights.RowEnds.push_back(bar + place.Top - m.G);
  // unique removes only neighbours that are equal, so the values must be sorted first; 64, 64, 114
  // then becomes 64, 114.
  std::sort(heights.RowEnds.begin(), heights.RowEnds.end());
  heights.RowEnds.erase(std::unique(heights.RowEnds.begin(), heights.RowEnds.end()),
                        heights.RowEnds.end());
  return heights;
}

// Lays the pane out for the present size of the scroll area, then tells the listener if the needed
// heights changed. A plain resize leaves them alone, because Heights works with its own fixed
// width.
void TFrameAction::ArrangeControls() {
  if (!FScroll) return;
  FLayout = ComputeActionLayout(*FAction, Measure(), FScroll->width(), FScroll->height());
  ApplyLayout(FLayout);
  const TActionHeights now = Heights();
  // The new heights are stored before the listener is called. If it resizes the pane and so leads
  // back here, the comparison finds them equal and the calls do not go round in a circle.
  const TActionHeights before = std::exchange(FHeights, now);
  // While the stored whole height is still 0 there is nothing to compare with, so that layout
  // sends no notice.
  if (before.Whole > 0 && !(before == now) && OnHeightsChanged) OnHeightsChanged();
}

// Moves, shows and enables the controls as the computed layout says. Places are matched to
// controls by name, and a place without a control is skipped.
void TFrameAction::ApplyLayout(const TActionLayout& layout) {
  for (const auto& [name, place] : layout.Places) {
    auto it = FControls.find(name);
    if (it == FControls.end()) continue;
    QWidget* w = it->second;
    // A hidden control keeps its old geometry; it gets a new one when a layout shows it again.
    if (place.Visible) w->setGeometry(place.Left, place.Top, place.Width, place.Height);
    w->setVisible(place.Visible);
    // A negative value means the layout has no say and the present state stays; 0 disables and 1
    // enables.
    if (place.Enabled >= 0) w->setEnabled(place.Enabled == 1);
  }
  static const char* const kInvertHints[] = {
      "<B>Invert Search Results</B><BR><BR>\r\nTurn on to treat sections in which the search "
      "item cannot be found as search matches, and treat sections in which the search item can "
      "be found as not having matched.<BR>\r\nIf you turn on both \"invert search results\" and "
      "\"match whole sections\", sections which are matched only partially, or not at all, by "
      "the search item, are treated as search matches.",
      "<B>Invert Search Results</B><BR><BR>\r\nTurn on to list files in which the search item "
      "cannot be found.<BR>",
      "<B>Invert Search Results</B><BR><BR>\r\nTurn on to list files in which none of the search "
      "items can be found.<BR>\r\nTurn on both \"invert search results\" and \"list only files "
      "matching all items\" to list files in which some, but not all of the search items can be "
      "found, in addition to files in which none of the search items can be found."};
  // InvertResultsHint is the index into the three texts above and must be 0 to 2: 0 speaks of
  // sections, 1 of files without the search item, 2 of files without any item of a list.
  CheckInvertResults->setStatusTip(kInvertHints[layout.InvertResultsHint]);
  // The scroll area does not size the panel itself, so its scroll range follows from this call.
  FPanel->resize(layout.ContentWidth, layout.ContentHeight);
  // Each layout shows other boxes: their Alt keys follow.
  Form().AssignAllMnemonics();
}

}  // namespace scandroft
