// The pages of the preferences dialog: their controls and hints.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "ui/encoding_list.h"
#include "ui/qt/color_button.h"
#include "ui/qt/prefs_form.h"

namespace scandroft {

namespace {

// The box has no parent yet. Adding it to the layout of a page makes the page its owner, so a box
// that is created but never added would leak. The object name is for lookups by name and for style
// sheets; the user sees the title.
QGroupBox* Group(const char* name, const QString& title) {
  auto* group = new QGroupBox(title);
  group->setObjectName(name);
  return group;
}

// Returns the pointer with its own type, so that one expression can create a widget, name it and
// store it in a typed member. setObjectName() keeps a copy of the text, so the name may come from
// a temporary buffer, as it does in MakeColorPage().
template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The element names of a definitions list and its four buttons.
struct TListNames {
  // The callers fill these by position, without field names. They are all of the same type, so a
  // changed order here would still compile and give the buttons each other's names.
  const char* List;
  const char* New;
  const char* Delete;
  const char* MoveUp;
  const char* MoveDown;
};

// A definitions list with New, Delete, Move up and Move down beside it.
void MakeListWithButtons(QGroupBox* box, const TListNames& names, QListWidget*& list,
                         QPushButton*& add, QPushButton*& del, QPushButton*& up,
                         QPushButton*& down) {
  // The layout is installed on the box, so the widgets added below become children of the box. The
  // four button parameters are references to members of the form and have one type: the caller
  // must pass them in the order New, Delete, Move up, Move down. The members are set when this
  // returns, so the caller can use them at once, for a hint or a connection.
  auto* l = new QGridLayout(box);
  list = Named(new QListWidget, names.List);
  add = Named(new QPushButton("&New"), names.New);
  del = Named(new QPushButton("&Delete"), names.Delete);
  up = Named(new QPushButton("Move &up"), names.MoveUp);
  down = Named(new QPushButton("Move do&wn"), names.MoveDown);
  // The list spans rows 0 to 4 of column 0, while the four buttons take rows 0 to 3 of column 1.
  // Row 4 therefore has no button beside the list.
  l->addWidget(list, 0, 0, 5, 1);
  int row = 0;
  for (QPushButton* button : {add, del, up, down}) l->addWidget(button, row++, 1);
}

// For radios that each have a member of their own; RadioGroup() below is for choices that are read
// through the group. The group makes the radios exclusive and knows this one by the given id, but
// does not own it: the widget that holds the layout does.
QRadioButton* Radio(QButtonGroup* group, QLayout* layout, const char* name, const QString& text,
                    int id) {
  auto* radio = Named(new QRadioButton(text), name);
  group->addButton(radio, id);
  layout->addWidget(radio);
  return radio;
}

// Radio items for one value each, in a group box.
QGroupBox* RadioGroup(QButtonGroup*& group, QObject* owner, const char* name, const QString& title,
                      const QStringList& items) {
  // The box and the button group get the same object name; a lookup by name has to tell them apart
  // by type. The box is returned for the page's layout, and the group goes out through the
  // reference. The group belongs to the owner, not to the box.
  QGroupBox* box = Group(name, title);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(owner);
  group->setObjectName(name);
  for (int i = 0; i < items.size(); ++i) {
    auto* radio = new QRadioButton(items[i]);
    // The name is built from the group's name and the position: the second item of
    // RadioCaretShape, "Block", becomes RadioCaretShapeItem1.
    radio->setObjectName(QString("%1Item%2").arg(name).arg(i));
    // The id is the position in the items, so checkedId() and idClicked() speak of 0, 1, 2 and so
    // on. Without an explicit id Qt would hand out negative ones. Inserting or reordering items at
    // a caller changes what each id means to the code that reads the group.
    group->addButton(radio, i);
    layout->addWidget(radio);
  }
  return box;
}

// Two kinds of editor in one place. A one-line editor gets no returns and stays between 28 and 64
// pixels high; the other kind takes returns, is at least 110 pixels high and has no upper limit.
// Callers may change the limits afterwards, as MakeColorPage() does.
StringEditorWidget* SampleEditor(const char* name, bool oneLine) {
  auto* editor = Named(new StringEditorWidget, name);
  editor->Control().WantTabs = false;
  editor->Control().WantReturns = !oneLine;
  editor->setMinimumHeight(oneLine ? 28 : 110);
  // A list without line breaks wraps onto a few lines at most.
  if (oneLine) editor->setMaximumHeight(64);
  return editor;
}

}  // namespace

// Makes the empty hint panel of one page; the page's maker stores it in the member for that page
// and places it. The minimum height keeps room for a hint while the label is still empty.
QLabel* TFormScandroftPrefs::MakeAssistant() {
  auto* label = new QLabel;
  // What is shown here is read as HTML, so a literal < or & in a text must be escaped before it is
  // set.
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFrameShape(QFrame::StyledPanel);
  label->setMinimumHeight(70);
  label->setMargin(6);
  // A label does not paint a background of its own by default; without this the Window colour set
  // below would not show.
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  // Background and text colour are set together. With only the pale background fixed, a dark
  // desktop theme would put its light text on it.
  palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE8));
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  return label;
}

