/*
 * Runs the preferences dialog as a view over FModel: showing it loads the shared preferences into
 * the model and fills the controls from there, and OK gathers the controls into the model and
 * stores it back. The list pages work in a fixed order, controls to model, model operation, model
 * to controls, so that text still being typed is kept when the selection moves. FFilling marks
 * stretches where code rather than the user changes controls, and handlers that test it return
 * early. The colour samples borrow their parsers, two from this dialog and one from the installed
 * schemes, so they are detached before those can go.
 */
#include "ui/qt/prefs_form.h"

#include <cstdlib>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QShowEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_controls/qt/qt_font.h"
#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/installed_schemes.h"
#include "ui/prefs/prefs.h"
#include "ui/prefs/proxy_settings.h"
#include "ui/qt/color_button.h"
#include "ui/qt/scheme_download_form.h"
#include "ui/qt/small_controls_qt.h"
#include "ui/regex/regex_parsers.h"
#include "ui/results/results_parsers.h"
#include "ui/results/results_preview.h"

namespace scandroft {

namespace {

// The font dialog selects its first listed style when the font names none
// it lists (a regular DejaVu Sans Mono is "Book", the dialog asks for
// "Normal" and lands on "Oblique"): name the family's style of the font's
// own slant and nearest weight.
QFont WithOwnStyleName(QFont font) {
  // An empty best means no match yet, so the first style of the right slant is taken whatever its
  // distance. After that only a strictly smaller distance wins, which keeps the earlier of two
  // equals. For a font of weight 400 and styles of 300, 400 and 700 the distances are 100, 0 and
  // 300, and the second is kept.
  QString best;
  int distance = 0;
  for (const QString& style : QFontDatabase::styles(font.family())) {
    if (QFontDatabase::italic(font.family(), style) != font.italic()) continue;
    const int d = std::abs(QFontDatabase::weight(font.family(), style) - font.weight());
    if (best.isEmpty() || d < distance) {
      best = style;
      distance = d;
    }
  }
  // With no listed style of the font's slant the font goes back unchanged.
  if (!best.isEmpty()) font.setStyleName(best);
  return font;
}

// Three lines; the first holds a literal backslash-r-backslash-n.
constexpr char16_t kRegexSample[] =
    u"literal [charclass\\r\\n] repeat++ ^anchor$\n(?#comment) (1(2(3(4(5(6(7)))))))++\nerror****";

// Both directions use UTF-8, so text that goes from the model to a control and back keeps its
// non-ASCII characters.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Checks the button with this id; the group's exclusivity unchecks the others.
void SetChecked(QButtonGroup* group, int id) {
  if (QAbstractButton* button = group->button(id)) {
    button->setChecked(true);
    return;
  }
  // No item: none checked.
  group->setExclusive(false);
  // An exclusive group refuses to uncheck its checked button, hence the lifted exclusivity around
  // this loop. Afterwards checkedId() gives -1, and that is what ControlsToValues reads back for
  // such a group.
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

}  // namespace

// Builds the controls and wires them up, but reads no preferences: that waits for FormShow, so
// each showing starts from the stored values. The pages are made before the signals are connected,
// because the connections need the controls to exist.
TFormScandroftPrefs::TFormScandroftPrefs(QWidget* parent)
    : QDialog(parent),
      FSyntaxParserRegex(std::make_unique<TSyntaxParserRegex>()),
      FResultsParser(std::make_unique<TSyntaxParserScandroft>()) {
  setObjectName("FormScandroftPrefs");
  setWindowTitle("Preferences");
  Pages = new QTabWidget;
  Pages->setObjectName("Pages");
  // Sheet is a reference to the member, so the table can be written while the pages are still
  // unmade. The loop that adds the tabs must come after the last assignment below, since it
  // dereferences each one. The order here is the tab order.
  const struct {
    QWidget*& Sheet;
    const char* Name;
    const char* Caption;
  } sheets[] = {
      {SheetOperation, "SheetOperation", "&Operation"},
      {SheetFileSel, "SheetFileSel", "&File selection"},
      {SheetDataFormat, "SheetDataFormat", "Text &encodings"},
      {SheetAppearance, "SheetAppearance", "&Appearance"},
      {SheetColorRegex, "SheetColorRegex", "&Regex colours"},
      {SheetColorResults, "SheetColorResults", "Re&sults colours"},
      {SheetColorSyntax, "SheetColorSyntax", "Synta&x colours"},
      {SheetEditors, "SheetEditors", "External e&ditors"},
  };
  SheetOperation = MakeOperationPage();
  SheetFileSel = MakeFileSelPage();
  SheetDataFormat = MakeDataFormatPage();
  SheetAppearance = MakeAppearancePage();
  SheetColorRegex = MakeColorPage(ColorRegex, FModel.RegexPage(),
                                  {"Default", "White on black", "None", "Custom"});
  SheetColorResults =
      MakeColorPage(ColorResults, FModel.ResultsPage(), {"Default", "White on black", "Custom"});
  SheetColorSyntax = MakeColorPage(ColorSyntax, FModel.SyntaxPage(),
                                   {"Default", "White on black", "Classic", "Navy keywords",
                                    "Yellow on navy", "Blue keywords", "Custom"});
  {
    // The scheme controls above the syntax sample.
    auto* layout = static_cast<QGridLayout*>(SheetColorSyntax->layout());
    auto* group = new QWidget;
    group->setObjectName("GroupSchemes");
    auto* l = new QHBoxLayout(group);
    l->setContentsMargins(0, 0, 0, 0);
    ComboSchemes = new QComboBox;
    ComboSchemes->setObjectName("ComboSchemes");
    auto* label = new QLabel("E&xtensions:");
    label->setObjectName("LabelSchemeExtensions");
    EditSchemeExtensions = new QLineEdit;
    EditSchemeExtensions->setObjectName("EditSchemeExtensions");
    label->setBuddy(EditSchemeExtensions);
    BtnSchemesDownload = new QPushButton("Do&wnload...");
    BtnSchemesDownload->setObjectName("BtnSchemesDownload");
    l->addWidget(ComboSchemes, 1);
    l->addWidget(label);
    l->addWidget(EditSchemeExtensions, 2);
    l->addWidget(BtnSchemesDownload);
    // The cast above relies on MakeColorPage giving the page a grid layout. The controls go to row
    // 1 and the assistant to row 3, so these numbers have to be kept in step with the rows that
    // MakeColorPage fills.
    layout->addWidget(group, 1, 0, 1, 3);
    AssistantColorSyntax = MakeAssistant();
    AssistantColorSyntax->setText(
        "<b>Schemes</b><br>Each colouring scheme colours the files whose names match its "
        "extensions. <b>Download</b> installs more schemes and updates the installed ones.");
    layout->addWidget(AssistantColorSyntax, 3, 0, 1, 3);
  }
  SheetEditors = MakeEditorsPage();
  for (const auto& s : sheets) {
    s.Sheet->setObjectName(s.Name);
    Pages->addTab(s.Sheet, s.Caption);
  }

  FScroll = new QScrollArea;
  // Lets the tabs grow with the dialog; scroll bars appear once the view is smaller than the
  // pages' minimum size.
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setWidget(Pages);
  BtnOK = new QPushButton("OK");
  BtnOK->setObjectName("BtnOK");
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton("Cancel");
  BtnCancel->setObjectName("BtnCancel");
  BtnHelp = new QPushButton("&Help");
  BtnHelp->setObjectName("BtnHelp");
  // Without auto-default, Help and Cancel do not take the default role from OK when they get the
  // focus, so Enter still means OK there.
  BtnHelp->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  buttons->addWidget(BtnHelp);
  auto* layout = new QVBoxLayout(this);
  // The order of these two items matters: WholePagesSize takes item 1 of this layout to be the
  // button row.
  layout->addWidget(FScroll, 1);
  layout->addLayout(buttons);

  // The samples.
  ColorRegex.Example->Control().SetText(kRegexSample);
  // The control gets a plain pointer while the dialog keeps ownership, which is why the destructor
  // has to detach it. The syntax sample gets its parser later, in ComboSchemesChange.
  ColorRegex.Example->Control().SetSyntaxParser(FSyntaxParserRegex.get());
  ShowResultsColorPreview(ColorResults.Example->Control(), *FResultsParser);

  // The dialog is accepted only if GuardQtEvent returns true for the storing; otherwise it stays
  // open with the entries in place.
  connect(BtnOK, &QPushButton::clicked, this, [this] {
    if (GuardQtEvent([&] { BtnOKClick(); })) accept();
  });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [this] {
    GuardQtEvent([this] {
      if (OnHelp) {
        OnHelp();
        return;
      }
      TMessenger messenger;
      messenger.Caption = "Scandroft Help";
      messenger.BitmapType = 4;
      messenger.ExecuteText("The help is not at hand here.  The hints in the assistant of each "
                            "page explain its controls.");
    });
  });
  connect(Pages, &QTabWidget::currentChanged, this,
          [this](int index) { GuardQtEvent([&] { PageChanged(index); }); });
  // Qt reports Shift+Tab as Backtab on some platforms and as Tab with Shift on others, so both
  // forms are registered.
  for (const QKeySequence& key :
       {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}) {
    // The bitwise test binds tighter than the conditional: Ctrl+Tab gives 1, and both sequences
    // with Shift give -1.
    const int step = key[0].keyboardModifiers() & Qt::ShiftModifier ? -1 : 1;
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, this, [this, step] { CyclePages(step); });
  }
  // Filtering alone does not make Ctrl+Tab cycle the pages: eventFilter also looks the object up
  // in FPageKeyWidgets. An editor and its viewport are separate objects that can each receive
  // events, so both are entered.
  for (StringEditorWidget* editor : {EditPermanentExclusion, ColorRegex.Example,
                                     ColorResults.Example, ColorSyntax.Example}) {
    for (QObject* target : {static_cast<QObject*>(editor), static_cast<QObject*>(editor->viewport())}) {
      FPageKeyWidgets.insert(target);
      target->installEventFilter(this);
    }
  }
  // The signal is application-wide. The null test covers the application losing the focus, and
  // isAncestorOf leaves out widgets of other windows, child dialogs of this one included.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (isVisible() && now && isAncestorOf(now)) FocusChanged(now);
  });

  // Encoding definitions.
  connect(ListDataFormats, &QListWidget::currentRowChanged, this, [this](int row) {
    // ShowDataFormat moves the current row itself. Without this test that would write half-filled
    // controls back into the model.
    if (FFilling) return;
    GuardQtEvent([&] {
      // The controls still show the previous definition when the signal arrives, so they are saved
      // before the model changes its selection. The other way round the old text would land in the
      // newly selected definition.
      DataFormatControlsToModel();
      FModel.SelectDataFormat(row);
      ShowDataFormat();
    });
  });
  // The four operations differ in the model method alone, so the buttons share one handler that
  // saves the fields, runs the method and shows the result.
  const std::pair<QPushButton*, void (TPrefsDialogModel::*)()> formatButtons[] = {
      {BtnDataFormatNew, &TPrefsDialogModel::NewDataFormat},
      {BtnDataFormatDelete, &TPrefsDialogModel::DeleteDataFormat},
      {BtnDataFormatMoveUp, &TPrefsDialogModel::MoveDataFormatUp},
      {BtnDataFormatMoveDown, &TPrefsDialogModel::MoveDataFormatDown}};
  for (const auto& [button, operation] : formatButtons) {
    // Clang 14 captures no structured binding: copy it first.
    const auto call = operation;
    // The method pointer is captured by value because the handler outlives the loop.
    connect(button, &QPushButton::clicked, this, [this, call] {
      GuardQtEvent([&] {
        DataFormatControlsToModel();
        (FModel.*call)();
        ShowDataFormat();
      });
    });
  }
  // This signal also fires when ShowDataFormat sets the index, hence the FFilling test.
  connect(ComboDataFormat, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (FFilling) return;
    DataFormatControlsToModel();
    FModel.SetDataFormatItem(item);
    ShowDataFormat();
  });
  // clicked comes from the user and not from setChecked, so this handler and the next need no
  // FFilling test.
  connect(CheckDataFormatUnicode, &QCheckBox::clicked, this, [this](bool on) {
    DataFormatControlsToModel();
    FModel.SetDetectUnicode(on);
    ShowDataFormat();
  });
  connect(CheckDataFormatWriteBOM, &QCheckBox::clicked, this, [this](bool on) {
    DataFormatControlsToModel();
    FModel.SetWriteBOM(on);
    ShowDataFormat();
  });
  // This one runs during ValuesToControls too, where it writes back the item that was just read
  // from the same field.
  connect(ComboDataFormatDefault, &QComboBox::currentIndexChanged, this, [this](int item) {
    FModel.Values.DefaultFormatItem = item;
    CheckDataFormatBinaryDefault->setEnabled(FModel.DefaultDetectEnabled());
    CheckDataFormatUnicodeDefault->setEnabled(FModel.DefaultDetectEnabled());
  });

  // External editors.
  connect(ListEditors, &QListWidget::currentRowChanged, this, [this](int row) {
    // Same rules as for the encoding definitions: ignore changes made by ShowEditor, and save the
    // old row before selecting the new one.
    if (FFilling) return;
    GuardQtEvent([&] {
      EditorControlsToModel();
      FModel.SelectEditor(row);
      ShowEditor();
    });
  });
  const std::pair<QPushButton*, void (TPrefsDialogModel::*)()> editorButtons[] = {
      {BtnEditorNew, &TPrefsDialogModel::NewEditor},
      {BtnEditorDel, &TPrefsDialogModel::DeleteEditor},
      {BtnEditorMoveUp, &TPrefsDialogModel::MoveEditorUp},
      {BtnEditorMoveDown, &TPrefsDialogModel::MoveEditorDown}};
  for (const auto& [button, operation] : editorButtons) {
    // Clang 14 captures no structured binding: copy it first.
    const auto call = operation;
    connect(button, &QPushButton::clicked, this, [this, call] {
      GuardQtEvent([&] {
        EditorControlsToModel();
        (FModel.*call)();
        ShowEditor();
      });
    });
  }

  // Fonts, schemes.
  connect(BtnRegexFont, &QPushButton::clicked, this,
          [this] { GuardQtEvent([&] { AskFontFor(FModel.WorkPrefs().RegexFont, false); }); });
  connect(BtnEditFont, &QPushButton::clicked, this,
          [this] { GuardQtEvent([&] { AskFontFor(FModel.WorkPrefs().EditFont, true); }); });
  connect(ComboSchemes, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) GuardQtEvent([&] { ComboSchemesChange(); });
  });
  // textChanged also fires for setText and clear. Without the test, ComboSchemesChange and
  // ClearSchemePreview would write their own changes into the model as if they had been typed.
  connect(EditSchemeExtensions, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FFilling) FModel.SetSchemeExtensions(S(text));
  });
  connect(BtnSchemesDownload, &QPushButton::clicked, this,
          [this] { GuardQtEvent([&] { BtnSchemesDownloadClick(); }); });
}