// The text travels with the widget as its status tip, and the form is installed as event filter,
// so eventFilter() sees the widget's events before the widget does. The text is stored as it is,
// without formatting, so percent signs such as those in %FILENAME% or %1 stay literal. A second
// call for the same widget replaces the text and does not filter its events twice.
void TFormScandroftPrefs::Hint(QWidget* widget, const char* hint) {
  widget->setStatusTip(QString::fromUtf8(hint));
  widget->installEventFilter(this);
}

// Like the other page makers, this sets the form's control members as it goes. Those pointers have
// no initial value in the class, so the makers must run before anything reads or fills the
// controls. The page comes back without a parent, and the caller has to give it one.
QWidget* TFormScandroftPrefs::MakeOperationPage() {
  // Two columns, so that every group shows without scrolling.
  auto* page = new QWidget;
  // Top to bottom: the two columns, a stretch, and the hint panel across the full width. The
  // variable layout is the left column, right is the other.
  auto* outer = new QVBoxLayout(page);
  auto* columns = new QHBoxLayout;
  auto* layout = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // Equal stretch factors share the width evenly between the columns, whatever the length of the
  // captions in each.
  columns->addLayout(layout, 1);
  columns->addLayout(right, 1);
  outer->addLayout(columns);
  QGroupBox* remember = Group("GroupRemember", "Remember between sessions");
  {
    auto* l = new QVBoxLayout(remember);
    // No member points to this group; the form owns it as its parent and so keeps it alive. The
    // choice is available from the three radio members.
    auto* group = new QButtonGroup(this);
    RadioRememberNone = Radio(group, l, "RadioRememberNone", "&Nothing", 0);
    RadioRememberSearchTerms = Radio(group, l, "RadioRememberSearchTerms", "&Search terms", 1);
    RadioRememberFileSelActionFiles =
        Radio(group, l, "RadioRememberFileSelActionFiles",
              "Search terms, &file selection and action files", 2);
    // One hint on the box serves the three radios. The filter is on the box alone, so
    // eventFilter() gets the events sent to the box and not those sent to a radio inside it.
    Hint(remember,
         "Remember|What Scandroft restores when it starts again: nothing, the search and "
         "replacement texts, or also the file selection and the open action files.");
  }
  layout->addWidget(remember);

  QGroupBox* exclusion = Group("GroupPermanentExclusion", "Always exclude");
  {
    auto* l = new QVBoxLayout(exclusion);
    EditPermanentExclusion = SampleEditor("EditPermanentExclusion", true);
    CheckPermanentExclusionRegex =
        Named(new QCheckBox("The exclusion is a &regular expression"), "CheckPermanentExclusionRegex");
    l->addWidget(EditPermanentExclusion);
    l->addWidget(CheckPermanentExclusionRegex);
    Hint(EditPermanentExclusion,
         "Permanent exclusion|Files and folders whose names match are never searched, "
         "whatever the file selection says; masks separated by semicolons.");
    Hint(CheckPermanentExclusionRegex,
         "Regular expression|The exclusion is one regular expression, not a list of masks.");
  }
  layout->addWidget(exclusion);
  QGroupBox* myDocs = Group("GroupMyDocs", "Open and save dialogs start in");
  {
    auto* l = new QGridLayout(myDocs);
    // The two radios sit in a grid beside other controls, so they are added to the group directly
    // and not through Radio(). They get no ids of their own choosing, and Qt gives them negative
    // ones: tell the choice by isChecked() on the members, not by comparing checkedId() with 0 or
    // 1.
    auto* group = new QButtonGroup(this);
    RadioMyDocs = Named(new QRadioButton("This &folder:"), "RadioMyDocs");
    RadioLastFolder = Named(new QRadioButton("The &last folder used"), "RadioLastFolder");
    group->addButton(RadioMyDocs);
    group->addButton(RadioLastFolder);
    EditMyDocs = Named(new QLineEdit, "EditMyDocs");
    BtnMyDocs = Named(new QPushButton("&Browse..."), "BtnMyDocs");
    l->addWidget(RadioMyDocs, 0, 0);
    l->addWidget(EditMyDocs, 0, 1);
    l->addWidget(BtnMyDocs, 0, 2);
    // Spans the three columns, so that its caption does not widen the first one and push the
    // folder field to the right.
    l->addWidget(RadioLastFolder, 1, 0, 1, 3);
    Hint(EditMyDocs, "Documents folder|The folder the open and save dialogs start in.");
    Hint(BtnMyDocs, "Browse|Pick the documents folder.");
    // The lambda drops the checked flag that clicked() carries. Passing this as the context ends
    // the connection when the form is destroyed.
    connect(BtnMyDocs, &QPushButton::clicked, this, [this] { BtnMyDocsClick(); });
  }
  layout->addWidget(myDocs);
  // Takes the spare height when the right column is the taller one, so that the groups stay
  // together at the top. The right column ends in a stretch for the same reason.
  layout->addStretch();

  QGroupBox* operation = Group("GroupOperation", "Running actions");
  {
    auto* l = new QVBoxLayout(operation);
    CheckExpandPlaceholders = Named(new QCheckBox("E&xpand path placeholders in search and "
                                                  "replacement texts"),
                                    "CheckExpandPlaceholders");
    CheckPreserveFileDate = Named(new QCheckBox("&Keep the modification date of changed files"),
                                  "CheckPreserveFileDate");
    CheckUseRecycleBin = Named(new QCheckBox("&Deleting actions move files to the trash"),
                               "CheckUseRecycleBin");
    l->addWidget(CheckExpandPlaceholders);
    l->addWidget(CheckPreserveFileDate);
    l->addWidget(CheckUseRecycleBin);
    Hint(CheckExpandPlaceholders,
         "Path placeholders|Placeholders such as %FILENAME% in search and replacement texts "
         "are replaced by the path of the file being searched.");
    Hint(CheckPreserveFileDate,
         "Keep dates|A file that an action changes keeps its modification date.");
    Hint(CheckUseRecycleBin, "Trash|Files that an action deletes go to the trash.");
  }
  right->addWidget(operation);

  // The order of these texts fixes the ids in RadioBackup: "Single .bak file" is 0 and "Undo
  // history" is 4. Append new kinds at the end, or change the code that converts the ids along
  // with the list.
  QGroupBox* backup = RadioGroup(RadioBackup, this, "RadioBackup", "Default backup for new actions",
                                 {"Single .bak file", "Single ~ file", "Numbered .bak files",
                                  "Numbered names", "Undo history"});
  Hint(backup, "Backups|The backup type a new action starts with.");
  right->addWidget(backup);

  QGroupBox* results = Group("GroupResults", "Results");
  {
    auto* l = new QVBoxLayout(results);
    CheckShowBackup = Named(new QCheckBox("Show each file's &backup"), "CheckShowBackup");
    CheckShowSkippedBinary =
        Named(new QCheckBox("List binary files that were &skipped"), "CheckShowSkippedBinary");
    CheckResultsRelativePaths =
        Named(new QCheckBox("Paths &relative to the searched folder"), "CheckResultsRelativePaths");
    CheckResultsFold = Named(new QCheckBox("&Fold the results of each file"), "CheckResultsFold");
    for (QCheckBox* box :
         {CheckShowBackup, CheckShowSkippedBinary, CheckResultsRelativePaths, CheckResultsFold})
      l->addWidget(box);
    Hint(CheckShowBackup, "Backups in the results|The results list the backup of each file.");
    Hint(CheckShowSkippedBinary,
         "Skipped files|The results list binary files that were not searched.");
    Hint(CheckResultsRelativePaths,
         "Relative paths|The results show paths relative to the searched folder.");
    Hint(CheckResultsFold, "Folding|The results of each file can be folded away.");
  }
  right->addWidget(results);
  right->addStretch();
  // Keeps the hint panel at the bottom edge when the dialog is higher than the columns need.
  outer->addStretch();
  AssistantOperation = MakeAssistant();
  outer->addWidget(AssistantOperation);
  return page;
}