// Members are destroyed before the QDialog base deletes the child widgets, so the editor controls
// outlive the two parsers held here and must not keep pointers to them.
TFormScandroftPrefs::~TFormScandroftPrefs() {
  // The samples let go of the parsers before they go.
  for (TColorPageWidgets* w : {&ColorRegex, &ColorResults, &ColorSyntax})
    w->Example->Control().SetSyntaxParser(nullptr);
}

// ---- Showing and OK ----

void TFormScandroftPrefs::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Reloading then would throw away what the user has entered so far.
  if (!event->spontaneous()) GuardQtEvent([&] { FormShow(); });
}

void TFormScandroftPrefs::hideEvent(QHideEvent* event) {
  // Covers Cancel and closing the window as well, where BtnOKClick has not cleared the preview.
  if (!event->spontaneous()) ClearSchemePreview();
  QDialog::hideEvent(event);
}

// The scroll area hints at a small size of its own: the pages' hint, with
// the buttons below it, is what shows them whole.
QSize TFormScandroftPrefs::WholePagesSize() const {
  // Adds up what the dialog needs without scrolling. With pages of 700 by 500, a button row of 250
  // by 30, margins of 9 and a spacing of 6, the width is 700 + 18 = 718 and the height 500 + 6 +
  // 30 + 18 = 554.
  QLayout* outer = layout();
  const QMargins m = outer->contentsMargins();
  QSize pages = Pages->sizeHint().expandedTo(Pages->minimumSizeHint());
  // Every tab's caption shows, without the tab bar's scroll buttons.
  pages.setWidth(std::max(pages.width(), Pages->tabBar()->sizeHint().width() + 8));
  // Item 1 is the button row, as added in the constructor.
  const QSize buttons = outer->itemAt(1)->sizeHint();
  return QSize(std::max(pages.width(), buttons.width()) + m.left() + m.right(),
               pages.height() + outer->spacing() + buttons.height() + m.top() + m.bottom())
      .expandedTo(minimumSizeHint());
}

// Sizes the dialog to its whole pages, or to the screen less 32 pixels each way where they do not
// fit. Wanting 1200 by 900 on a 1280 by 720 screen with a 16 pixel scroll bar gives a height of
// 688 and a width of 1200 + 16 = 1216, which is within the 1248 allowed.
void TFormScandroftPrefs::FitToScreen() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->geometry();
  // A valid UserSize takes precedence over the computed size and is merely cut down to the screen,
  // with no allowance for scroll bars.
  if (UserSize.isValid()) {
    FFitted = UserSize.boundedTo(QSize(area.width() - 32, area.height() - 32));
    resize(FFitted);
    return;
  }
  const QSize want = WholePagesSize();
  const int maxWidth = area.width() - 32;
  const int maxHeight = area.height() - 32;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QSize fitted = want;
  if (want.height() > maxHeight) {
    fitted.setHeight(maxHeight);
    // The cut height brings a vertical scroll bar, which takes its width from the view. Without
    // the extra width a horizontal bar would be needed as well.
    fitted.setWidth(want.width() <= maxWidth ? std::min(want.width() + bar, maxWidth) : maxWidth);
  } else if (want.width() > maxWidth) {
    // Here the height fits and just the width is cut, so the allowance for the scroll bar goes to
    // the height.
    fitted.setWidth(maxWidth);
    fitted.setHeight(std::min(want.height() + bar, maxHeight));
  }
  resize(fitted);
  FFitted = fitted;
}