QWidget* TFormScandroftPrefs::MakeFileSelPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  QGroupBox* fileSel = Group("GroupFileSel", "Searching folders");
  {
    auto* l = new QVBoxLayout(fileSel);
    CheckHiddenFiles = Named(new QCheckBox("Include &hidden files and folders"), "CheckHiddenFiles");
    CheckNetworkGlob = Named(new QCheckBox("Search the &network"), "CheckNetworkGlob");
    CheckNetworkWorkgroup =
        Named(new QCheckBox("Only the computers of my &workgroup"), "CheckNetworkWorkgroup");
    l->addWidget(CheckHiddenFiles);
    l->addWidget(CheckNetworkGlob);
    l->addWidget(CheckNetworkWorkgroup);
    Hint(CheckHiddenFiles, "Hidden files|Folders are searched with their hidden files.");
    Hint(CheckNetworkGlob, "Network|The file selector also lists the network's shares.");
    Hint(CheckNetworkWorkgroup,
         "Workgroup|Only the computers of your own workgroup are listed.");
    // The workgroup choice narrows the network search, so it can be changed only while that is on.
    // Disabling the box leaves its check mark as it was, and the choice is there again when the
    // network is switched back on. There is no test of FFilling here because toggled() also comes
    // from setChecked(), and the box should follow a value the form loads as well as a click.
    connect(CheckNetworkGlob, &QCheckBox::toggled, this,
            [this](bool on) { CheckNetworkWorkgroup->setEnabled(on); });
  }
  layout->addWidget(fileSel);
  layout->addStretch();
  AssistantFileSel = MakeAssistant();
  layout->addWidget(AssistantFileSel);
  return page;
}