// Fills the whole dialog for one showing. FModel.Load comes before anything that reads the model,
// so entries left from an earlier cancelled showing are replaced.
void TFormScandroftPrefs::FormShow() {
  FitToScreen();
  FModel.Load(*Prefs());
  // Clearing and filling the lists moves their current row. The flag keeps the row handlers from
  // saving stale controls into the freshly loaded model.
  FFilling = true;
  ValuesToControls();
  ListDataFormats->clear();
  for (const std::string& caption : FModel.DataFormatList()) ListDataFormats->addItem(Q(caption));
  ListEditors->clear();
  for (const std::string& caption : FModel.EditorList()) ListEditors->addItem(Q(caption));
  // FFilling is a plain flag and not a counter. ShowDataFormat, ShowEditor and the colour helpers
  // set it and clear it again themselves, so calling them inside another filling stretch would end
  // that stretch early.
  FFilling = false;
  ShowDataFormat();
  ShowEditor();
  ShowColorPage(ColorRegex, FModel.RegexPage());
  ShowColorPage(ColorResults, FModel.ResultsPage());
  ShowColorPage(ColorSyntax, FModel.SyntaxPage());
  // Has to precede the refresh of the syntax sample below, which colours the parser that the
  // chosen scheme attaches.
  FillSchemes();
  // PageChanged judges the page being left by this index, so it must start at the page that is
  // really shown.
  FLastPage = Pages->currentIndex();
  FModel.WorkPrefs().ApplyToRegexEditor(EditPermanentExclusion->Control());
  RefreshSample(FModel.RegexPage());
  RefreshSample(FModel.ResultsPage());
  RefreshSample(FModel.SyntaxPage());
  // Hints from an earlier showing are dropped. The assistant of the syntax colours page is left
  // out because its text is fixed.
  for (QLabel* a : {AssistantOperation, AssistantFileSel, AssistantDataFormat, AssistantAppearance,
                    AssistantEditors})
    a->clear();
}

void TFormScandroftPrefs::ValuesToControls() {
  // RememberItem 1 and 2 have their own buttons and any other value falls to RadioRememberNone. A
  // stored 3 would thus come back from ControlsToValues as 0.
  const TPrefsDialogValues& v = FModel.Values;
  (v.RememberItem == 1   ? RadioRememberSearchTerms
   : v.RememberItem == 2 ? RadioRememberFileSelActionFiles
                         : RadioRememberNone)
      ->setChecked(true);
  CheckHiddenFiles->setChecked(v.HiddenFiles);
  CheckNetworkGlob->setChecked(v.NetworkGlob);
  CheckNetworkWorkgroup->setChecked(v.NetworkWorkgroup);
  CheckNetworkWorkgroup->setEnabled(FModel.NetworkWorkgroupEnabled());
  EditPermanentExclusion->Control().SetText(v.PermanentExclusion);
  CheckPermanentExclusionRegex->setChecked(v.PermanentExclusionRegex);
  (v.UseMyDocsFolder ? RadioMyDocs : RadioLastFolder)->setChecked(true);
  EditMyDocs->setText(Q(v.MyDocsFolder));
  CheckExpandPlaceholders->setChecked(v.ExpandPlaceholders);
  CheckPreserveFileDate->setChecked(v.PreserveFileDate);
  CheckUseRecycleBin->setChecked(v.UseRecycleBin);
  // An item without a button leaves the group unchecked rather than keeping the choice of an
  // earlier showing.
  SetChecked(RadioBackup, v.BackupItem);
  CheckShowBackup->setChecked(v.ShowBackupFiles);
  CheckShowSkippedBinary->setChecked(v.ShowSkippedBinaryFiles);
  CheckResultsRelativePaths->setChecked(v.ResultsRelativePaths);
  CheckResultsFold->setChecked(v.ResultsFold);
  const int defaultItem = v.DefaultFormatItem;
  ComboDataFormatDefault->setCurrentIndex(defaultItem);
  CheckDataFormatBinaryDefault->setChecked(v.DefaultDetectBinary);
  CheckDataFormatUnicodeDefault->setChecked(v.DefaultDetectUnicode);
  // Set here and not left to the combo's handler: setting the index a combo already has emits no
  // signal.
  CheckDataFormatBinaryDefault->setEnabled(FModel.DefaultDetectEnabled());
  CheckDataFormatUnicodeDefault->setEnabled(FModel.DefaultDetectEnabled());
  CheckRegexShowSpaces->setChecked(v.RegexShowSpaces);
  CheckRegexShowParas->setChecked(v.RegexShowParas);
  CheckEditShowSpaces->setChecked(v.EditShowSpaces);
  CheckEditShowParas->setChecked(v.EditShowParas);
  SpinTabSize->setValue(v.TabSize);
  SetChecked(RadioCaretShape, v.CaretShape);
  SetChecked(RadioCaretBlinking, v.CaretBlinking);
  BtnColorCaret->SetSelectedColor(v.ColorCaret);
  BtnColorCaretAlternate->SetSelectedColor(v.ColorCaretAlternate);
  BtnColorCaretGhost->SetSelectedColor(v.ColorCaretGhost);
}

// The counterpart of ValuesToControls. A setting added to one needs its line in the other, or the
// user's change is lost or overwritten.
void TFormScandroftPrefs::ControlsToValues() {
  TPrefsDialogValues& v = FModel.Values;
  v.RememberItem = RadioRememberSearchTerms->isChecked()          ? 1
                   : RadioRememberFileSelActionFiles->isChecked() ? 2
                                                                  : 0;
  v.HiddenFiles = CheckHiddenFiles->isChecked();
  v.NetworkGlob = CheckNetworkGlob->isChecked();
  v.NetworkWorkgroup = CheckNetworkWorkgroup->isChecked();
  v.PermanentExclusion = EditPermanentExclusion->Control().Text();
  v.PermanentExclusionRegex = CheckPermanentExclusionRegex->isChecked();
  v.UseMyDocsFolder = RadioMyDocs->isChecked();
  v.MyDocsFolder = S(EditMyDocs->text());
  v.ExpandPlaceholders = CheckExpandPlaceholders->isChecked();
  v.PreserveFileDate = CheckPreserveFileDate->isChecked();
  v.UseRecycleBin = CheckUseRecycleBin->isChecked();
  v.BackupItem = RadioBackup->checkedId();
  v.ShowBackupFiles = CheckShowBackup->isChecked();
  v.ShowSkippedBinaryFiles = CheckShowSkippedBinary->isChecked();
  v.ResultsRelativePaths = CheckResultsRelativePaths->isChecked();
  v.ResultsFold = CheckResultsFold->isChecked();
  v.DefaultFormatItem = ComboDataFormatDefault->currentIndex();
  v.DefaultDetectBinary = CheckDataFormatBinaryDefault->isChecked();
  v.DefaultDetectUnicode = CheckDataFormatUnicodeDefault->isChecked();
  v.RegexShowSpaces = CheckRegexShowSpaces->isChecked();
  v.RegexShowParas = CheckRegexShowParas->isChecked();
  v.EditShowSpaces = CheckEditShowSpaces->isChecked();
  v.EditShowParas = CheckEditShowParas->isChecked();
  v.TabSize = SpinTabSize->value();
  v.CaretShape = RadioCaretShape->checkedId();
  v.CaretBlinking = RadioCaretBlinking->checkedId();
  v.ColorCaret = BtnColorCaret->SelectedColor();
  v.ColorCaretAlternate = BtnColorCaretAlternate->SelectedColor();
  v.ColorCaretGhost = BtnColorCaretGhost->SelectedColor();
}

void TFormScandroftPrefs::BtnOKClick() {
  ClearSchemePreview();
  ControlsToValues();
  // The fields of the selected definition and editor otherwise reach the model when the selection
  // moves or a button is pressed. Without these two calls, text typed just before OK would be
  // missing from what is stored.
  DataFormatControlsToModel();
  EditorControlsToModel();
  FModel.StoreInto(*Prefs());
}

// ---- Pages ----

void TFormScandroftPrefs::PageChanged(int index) {
  // When the signal arrives the tab widget already shows the new page, so the one being left is
  // known through FLastPage alone. The caret settings are stored before ApplySamples so that the
  // next page's sample can show them.
  if (Pages->widget(FLastPage) == SheetAppearance) {
    ControlsToValues();
    FModel.StoreCaretSettings();
  }
  FLastPage = index;
  ApplySamples();
}