QWidget* TFormScandroftPrefs::MakeDataFormatPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  QGroupBox* defaults = Group("GroupDataFormatDefault", "Files no definition matches");
  {
    auto* l = new QGridLayout(defaults);
    ComboDataFormatDefault = Named(new QComboBox, "ComboDataFormatDefault");
    // Nothing comes before the encodings in this combo, so its index is the index in the encoding
    // list. The combo for the selected definition differs from this by one.
    for (int i = 0; i < kEncodingListCount; ++i)
      ComboDataFormatDefault->addItem(QString::fromStdString(EncodingListCaption(i)));
    CheckDataFormatBinaryDefault =
        Named(new QCheckBox("Read binary files as &bytes"), "CheckDataFormatBinaryDefault");
    CheckDataFormatUnicodeDefault =
        Named(new QCheckBox("Detect &Unicode"), "CheckDataFormatUnicodeDefault");
    l->addWidget(ComboDataFormatDefault, 0, 0, 1, 2);
    l->addWidget(CheckDataFormatBinaryDefault, 1, 0);
    l->addWidget(CheckDataFormatUnicodeDefault, 1, 1);
    Hint(ComboDataFormatDefault,
         "Default encoding|How files are read that no definition below matches.");
  }
  layout->addWidget(defaults);

  // The caption tells the user that order counts, which is why this list has buttons to move a
  // definition up and down.
  QGroupBox* list = Group("GroupDataFormats", "Text encoding definitions (the first match decides)");
  {
    MakeListWithButtons(list,
                        {"ListDataFormats", "BtnDataFormatNew", "BtnDataFormatDelete",
                         "BtnDataFormatMoveUp", "BtnDataFormatMoveDown"},
                        ListDataFormats, BtnDataFormatNew, BtnDataFormatDelete, BtnDataFormatMoveUp,
                        BtnDataFormatMoveDown);
    Hint(ListDataFormats,
         "Definitions|Each definition says how the files its masks match are read and saved. "
         "The first definition that matches a file decides.");
  }
  layout->addWidget(list);

  QGroupBox* settings = Group("GroupDataFormatSettings", "Selected definition");
  {
    auto* l = new QGridLayout(settings);
    LabelDataFormatLabel = Named(new QLabel("&Caption:"), "LabelDataFormatLabel");
    LabelDataFormatFileMask = Named(new QLabel("File &masks:"), "LabelDataFormatFileMask");
    LabelDataFormat = Named(new QLabel("&Encoding:"), "LabelDataFormat");
    EditDataFormatLabel = Named(new QLineEdit, "EditDataFormatLabel");
    EditDataFormatFileMask = Named(new QLineEdit, "EditDataFormatFileMask");
    ComboDataFormat = Named(new QComboBox, "ComboDataFormat");
    // This extra first item shifts the encodings by one: entry 0 of the encoding list is item 1
    // here, and the last one is item kEncodingListCount. Code that converts between this combo and
    // the list must allow for the shift; ComboDataFormatDefault has none.
    ComboDataFormat->addItem("Binary file");
    for (int i = 0; i < kEncodingListCount; ++i)
      ComboDataFormat->addItem(QString::fromStdString(EncodingListCaption(i)));
    // The buddy is what makes the mnemonic in a label work: the underlined letter then moves the
    // focus to the field. The field must exist before it can be named as buddy.
    LabelDataFormatLabel->setBuddy(EditDataFormatLabel);
    LabelDataFormatFileMask->setBuddy(EditDataFormatFileMask);
    LabelDataFormat->setBuddy(ComboDataFormat);
    CheckDataFormatXML = Named(new QCheckBox("Read the encoding of &XML files"), "CheckDataFormatXML");
    CheckDataFormatBinary = Named(new QCheckBox("Read binary files as b&ytes"), "CheckDataFormatBinary");
    CheckDataFormatUnicode = Named(new QCheckBox("Detect Unic&ode"), "CheckDataFormatUnicode");
    CheckDataFormatWriteBOM =
        Named(new QCheckBox("Write a byte &order mark"), "CheckDataFormatWriteBOM");
    // Three columns: labels in the first, fields across the other two, and below them the four
    // check boxes in pairs in columns 1 and 2, in line with the fields.
    l->addWidget(LabelDataFormatLabel, 0, 0);
    l->addWidget(EditDataFormatLabel, 0, 1, 1, 2);
    l->addWidget(LabelDataFormatFileMask, 1, 0);
    l->addWidget(EditDataFormatFileMask, 1, 1, 1, 2);
    l->addWidget(LabelDataFormat, 2, 0);
    l->addWidget(ComboDataFormat, 2, 1, 1, 2);
    l->addWidget(CheckDataFormatXML, 3, 1);
    l->addWidget(CheckDataFormatBinary, 3, 2);
    l->addWidget(CheckDataFormatUnicode, 4, 1);
    l->addWidget(CheckDataFormatWriteBOM, 4, 2);
    Hint(EditDataFormatFileMask,
         "File masks|The files this definition applies to, such as *.txt;*.log; masks with "
         "a / test the whole path.");
    Hint(ComboDataFormat, "Encoding|How the files are read when nothing else decides.");
    Hint(CheckDataFormatXML,
         "XML|An XML declaration's encoding decides for the files that have one.");
    Hint(CheckDataFormatBinary, "Binary|Files that look binary are read as bytes.");
    Hint(CheckDataFormatUnicode,
         "Unicode|A byte order mark or Unicode text decides the encoding.");
    Hint(CheckDataFormatWriteBOM,
         "Byte order mark|Files saved in a Unicode encoding start with a byte order mark.");
  }
  layout->addWidget(settings);
  // No stretch goes before the panel on this page: the definitions list can grow, and it takes the
  // spare height.
  AssistantDataFormat = MakeAssistant();
  layout->addWidget(AssistantDataFormat);
  return page;
}