void TFormScandroftPrefs::ApplySamples() {
  // Fonts, carets and switches changed elsewhere show on the page shown.
  const TScandroftPrefs& w = FModel.WorkPrefs();
  QWidget* page = Pages->currentWidget();
  if (page == SheetOperation) w.ApplyToRegexEditor(EditPermanentExclusion->Control());
  if (page == SheetColorRegex) RefreshSample(FModel.RegexPage());
  if (page == SheetColorResults) RefreshSample(FModel.ResultsPage());
  if (page == SheetColorSyntax) RefreshSample(FModel.SyntaxPage());
}

void TFormScandroftPrefs::BtnMyDocsClick() {
  EditMyDocs->setText(Q(SelectFolder(S(EditMyDocs->text()))));
}

// Edits the caller's font in place. It is written after a confirmed choice, so cancelling leaves
// it untouched.
void TFormScandroftPrefs::AskFontFor(TVXFontData& font, bool fixedOnly) {
  TQtFont qtFont;
  FontDataToFont(font, qtFont);
  QFont chosen = qtFont.Font();
  bool ok = false;
  // A set AskFont replaces the system dialog; it gets the current font as its starting point and
  // answers whether to take the choice.
  if (AskFont) {
    ok = AskFont(chosen, fixedOnly);
  } else {
    chosen = QFontDialog::getFont(&ok, WithOwnStyleName(chosen), this, "Font",
                                  fixedOnly ? QFontDialog::MonospacedFonts
                                            : QFontDialog::FontDialogOptions());
  }
  if (!ok) return;
  qtFont.SetFont(chosen);
  FontToFontData(qtFont, font);
}

// ---- Encoding definitions and editors ----

void TFormScandroftPrefs::DataFormatControlsToModel() {
  TDataFormatFields& f = FModel.DataFormatShown;
  // With nothing selected the controls may still show the last record, for instance after the
  // final definition was deleted, and that text must not be written anywhere.
  if (FModel.DataFormatSelection() < 0) return;
  f.Caption = S(EditDataFormatLabel->text());
  f.FileMask = S(EditDataFormatFileMask->text());
  f.FormatItem = ComboDataFormat->currentIndex();
  f.DetectXML = CheckDataFormatXML->isChecked();
  f.DetectBinary = CheckDataFormatBinary->isChecked();
  f.DetectUnicode = CheckDataFormatUnicode->isChecked();
  f.WriteBOM = CheckDataFormatWriteBOM->isChecked();
}

void TFormScandroftPrefs::ShowDataFormat() {
  FFilling = true;
  const auto& captions = FModel.DataFormatList();
  // The list is adjusted in place. Going from three rows to two captions takes the last row off;
  // going from three to four adds an empty row that is then named. takeItem gives up ownership, so
  // the item is deleted here.
  while (ListDataFormats->count() > static_cast<int>(captions.size()))
    delete ListDataFormats->takeItem(ListDataFormats->count() - 1);
  for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
    if (i >= ListDataFormats->count()) ListDataFormats->addItem(QString());
    ListDataFormats->item(i)->setText(Q(captions[i]));
  }
  ListDataFormats->setCurrentRow(FModel.DataFormatSelection());
  const TListControlsEnabled e = FModel.DataFormatEnabled();
  // Without a selection the fields keep their old contents, and DataFormatControlsToModel ignores
  // them.
  if (FModel.DataFormatSelection() >= 0) {
    const TDataFormatFields& f = FModel.DataFormatShown;
    EditDataFormatLabel->setText(Q(f.Caption));
    EditDataFormatFileMask->setText(Q(f.FileMask));
    ComboDataFormat->setCurrentIndex(f.FormatItem);
    CheckDataFormatXML->setChecked(f.DetectXML);
    CheckDataFormatBinary->setChecked(f.DetectBinary);
    CheckDataFormatUnicode->setChecked(f.DetectUnicode);
    CheckDataFormatWriteBOM->setChecked(f.WriteBOM);
  }
  BtnDataFormatDelete->setEnabled(e.Delete);
  BtnDataFormatMoveUp->setEnabled(e.MoveUp);
  BtnDataFormatMoveDown->setEnabled(e.MoveDown);
  // The labels are switched together with their fields, so a disabled field does not stand beside
  // an active caption.
  for (QWidget* c : std::initializer_list<QWidget*>{
           EditDataFormatLabel, EditDataFormatFileMask, ComboDataFormat, LabelDataFormatLabel,
           LabelDataFormatFileMask, LabelDataFormat})
    c->setEnabled(e.Edits);
  CheckDataFormatXML->setEnabled(e.DetectXML);
  CheckDataFormatBinary->setEnabled(e.DetectBinary);
  CheckDataFormatUnicode->setEnabled(e.DetectUnicode);
  FFilling = false;
}

void TFormScandroftPrefs::EditorControlsToModel() {
  // The same guard as for the encoding definitions: no selection, no record to write to.
  if (FModel.EditorSelection() < 0) return;
  TEditorFields& f = FModel.EditorShown;
  f.Caption = S(EditEditorLabel->text());
  f.CommandLine = S(EditEditorCommand->text());
  f.WorkingFolder = S(EditEditorFolder->text());
  f.Extensions = S(EditEditorExtensions->text());
  f.Default = CheckEditorDefault->isChecked();
}