QWidget* TFormScandroftPrefs::MakeAppearancePage() {
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);
  QGroupBox* regex = Group("GroupRegex", "Search and replacement boxes");
  {
    auto* l = new QVBoxLayout(regex);
    CheckRegexShowSpaces = Named(new QCheckBox("Show &spaces and tabs"), "CheckRegexShowSpaces");
    CheckRegexShowParas = Named(new QCheckBox("Show &line breaks"), "CheckRegexShowParas");
    BtnRegexFont = Named(new QPushButton("&Font..."), "BtnRegexFont");
    l->addWidget(CheckRegexShowSpaces);
    l->addWidget(CheckRegexShowParas);
    l->addWidget(BtnRegexFont);
    Hint(BtnRegexFont, "Font|The font of the search and replacement boxes.");
  }
  QGroupBox* edit = Group("GroupEdit", "Editor and results");
  {
    auto* l = new QGridLayout(edit);
    CheckEditShowSpaces = Named(new QCheckBox("Show s&paces and tabs"), "CheckEditShowSpaces");
    CheckEditShowParas = Named(new QCheckBox("Show line b&reaks"), "CheckEditShowParas");
    SpinTabSize = Named(new QSpinBox, "SpinTabSize");
    // Qt's default range is 0 to 99, so this must be set before a value is. The spin box also
    // clamps values set from code: a stored size of 0 would show as 1, and 40 as 32. Keep the
    // range in step with the hint below.
    SpinTabSize->setRange(1, 32);
    auto* tabLabel = new QLabel("&Tab size:");
    tabLabel->setBuddy(SpinTabSize);
    BtnEditFont = Named(new QPushButton("F&ont..."), "BtnEditFont");
    l->addWidget(CheckEditShowSpaces, 0, 0, 1, 2);
    l->addWidget(CheckEditShowParas, 1, 0, 1, 2);
    l->addWidget(tabLabel, 2, 0);
    l->addWidget(SpinTabSize, 2, 1);
    l->addWidget(BtnEditFont, 3, 0, 1, 2);
    Hint(SpinTabSize, "Tab size|How many columns a tab advances to, from 1 to 32.");
    Hint(BtnEditFont, "Font|The font of the editor and the results; fixed-pitch fonts only.");
  }
  // The ids follow the order of the texts: 0 bar, 1 block, 2 block when typing over. The blinking
  // group below counts the same way: 0 steady, 1 blinking, 2 alternating.
  QGroupBox* shape = RadioGroup(RadioCaretShape, this, "RadioCaretShape", "Caret shape",
                                {"Bar", "Block", "Block when typing over"});
  QGroupBox* blinking = RadioGroup(RadioCaretBlinking, this, "RadioCaretBlinking", "Caret blinking",
                                   {"Steady", "Blinking", "Alternating colours"});
  Hint(shape, "Caret shape|A bar, a block, or a block only while typing over text.");
  Hint(blinking, "Caret blinking|Steady, blinking, or alternating between two colours.");
  QGroupBox* colors = Group("GroupColorCaret", "Caret colours");
  {
    auto* l = new QVBoxLayout(colors);
    BtnColorCaret = Named(new TColorButton, "BtnColorCaret");
    BtnColorCaret->setText("&Caret");
    BtnColorCaretAlternate = Named(new TColorButton, "BtnColorCaretAlternate");
    BtnColorCaretAlternate->setText("&Alternate");
    BtnColorCaretGhost = Named(new TColorButton, "BtnColorCaretGhost");
    BtnColorCaretGhost->setText("&Ghost caret");
    BtnColorCaret->SetDefaultColor(clBlack);
    BtnColorCaretAlternate->SetDefaultColor(clWhite);
    BtnColorCaretGhost->SetDefaultColor(0x0000FF);
    for (TColorButton* b : {BtnColorCaret, BtnColorCaretAlternate, BtnColorCaretGhost}) {
      // Captions of different lengths then start at the same left edge instead of being centred in
      // each button.
      b->setStyleSheet("text-align: left");
      l->addWidget(b);
    }
    Hint(BtnColorCaretGhost,
         "Ghost caret|Where the caret would be in the other half of the hexadecimal editor.");
  }
  layout->addWidget(regex, 0, 0);
  layout->addWidget(edit, 0, 1);
  layout->addWidget(shape, 1, 0);
  layout->addWidget(blinking, 1, 1);
  layout->addWidget(colors, 2, 0);
  // Row 3 holds nothing and is the only row with a stretch factor. It takes the spare height,
  // which keeps the groups at the top and the hint panel in row 4 at the bottom.
  layout->setRowStretch(3, 1);
  AssistantAppearance = MakeAssistant();
  layout->addWidget(AssistantAppearance, 4, 0, 1, 2);
  return page;
}

// Builds one colour page for the kind its model reports. The handlers connected below keep
// references to both w and model and run long after this returns, so both must live as long as the
// form's controls do: pass members, never locals. Each handler changes the model first and then
// has the form show the result, so the model stays the one place that holds the colours.
QWidget* TFormScandroftPrefs::MakeColorPage(TColorPageWidgets& w, TColorPageModel& model,
                                            const QStringList& presets) {
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);
  const QString prefix = model.Kind() == cpRegex     ? "Regex"
                         : model.Kind() == cpResults ? "Results"
                                                     : "Syntax";
  // Kept in a variable because constData() points into this array. The shorter calls below can use
  // a temporary, which lives to the end of its statement, by when Named() has copied the text. For
  // the regex page the group becomes RadioColorRegexPreset and its first radio
  // RadioColorRegexPresetItem0.
  const QByteArray presetName = ("RadioColor" + prefix + "Preset").toUtf8();
  QGroupBox* preset = RadioGroup(w.Preset, this, presetName.constData(), "Colours", presets);
  w.List = Named(new QListWidget, ("ListColor" + prefix).toUtf8().constData());
  w.BtnColor = Named(new TColorButton, ("BtnColor" + prefix + "Color").toUtf8().constData());
  w.BtnColor->setText("&Background");
  w.BtnColor->SetDefaultColor(clWindow);
  w.BtnText = Named(new TColorButton, ("BtnColor" + prefix + "Text").toUtf8().constData());
  w.BtnText->setText("&Text");
  w.BtnText->SetDefaultColor(clWindowText);
  w.CheckBold = Named(new QCheckBox("B&old"), ("CheckColor" + prefix + "Bold").toUtf8().constData());
  w.CheckItalic =
      Named(new QCheckBox("&Italic"), ("CheckColor" + prefix + "Italic").toUtf8().constData());
  w.CheckUnderline = Named(new QCheckBox("&Underline"),
                           ("CheckColor" + prefix + "Underline").toUtf8().constData());
  auto* item = new QVBoxLayout;
  for (QWidget* c : std::initializer_list<QWidget*>{w.BtnColor, w.BtnText, w.CheckBold,
                                                     w.CheckItalic, w.CheckUnderline})
    item->addWidget(c);
  item->addStretch();
  layout->addWidget(preset, 0, 0);
  layout->addWidget(w.List, 0, 1);
  layout->addLayout(item, 0, 2);
  // Written out rather than built from the prefix, because the syntax page's example breaks the
  // pattern: it is EditSchemeExample.
  const char* exampleName = model.Kind() == cpRegex     ? "EditColorRegexExample"
                            : model.Kind() == cpResults ? "EditColorResultsExample"
                                                        : "EditSchemeExample";
  w.Example = SampleEditor(exampleName, false);
  // Raises the 110 pixels that SampleEditor() set, to show more of the sample text.
  w.Example->setMinimumHeight(150);
  // Row 1 stays free between the controls and the example. The example spans the three columns,
  // and the stretch on row 2 gives it the height the page gains.
  layout->addWidget(w.Example, 2, 0, 1, 3);
  layout->setRowStretch(2, 1);

  // A preset can change the colours of the selected item and of the sample alike, so both are
  // shown again, after the model has taken the preset. idClicked() comes from clicks and not from
  // setChecked().
  connect(w.Preset, &QButtonGroup::idClicked, this, [this, &w, &model](int id) {
    if (FFilling) return;
    model.ClickPreset(id);
    ShowColorItem(w, model);
    RefreshSample(model);
  });
  // Selecting another item changes no colour, so the sample needs no refresh. The signal also
  // comes when code clears or fills the list, with row -1 when no item is current; the FFilling
  // test keeps such changes from moving the model's selection while the form fills the list.
  connect(w.List, &QListWidget::currentRowChanged, this, [this, &w, &model](int row) {
    if (FFilling) return;
    model.SelectItem(row);
    ShowColorItem(w, model);
  });
  // A single callback, not a signal: assigning another one later would replace this. The test of
  // FFilling keeps a colour that is merely being shown from being written back as an edit.
  w.BtnColor->OnChange = [this, &w, &model] {
    if (FFilling) return;
    model.SetBGColor(w.BtnColor->SelectedColor());
    ColorEdited(w, model);
  };
  w.BtnText->OnChange = [this, &w, &model] {
    if (FFilling) return;
    model.SetFGColor(w.BtnText->SelectedColor());
    ColorEdited(w, model);
  };
  // The three style boxes differ only in the flag they set, so one handler serves them through
  // this table. A further style needs a box and a row here.
  const struct {
    QCheckBox* Box;
    TFontStyles Style;
  } styles[] = {{w.CheckBold, fsBold}, {w.CheckItalic, fsItalic}, {w.CheckUnderline, fsUnderline}};
  for (const auto& s : styles) {
    // The style is copied into the lambda because the table is a local that is gone when this
    // function returns. The FFilling test matters here: toggled() also comes from setChecked(), so
    // going from a plain item to a bold one would otherwise count as an edit.
    connect(s.Box, &QCheckBox::toggled, this, [this, &w, &model, style = s.Style](bool on) {
      if (FFilling) return;
      model.SetStyle(style, on);
      ColorEdited(w, model);
    });
  }
  return page;
}