void TFormScandroftPrefs::ShowEditor() {
  FFilling = true;
  const auto& captions = FModel.EditorList();
  // Trims and refills the rows in place, as ShowDataFormat does.
  while (ListEditors->count() > static_cast<int>(captions.size()))
    delete ListEditors->takeItem(ListEditors->count() - 1);
  for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
    if (i >= ListEditors->count()) ListEditors->addItem(QString());
    ListEditors->item(i)->setText(Q(captions[i]));
  }
  ListEditors->setCurrentRow(FModel.EditorSelection());
  const TListControlsEnabled e = FModel.EditorEnabled();
  if (FModel.EditorSelection() >= 0) {
    const TEditorFields& f = FModel.EditorShown;
    EditEditorLabel->setText(Q(f.Caption));
    EditEditorCommand->setText(Q(f.CommandLine));
    EditEditorFolder->setText(Q(f.WorkingFolder));
    EditEditorExtensions->setText(Q(f.Extensions));
    CheckEditorDefault->setChecked(f.Default);
  }
  BtnEditorDel->setEnabled(e.Delete);
  BtnEditorMoveUp->setEnabled(e.MoveUp);
  BtnEditorMoveDown->setEnabled(e.MoveDown);
  for (QWidget* c : std::initializer_list<QWidget*>{
           EditEditorLabel, EditEditorCommand, EditEditorFolder, EditEditorExtensions,
           CheckEditorDefault, LabelEditorLabel, LabelEditorCommand, LabelEditorFolder,
           LabelEditorExtensions})
    c->setEnabled(e.Edits);
  FFilling = false;
}

// ---- Colour pages ----

void TFormScandroftPrefs::ShowColorPage(TColorPageWidgets& w, TColorPageModel& page) {
  // Rebuilds just the names. The flag is dropped again before ShowColorItem, which raises it for
  // its own changes.
  FFilling = true;
  w.List->clear();
  for (const std::string& name : page.ItemNames()) w.List->addItem(Q(name));
  FFilling = false;
  ShowColorItem(w, page);
}

void TFormScandroftPrefs::ShowColorItem(TColorPageWidgets& w, TColorPageModel& page) {
  FFilling = true;
  // A preset item without a button leaves none of the presets checked.
  SetChecked(w.Preset, page.PresetItem());
  w.List->setCurrentRow(page.ItemIndex());
  // A null item means there is nothing to edit: the controls are disabled and keep their last
  // values.
  const TSyntaxColor* item = page.Item();
  for (QWidget* c : std::initializer_list<QWidget*>{w.BtnColor, w.BtnText, w.CheckBold,
                                                     w.CheckItalic, w.CheckUnderline})
    c->setEnabled(item != nullptr);
  if (item) {
    w.BtnColor->SetSelectedColor(item->BGColor);
    w.BtnText->SetSelectedColor(item->FGColor);
    // Style is a set of bits, each tested by itself: fsBold with fsUnderline checks the first and
    // third box and clears the second.
    w.CheckBold->setChecked(item->Style & fsBold);
    w.CheckItalic->setChecked(item->Style & fsItalic);
    w.CheckUnderline->setChecked(item->Style & fsUnderline);
  }
  FFilling = false;
}

// Everything shown is read again from the model, so the edit has to be in the model before this is
// called.
void TFormScandroftPrefs::ColorEdited(TColorPageWidgets& w, TColorPageModel& page) {
  ShowColorItem(w, page);
  RefreshSample(page);
}

// Colours live in the parser and fonts and switches in the control, so each sample needs both
// steps.
void TFormScandroftPrefs::RefreshSample(TColorPageModel& page) {
  const TScandroftPrefs& prefs = FModel.WorkPrefs();
  switch (page.Kind()) {
    case cpRegex:
      FSyntaxParserRegex->AssignColors(prefs.GetRegexColors());
      prefs.ApplyToRegexEditor(ColorRegex.Example->Control());
      break;
    case cpResults:
      FResultsParser->AssignColors(prefs.GetResultsColors());
      prefs.ApplyToResultsEditor(ColorResults.Example->Control());
      break;
    case cpSyntax:
      // The syntax sample borrows the parser of the chosen scheme. It has none when no scheme is
      // chosen or the chosen one did not load, and then just the control's settings are applied.
      if (TSyntaxParser* parser = ColorSyntax.Example->Control().SyntaxParser())
        parser->AssignColors(prefs.GetSyntaxColors());
      prefs.ApplyToEditor(ColorSyntax.Example->Control());
      break;
  }
}

// ---- Schemes ----

void TFormScandroftPrefs::FillSchemes() {
  // Loading the parsers can take a while. The override cursor is a stack in Qt, so this call needs
  // exactly one matching restore below.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TCSCSList& schemes = InstalledSchemes();
  FModel.FillSchemes(schemes);
  FFilling = true;
  ComboSchemes->clear();
  for (int i = 0; i < schemes.GetCount(); ++i) {
    // Every scheme's parser is loaded now; one that does not load is
    // listed without a sample.
    TCSCSParser* parser = nullptr;
    // The guard is inside the loop so that one failing scheme does not end the listing. parser
    // then stays null, which ComboSchemesChange tests for.
    GuardQtEvent([&] { parser = &schemes.GetParser(i); });
    // The names are matched to the schemes by index, so FModel.FillSchemes must have run on the
    // same list. The item data holds a plain pointer, usable as long as that scheme's parser
    // exists.
    ComboSchemes->addItem(Q(FModel.SchemeList()[i]),
                          QVariant::fromValue(static_cast<void*>(parser)));
  }
  FFilling = false;
  QApplication::restoreOverrideCursor();
  // Called directly because the first item became current while FFilling silenced the handler.
  ComboSchemesChange();
}