QWidget* TFormScandroftPrefs::MakeEditorsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  QGroupBox* list = Group("GroupEditors", "External editors");
  {
    // The same list and buttons as for the encoding definitions, with the editors' own members.
    // The names and the members are two parallel lists and must stay in the same order.
    MakeListWithButtons(list,
                        {"ListEditors", "BtnEditorNew", "BtnEditorDel", "BtnEditorMoveUp",
                         "BtnEditorMoveDown"},
                        ListEditors, BtnEditorNew, BtnEditorDel, BtnEditorMoveUp, BtnEditorMoveDown);
    Hint(ListEditors,
         "External editors|Programs that the file selector and the results pane offer to open "
         "files with.");
  }
  layout->addWidget(list);
  QGroupBox* settings = Group("GroupEditorSettings", "Selected editor");
  {
    auto* l = new QGridLayout(settings);
    LabelEditorLabel = Named(new QLabel("&Caption:"), "LabelEditorLabel");
    LabelEditorCommand = Named(new QLabel("Co&mmand line:"), "LabelEditorCommand");
    LabelEditorFolder = Named(new QLabel("&Working folder:"), "LabelEditorFolder");
    LabelEditorExtensions = Named(new QLabel("&Extensions:"), "LabelEditorExtensions");
    EditEditorLabel = Named(new QLineEdit, "EditEditorLabel");
    EditEditorCommand = Named(new QLineEdit, "EditEditorCommand");
    EditEditorFolder = Named(new QLineEdit, "EditEditorFolder");
    EditEditorExtensions = Named(new QLineEdit, "EditEditorExtensions");
    CheckEditorDefault = Named(new QCheckBox("Use &by default"), "CheckEditorDefault");
    // Pairs each label with its field, in the order of the rows. The array copies the pointers, so
    // it must come after the widgets have been created and stored in the members.
    const std::pair<QLabel*, QLineEdit*> rows[] = {{LabelEditorLabel, EditEditorLabel},
                                                   {LabelEditorCommand, EditEditorCommand},
                                                   {LabelEditorFolder, EditEditorFolder},
                                                   {LabelEditorExtensions, EditEditorExtensions}};
    int row = 0;
    for (const auto& [label, edit] : rows) {
      label->setBuddy(edit);
      l->addWidget(label, row, 0);
      // The row counts up here, after the label of the same row has used it. Four pairs take rows
      // 0 to 3 and leave row at 4 for the check box below, so another pair in the table moves the
      // check box down by itself.
      l->addWidget(edit, row++, 1);
    }
    l->addWidget(CheckEditorDefault, row, 1);
    Hint(EditEditorCommand,
         "Command line|The program and its arguments; %1 stands for the file, %2 for the line.");
    Hint(EditEditorFolder, "Working folder|The folder the program starts in; empty: the file's.");
    Hint(EditEditorExtensions,
         "Extensions|The files the editor is offered for, such as *.c;*.h; empty or *.*: all.");
    Hint(CheckEditorDefault, "Default|Double clicks open files with this editor.");
  }
  layout->addWidget(settings);
  layout->addStretch();
  AssistantEditors = MakeAssistant();
  layout->addWidget(AssistantEditors);
  return page;
}

}  // namespace scandroft