void TFormScandroftPrefs::ComboSchemesChange() {
  FFilling = true;
  StringEditorWidget* sample = ColorSyntax.Example;
  // The old parser is detached before the text is emptied, so it has no part in the change that
  // follows.
  sample->Control().SetSyntaxParser(nullptr);
  sample->Control().SetText(u"");
  const int index = ComboSchemes->currentIndex();
  // The index is -1 for an empty combo, and the model is told that too.
  FModel.SelectScheme(index);
  EditSchemeExtensions->setText(Q(FModel.SchemeExtensionsShown()));
  if (index >= 0) {
    if (auto* parser = static_cast<TCSCSParser*>(ComboSchemes->itemData(index).value<void*>())) {
      // The colours go in before the parser is attached, so the sample does not start out with the
      // parser's earlier ones.
      parser->AssignColors(FModel.WorkPrefs().GetSyntaxColors());
      sample->Control().SetSyntaxParser(parser);
      sample->Control().SetText(Utf8ToWide(parser->Example));
    }
  }
  FModel.WorkPrefs().ApplyToEditor(sample->Control());
  FFilling = false;
}

// Drops the pointers into the installed schemes, both the sample's and those in the combo's item
// data. FFilling matters here: clearing emits change signals, and their handlers would otherwise
// select a scheme again and store empty extensions.
void TFormScandroftPrefs::ClearSchemePreview() {
  FFilling = true;
  ComboSchemes->clear();
  EditSchemeExtensions->clear();
  ColorSyntax.Example->Control().SetSyntaxParser(nullptr);
  ColorSyntax.Example->Control().SetText(u"");
  FModel.ClearSchemes();
  FFilling = false;
}

void TFormScandroftPrefs::BtnSchemesDownloadClick() {
  // The download can change the installed schemes, so no pointer to their parsers may be left in
  // the controls while it runs.
  ClearSchemePreview();
  if (RunDownload) {
    RunDownload();
  } else {
    // Made on first use and kept for later clicks; the dialog is its parent and deletes it.
    if (!FDownloadForm) {
      FDownloadForm = new TFormCSCSGet(InstalledSchemes(), ProxySettings(), this);
      FDownloadForm->Download().ServerURL = SchemeServerURL;
    }
    FDownloadForm->exec();
  }
  // The extensions are rebuilt from the possibly changed list before FillSchemes shows them.
  FModel.RebuildSchemeExtensions(InstalledSchemes());
  FillSchemes();
}

void TFormScandroftPrefs::CyclePages(int step) {
  const int count = Pages->count();
  // Adding count keeps the left side of the remainder from going negative. With eight pages,
  // stepping back from page 0 gives (0 - 1 + 8) % 8 = 7, and stepping on from page 7 gives 16 %
  // 8... that is (7 + 1 + 8) % 8 = 0.
  Pages->setCurrentIndex((Pages->currentIndex() + step + count) % count);
}

// ---- Hints ----

QLabel* TFormScandroftPrefs::PageAssistant() const {
  QWidget* page = Pages->currentWidget();
  if (page == SheetOperation) return AssistantOperation;
  if (page == SheetFileSel) return AssistantFileSel;
  if (page == SheetDataFormat) return AssistantDataFormat;
  if (page == SheetAppearance) return AssistantAppearance;
  if (page == SheetEditors) return AssistantEditors;
  // The colour pages have no assistant for hints, so ShowHintInAssistant leaves them alone.
  return nullptr;
}

void TFormScandroftPrefs::ShowHintInAssistant(const QString& hint) {
  QLabel* assistant = PageAssistant();
  if (!assistant) return;
  // A hint is a title and a text split at the first bar: "Tab size|Columns per tab" gives the
  // title "Tab size" and the text "Columns per tab". Later bars stay in the text, and without a
  // bar the whole hint is the title.
  const qsizetype bar = hint.indexOf('|');
  const QString title = bar < 0 ? hint : hint.left(bar);
  const QString text = bar < 0 ? QString() : hint.mid(bar + 1);
  // The label shows rich text, so both parts are escaped; a less-than sign in a hint would
  // otherwise be read as markup.
  assistant->setText("<b>" + title.toHtmlEscaped() + "</b><br>" + text.toHtmlEscaped());
}

void TFormScandroftPrefs::FocusChanged(QWidget* now) {
  QString hint = now->statusTip();
  // A control made of several widgets can carry its hint on the parent while an inner widget takes
  // the focus. One level up is tried, and if that is empty too the previous hint stays.
  if (hint.isEmpty() && now->parentWidget()) hint = now->parentWidget()->statusTip();
  if (!hint.isEmpty()) ShowHintInAssistant(hint);
}

bool TFormScandroftPrefs::eventFilter(QObject* watched, QEvent* event) {
  // The editor controls take Ctrl+Tab as a key of their own: the page
  // cycling comes first.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (key->modifiers() & Qt::ControlModifier) && FPageKeyWidgets.contains(watched)) {
      // Both events are accepted, but the page changes on the key press alone. Accepting the
      // ShortcutOverride makes Qt deliver the key as a press instead of firing the dialog's
      // shortcut, so one keystroke moves one page.
      if (event->type() == QEvent::KeyPress)
        CyclePages(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1);
      event->accept();
      return true;
    }
  }
  // Hovering shows a widget's own hint without moving the focus. The event is not consumed and
  // goes on to the base class.
  if (event->type() == QEvent::Enter) {
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && !widget->statusTip().isEmpty())
      ShowHintInAssistant(widget->statusTip());
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace scandroft
