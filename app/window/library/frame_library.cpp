/*
 * Keeps a library of stored actions and shows it as a sorted list, with an editable comments box
 * and a read-only details box for the selected action. FLibrary owns the actions; the rows only
 * point at them and carry their positions, so a change to the library has to be followed by one to
 * the rows. A selection flows through ListSelectItem into the boxes, and typing flows back through
 * EditCommentsDataChanged; FUpdating marks the pane's own changes so that they are not taken for
 * the user's. Opening a file by command asks CanClose before LoadLibraryFile swaps the library.
 * The standard library can be viewed but must be saved under another name to be changed.
 */
#include "app/window/library/frame_library.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "app/panes/html_text.h"
#include "app/panes/library_rules.h"
#include "app/panes/load_errors.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/common/theme_icon.h"
#include "app/window/form/form_scandroft.h"
#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/syntax/syntax_parser_url.h"
#include "editor_model/text/editor_text.h"
#include "model/library/library.h"
#include "model/stored/stored_files.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "ui/editor/syntax_matches.h"
#include "ui/controls/web_link.h"
#include "ui/history/history_menu.h"
#include "ui/messenger/file_chooser.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/menus_qt.h"
#include "ui/qt/undo_popups.h"

namespace scandroft {

namespace {

constexpr char kOpenTitle[] = "Unable to Open Scandroft Library";
constexpr char kStandardTitle[] = "Standard Scandroft Library";
// Shown when adding or deleting is refused, and again when SaveLibrary is given the standard
// library's own name. The text is HTML.
constexpr char kStandardMessage[] =
    "You cannot modify the standard Scandroft library that is included with Scandroft.  This "
    "library will be updated automatically when you install newer versions of Scandroft, which "
    "would overwrite any changes you made.<BR><BR>To create your own library based on the "
    "standard library, first save the library under a new name.  Then you can modify it as you "
    "want.";

std::vector<TFileFilter> LibraryFilters() {
  return {{"Scandroft Library", "*.mxl"}, {"All files", "*"}};
}

// The slash is kept: "/home/lib/a.mxl" gives "/home/lib/". A bare file name gives an empty folder.
std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// Day 0 is 30 December 1899 and the time is the fraction of a day. For 2.75, floor drops the time
// and adding 2 days gives 1 January 1900.
QString ShortDate(TDateTime date) {
  return QLocale::system().toString(QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(date))),
                                    QLocale::ShortFormat);
}

// A row sorts by the pane's order, which never finds two rows equal.
class TLibraryItem : public QTreeWidgetItem {
 public:
  TLibraryItem(const TFrameLibrary& pane, TScandroftLibraryAction* action, int index)
      : FPane(pane), Action(action), Index(index) {}

  // The direction is passed to LibraryCompare, so "less" already means "stands above" in either
  // direction. Sort relies on this.
  bool operator<(const QTreeWidgetItem& other) const override {
    const auto& that = static_cast<const TLibraryItem&>(other);
    return LibraryCompare(Row(), that.Row(), FPane.SortByDate(), FPane.SortReverse()) < 0;
  }
  TLibraryRow Row() const {
    // Comments and details are left empty, as the order is made from the description, the date and
    // the index; Search fills them in for its own rows.
    return {text(0).toStdString(), Action->DateAdded, Index, {}, {}};
  }

  // Read at each comparison, so a change of the pane's order needs no change to the rows.
  const TFrameLibrary& FPane;
  // Not owned: it points into the pane's FLibrary, and the row must go or be replaced when that
  // action does.
  TScandroftLibraryAction* Action;
  // The position in FLibrary, not the place in the list. Sorting leaves it alone; deleting an
  // action makes Renumber necessary.
  int Index;
};

// Comments come from shared library files: only web and mail addresses
// open, each as one argument to the desktop's handler.
void OpenCommentLink(std::string url, bool mail) {
  const auto startsWith = [&](const char* prefix) {
    return QString::fromStdString(url).startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
  };
  if (mail) {
    if (!startsWith("mailto:")) url = "mailto:" + url;
  } else if (startsWith("www.")) {
    url = "http://" + url;
  }
  OpenWebLink(url);
}

// The cast is unchecked. It holds because the list is filled only with rows made by NewRow.
TLibraryItem* ItemOf(QTreeWidgetItem* item) { return static_cast<TLibraryItem*>(item); }

void SetReadOnly(StringEditorWidget* box, bool readOnly) {
  box->Control().SetReadOnly(readOnly);
}

}  // namespace

TFrameLibrary::TFrameLibrary(TFormScandroft& form)
    : TFrame(form, "FrameLibrary"), FLibrary(std::make_unique<TScandroftLibrary>()),
      FParserURL(std::make_unique<TSyntaxParserURL>()),
      FParserURLPlugged(std::make_unique<TSyntaxParserURL>()),
      FParserMatches(std::make_unique<TSyntaxParserMatchesPlugIn>()) {
  // There are two address parsers because there are two set-ups: one is attached to the comments
  // box directly, the other is plugged into FParserMatches, which takes its place during a search.
  // Both get the same handlers, so links can be clicked either way.
  for (TSyntaxParserURL* parser : {FParserURL.get(), FParserURLPlugged.get()}) {
    parser->OnClickURL = [](TVXLinearEditor&, WideStringView token) {
      OpenCommentLink(WideToUtf8(WideString(token)), false);
    };
    parser->OnClickMail = [](TVXLinearEditor&, WideStringView token) {
      OpenCommentLink(WideToUtf8(WideString(token)), true);
    };
  }
  FParserMatches->SetCaseless(true);
  FParserMatches->SetPlugIn(FParserURLPlugged.get());
  // The commands and menus come before the widgets, because the context menu and the toolbar below
  // are built from them. Their handlers may name List and the boxes already, since they run only
  // later.
  BuildCommands();
  BuildHistory();

  List = new QTreeWidget;
  List->setObjectName("List");
  List->setColumnCount(2);
  List->setHeaderLabels({"Description", "Added"});
  List->setRootIsDecorated(false);
  List->setUniformRowHeights(true);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->header()->setStretchLastSection(false);
  List->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  List->header()->setSectionsClickable(true);
  List->header()->setSortIndicatorShown(true);
  List->header()->setSortIndicator(0, Qt::AscendingOrder);
  List->setContextMenuPolicy(Qt::CustomContextMenu);
  SetControlHint(List, "Library|The stored actions.  Double-click one to use it in the action "
                       "pane; click a column header to sort.");
  connect(List, &QTreeWidget::currentItemChanged, this, [this] { ListSelectItem(); });
  // The double click goes through the command rather than calling its code, so it does nothing
  // while ActionUse is disabled.
  connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { ActionUse->trigger(); });
  connect(List->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { ColumnClick(column); });
  auto* popup = new QMenu(this);
  popup->setObjectName("PopupMenu");
  popup->addAction(ActionUse);
  popup->addSeparator();
  popup->addAction(ActionDelete);
  // Whether an action is running can change without a new selection, so the commands are updated
  // just before the menu shows them.
  connect(List, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) {
    UpdateCommands();
    popup->popup(List->viewport()->mapToGlobal(at));
  });

  EditComments = new StringEditorWidget;
  EditComments->setObjectName("EditComments");
  EditComments->Control().SetSyntaxParser(FParserURL.get());
  SetControlHint(EditComments, "Comments|What the selected action does, in your words.  The "
                               "first line is its description in the list.");
  EditComments->Control().OnDataChanged = [this](TVXEditorBaseView&) { EditCommentsDataChanged(); };
  EditDetails = new StringEditorWidget;
  EditDetails->setObjectName("EditDetails");
  SetReadOnly(EditDetails, true);
  // Read-only until ListSelectItem finds a selected action in a library that may be changed.
  SetReadOnly(EditComments, true);
  SetControlHint(EditDetails, "Details|What the selected action searches for and does.");

  FSplitterDetails = new QSplitter(Qt::Vertical);
  FSplitterDetails->setObjectName("SplitterDetails");
  FSplitterDetails->setChildrenCollapsible(false);
  FSplitterDetails->addWidget(EditComments);
  FSplitterDetails->addWidget(EditDetails);
  FSplitterComments = new QSplitter(Qt::Vertical);
  FSplitterComments->setObjectName("SplitterComments");
  FSplitterComments->setChildrenCollapsible(false);
  FSplitterComments->addWidget(List);
  FSplitterComments->addWidget(FSplitterDetails);
  FSplitterComments->setStretchFactor(0, 1);
  FSplitterComments->setSizes({200, 160});
  // The pane shares its tab with the results: a tall least height here
  // would take the action pane's room in the first start's layout.
  for (QWidget* w : std::initializer_list<QWidget*>{List, EditComments, EditDetails})
    w->setMinimumHeight(fontMetrics().height() * 3);

  auto* bar = new QToolBar;
  bar->setObjectName("BarLibrary");
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar->addAction(ActionNew);
  bar->addWidget(MakeUndoListButton(ActionOpen, PopupHistory, bar));
  bar->addAction(ActionSave);
  bar->addWidget(MakeUndoListButton(ActionFavorites, FFavorites->Menu(), bar));
  bar->addSeparator();
  for (QAction* a : {ActionAdd, ActionUse, ActionDelete}) bar->addAction(a);
  bar->addSeparator();
  // The search box sits in the window's toolbar.
  bar->addAction(ActionSearchBackward);
  bar->addAction(ActionSearchForward);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(bar);
  layout->addWidget(FSplitterComments, 1);
}

TFrameLibrary::~TFrameLibrary() {
  // The boxes are child widgets, which the base class deletes after this class's members are gone.
  // Without this step the comments box would outlive the parser it points at. For the same reason
  // FParserMatches lets go of the parser plugged into it.
  EditComments->Control().SetSyntaxParser(nullptr);
  FParserMatches->SetPlugIn(nullptr);
}

void TFrameLibrary::BuildCommands() {
  ActionNew = AddCommand("ActionNew", "&New Library", "New library|Starts an empty library.",
                         [this] {
    // CanClose has to come first: it is the last chance to save what Clear throws away. The empty
    // file name afterwards makes the next save ask for one, and ListSelectItem empties the two
    // boxes.
    if (!CanClose()) return;
    FLibrary->Clear();
    List->clear();
    FLibraryFileName.clear();
    FStandardLibrary = false;
    ClearModified();
    ListSelectItem();
    UpdateCommands();
  });
  ActionNew->setIcon(ThemeIcon("document-new", QStyle::SP_FileIcon));
  ActionOpen = AddCommand("ActionOpen", "&Open Library...", "Open library|Opens a library file.",
                          [this] {
    if (!CanClose()) return;
    TFileChoice choice;
    choice.Title = "Open Library";
    choice.Filters = LibraryFilters();
    choice.DefaultExtension = "mxl";
    if (!FLibraryFileName.empty()) {
      choice.Folder = FolderOf(FLibraryFileName);
      choice.FileName = FLibraryFileName;
    } else if (Prefs()->UseMyDocsFolder) {
      choice.Folder = Prefs()->MyDocsFolder;
    }
    // CanClose was asked above and the user has just picked the file, so it is loaded directly;
    // OpenLibraryFile would make both checks itself.
    if (ChooseFileToOpen(choice)) LoadLibraryFile(choice.FileName, false);
  });
  ActionOpen->setIcon(ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
  ActionSave = AddCommand("ActionSave", "&Save Library", "Save library|Saves the library to its "
                          "file.", [this] { SaveLibrary(false); });
  ActionSave->setIcon(ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
  ActionSaveAs = AddCommand("ActionSaveAs", "Save Library &As...", "Save library as|Saves the "
                            "library to a file of another name.", [this] { SaveLibrary(true); });
  ActionAdd = AddCommand("ActionAdd", "&Add Action", "Add action|Adds the action of the action "
                         "pane to the library.", [this] {
    // AddAction takes ownership, so it is given a clone and the action pane keeps its own action.
    AddAction(TScandroftLibraryAction::Clone(Form().FrameAction->Action()));
  });
  ActionAdd->setIcon(ThemeIcon("list-add", QStyle::SP_FileDialogNewFolder));
  ActionUse = AddCommand("ActionUse", "&Use Action", "Use action|Puts the selected action into "
                         "the action pane.", [this] {
    const int index = SelectedIndex();
    if (index < 0) return;
    Form().FrameAction->SetAction(FLibrary->Items(index));
    Form().ActionViewAction->trigger();
  });
  ActionUse->setIcon(ThemeIcon("go-next", QStyle::SP_ArrowRight));
  ActionDelete = AddCommand("ActionDelete", "&Delete Action", "Delete action|Removes the "
                            "selected action from the library.", [this] { Delete(); });
  ActionDelete->setIcon(ThemeIcon("edit-delete", QStyle::SP_TrashIcon));
  ActionSearchForward = AddCommand("ActionSearchForward", "Find &Next", "Find next|Selects the "
                                   "next action that holds the search text.",
                                   [this] { Search(true); });
  ActionSearchForward->setIcon(ThemeIcon("go-down", QStyle::SP_ArrowDown));
  ActionSearchBackward = AddCommand("ActionSearchBackward", "Find &Previous", "Find previous|"
                                    "Selects the previous action that holds the search text.",
                                    [this] { Search(false); });
  ActionSearchBackward->setIcon(ThemeIcon("go-up", QStyle::SP_ArrowUp));
}

void TFrameLibrary::BuildHistory() {
  FFileHistory = std::make_unique<TFileHistoryMenu>();
  FFileHistory->SEmpty = "(no libraries opened)";
  FFileHistory->SFreshen = "&Remove Missing Files";
  FFileHistory->SFreshenHint = "Remove Missing Files|Take the files that no longer exist off the list.";
  FFileHistory->SClear = "&Clear List";
  FFileHistory->SClearHint = "Clear List|Take every file off the list.";
  FFileHistory->SItemHint = "Open Library|Open this library file.";
  FFileHistory->OnHistory = [this](int index) {
    // The name is copied and looked up again below, because the index may not survive the call:
    // CanClose can save the current library under a new name, which adds an entry to this same
    // history.
    const std::string name = FFileHistory->Items(index);
    RunGuarded([&] {
      if (OpenLibraryFile(name)) return;
      const int at = FFileHistory->IndexOf(name);
      if (at >= 0) FFileHistory->Delete(at);
    });
  };
  PopupHistory = new QMenu(this);
  PopupHistory->setObjectName("PopupLibraryHistory");
  AttachMenu(*PopupHistory, 0, [this] { return FFileHistory->MenuItems(); });
  FFavorites = std::make_unique<TPaneFavorites>(
      this, "PopupLibraryFavorites", [this] { return FLibraryFileName; },
      [this](const std::string& name) { OpenLibraryFile(name); });
  ActionFavorites = AddCommand("ActionFavorites", "&Favorites...",
                               "Favorites|Organize your favourite library files.",
                               [this] { FFavorites->Maintain(); });
  ActionFavorites->setIcon(ThemeIcon("bookmarks", QStyle::SP_DirIcon));
}

// ---- the list ----

QTreeWidgetItem* TFrameLibrary::NewRow(int index) {
  // The row keeps the action's address as well as its index; Renumber finds the action again by
  // that address.
  TScandroftLibraryAction& action = FLibrary->Items(index);
  auto* row = new TLibraryItem(*this, &action, index);
  row->setText(0, QString::fromStdString(LibraryDescription(WideToUtf8(action.Comments))));
  row->setText(1, ShortDate(action.DateAdded));
  row->setIcon(0, ThemeIcon("system-search", QStyle::SP_FileIcon));
  return row;
}

void TFrameLibrary::FillList() {
  // While the flag is up, ListSelectItem returns at once, so selection signals from clearing and
  // filling do not reach into half-built rows. The call at the end then makes up for them and
  // brings the boxes and commands in line with the new list.
  FUpdating = true;
  List->setUpdatesEnabled(false);
  List->clear();
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < FLibrary->Count(); ++i) rows << NewRow(i);
  List->addTopLevelItems(rows);
  Sort();
  List->setUpdatesEnabled(true);
  FUpdating = false;
  ListSelectItem();
}

void TFrameLibrary::Renumber() {
  // Each row looks for its own action by address, as positions shift on a deletion: when position
  // 1 of three goes, the row that held 2 gets 1. The places in the list do not matter here.
  for (int i = 0; i < List->topLevelItemCount(); ++i) {
    TLibraryItem* row = ItemOf(List->topLevelItem(i));
    for (int k = 0; k < FLibrary->Count(); ++k)
      if (&FLibrary->Items(k) == row->Action) row->Index = k;
  }
}

void TFrameLibrary::Sort() {
  // The order asked for is ascending even for a reversed list, because TLibraryItem's comparison
  // already holds the direction; asking for descending would turn it round twice. The header's
  // arrow is therefore set by hand.
  List->sortItems(0, Qt::AscendingOrder);
  List->header()->setSortIndicator(FSortByDate ? 1 : 0,
                                   FSortReverse ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFrameLibrary::ColumnClick(int column) {
  LibraryColumnClick(column, FSortByDate, FSortReverse);
  Sort();
}

// Gives the position in FLibrary, which differs from the row number once the list is sorted. A row
// that is current but not selected counts as no selection, -1.
int TFrameLibrary::SelectedIndex() const {
  QTreeWidgetItem* item = List->currentItem();
  return item && item->isSelected() ? ItemOf(item)->Index : -1;
}

void TFrameLibrary::SelectIndex(int index) {
  // The list is searched by library index, since sorting has put the rows in another order. An
  // index that no row holds leaves the selection as it was.
  for (int i = 0; i < List->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = List->topLevelItem(i);
    if (ItemOf(row)->Index == index) {
      List->setCurrentItem(row);
      row->setSelected(true);
      List->scrollToItem(row);
      return;
    }
  }
}

void TFrameLibrary::ListSelectItem() {
  // Whoever holds FUpdating while changing the list has to call this method again after lowering
  // it, or the boxes go on showing the old action.
  if (FUpdating) return;
  FUpdating = true;
  const int index = SelectedIndex();
  if (index >= 0) {
    const TScandroftLibraryAction& action = FLibrary->Items(index);
    // The comments of the standard library can be read but not typed into.
    SetReadOnly(EditComments, FStandardLibrary);
    EditComments->Control().SetText(action.Comments);
    EditDetails->Control().SetText(action.GetDescription());
  } else {
    EditComments->Control().SetText(u"");
    EditDetails->Control().SetText(u"");
    SetReadOnly(EditComments, true);
  }
  FUpdating = false;
  UpdateCommands();
}

void TFrameLibrary::EditCommentsDataChanged() {
  const int index = SelectedIndex();
  // Text that ListSelectItem puts into the box is not an edit: without this check, merely
  // selecting an action would mark the library as changed.
  if (FUpdating || index < 0) return;
  TScandroftLibraryAction& action = FLibrary->Items(index);
  action.Comments = EditComments->Control().Text();
  const QString caption = QString::fromStdString(FirstLine(WideToUtf8(action.Comments)));
  // The row keeps its place while the user types, because the list sorts only when Sort is called.
  // Comments of "Trim lines" followed by a second line give the caption "Trim lines".
  if (List->currentItem()->text(0) != caption) List->currentItem()->setText(0, caption);
  // The comments are written straight into the action, so the pane notes the change in a flag of
  // its own; Modified() looks at this one and the library's.
  FModified = true;
}

// ---- commands ----

bool TFrameLibrary::RefuseStandard() {
  // True means that the change was refused and the user has been told, so the caller just returns.
  if (!FStandardLibrary) return false;
  Form().FrameAssistant->ShowError(kStandardTitle, kStandardMessage);
  return true;
}

void TFrameLibrary::AddAction(std::unique_ptr<TScandroftLibraryAction> action) {
  if (RefuseStandard()) return;
  std::vector<std::string> comments;
  for (int i = 0; i < FLibrary->Count(); ++i) comments.push_back(WideToUtf8(FLibrary->Items(i).Comments));
  // Two actions count as the same when their comments match, whatever else they hold. The
  // comparison comes before the move below, after which action is empty.
  const int found = LibraryFindDuplicate(comments, WideToUtf8(action->Comments));
  if (found < 0) {
    const int index = FLibrary->Add(std::move(action));
    List->addTopLevelItem(NewRow(index));
    Sort();
    SelectIndex(index);
  } else {
    TMessenger question;
    question.Caption = "Add to Library";
    question.BitmapType = 2;
    question.Buttons[0] = {"&Replace", mrYes, true, false, true, true};
    question.Buttons[1] = {"&Keep", mrNo, false, true, true, true};
    const std::string description = LibraryDescription(comments[found]);
    // Any answer but Replace leaves the library untouched, and the new action is freed on return.
    if (question.ExecuteText("The library already holds an action with the same comments (\"" +
                             description + "\").\r\n\r\nDo you want to replace it with the "
                             "action you are adding?") != mrYes)
      return;
    // The contents are copied into the stored action instead of swapping the object, so its
    // address and position stay valid and the row needs only new texts.
    FLibrary->Items(found).Assign(*action);
    FLibrary->Modified = true;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = List->topLevelItem(i);
      if (ItemOf(row)->Index != found) continue;
      row->setText(0, QString::fromStdString(
                          LibraryDescription(WideToUtf8(FLibrary->Items(found).Comments))));
      row->setText(1, ShortDate(FLibrary->Items(found).DateAdded));
    }
    Sort();
    SelectIndex(found);
    // If the replaced action was already selected, SelectIndex changes no current row and no
    // signal comes, so the boxes are refilled here.
    ListSelectItem();
  }
  FModified = true;
  Form().ActionViewLibrary->trigger();
  UpdateCommands();
}

void TFrameLibrary::Delete() {
  if (RefuseStandard()) return;
  const int index = SelectedIndex();
  if (index < 0) return;
  const int row = List->indexOfTopLevelItem(List->currentItem());
  // The row goes before its action, so that it never points at a freed one. The flag stays up
  // until Renumber is done, because taking the row out can move the selection to a row whose Index
  // is still the old one.
  FUpdating = true;
  delete List->takeTopLevelItem(row);
  FLibrary->Delete(&FLibrary->Items(index));
  Renumber();
  FUpdating = false;
  const int count = List->topLevelItemCount();
  if (count > 0) {
    // The row that moved up into the gap is selected, or the last one when there is none: after
    // row 4 of five is deleted, count is 4 and min(4, 3) gives row 3; after row 1 is deleted, row
    // 1 again.
    QTreeWidgetItem* next = List->topLevelItem(std::min(row, count - 1));
    List->setCurrentItem(next);
    next->setSelected(true);
  } else {
    List->setCurrentItem(nullptr);
  }
  // Called outright, as the row chosen above may have become current while the flag held the
  // signal back.
  ListSelectItem();
}

void TFrameLibrary::Search(bool forward) {
  // The listener gets the text first, before the rows are searched.
  if (OnSearch) OnSearch(FSearchText);
  // The rows are gathered in the order of the list, so that next and previous follow what the user
  // sees. Both selected and the result are places in the list, not library indexes.
  std::vector<TLibraryRow> rows;
  for (int i = 0; i < List->topLevelItemCount(); ++i) {
    const TLibraryItem* item = ItemOf(List->topLevelItem(i));
    rows.push_back({item->text(0).toStdString(), item->Action->DateAdded, item->Index,
                    WideToUtf8(item->Action->Comments), WideToUtf8(item->Action->GetDescription())});
  }
  const int selected = List->currentItem() && List->currentItem()->isSelected()
                           ? List->indexOfTopLevelItem(List->currentItem())
                           : -1;
  const int found = LibrarySearch(rows, selected, FSearchText, forward);
  // Nothing found leaves the selection where it is.
  if (found < 0) return;
  List->setCurrentItem(List->topLevelItem(found));
  List->topLevelItem(found)->setSelected(true);
  List->scrollToItem(List->topLevelItem(found));
}

void TFrameLibrary::HighlightSearchText(const std::string& text) {
  // The text is kept for Search and UpdateCommands. The same text again returns here, which spares
  // colouring the box anew.
  if (text == FSearchText) return;
  FSearchText = text;
  TVXStringEditorControl& comments = EditComments->Control();
  if (text.empty()) {
    // Without a search text the plain address parser is enough; with one, FParserMatches marks the
    // matches and leaves the links to the parser plugged into it.
    comments.SetSyntaxParser(FParserURL.get());
  } else {
    FParserMatches->SetMatchText(Utf8ToWide(text));
    // Setting the parser again colours the box anew.
    comments.SetSyntaxParser(nullptr);
    comments.SetSyntaxParser(FParserMatches.get());
  }
  EditComments->update();
  UpdateCommands();
}

void TFrameLibrary::UpdateCommands() {
  const int selected = List->currentItem() && List->currentItem()->isSelected()
                           ? List->indexOfTopLevelItem(List->currentItem())
                           : -1;
  // Use and Add work on the action pane's action and are held back during a run; Delete touches
  // only the library. Delete stays enabled for the standard library too, where choosing it brings
  // up the reason for the refusal.
  const bool running = Form().Running();
  ActionUse->setEnabled(selected >= 0 && !running);
  ActionDelete->setEnabled(selected >= 0);
  ActionAdd->setEnabled(!running);
  const int rows = List->topLevelItemCount();
  ActionSearchForward->setEnabled(LibrarySearchEnabled(rows, selected, FSearchText, true));
  ActionSearchBackward->setEnabled(LibrarySearchEnabled(rows, selected, FSearchText, false));
}

// ---- files ----

bool TFrameLibrary::Modified() const { return FModified || FLibrary->Modified; }

void TFrameLibrary::ClearModified() {
  // Both flags have to go, because Modified() is true when either is set.
  FModified = false;
  FLibrary->Modified = false;
}

void TFrameLibrary::SetFileName(const std::string& fileName) {
  // Loading or saving under the same name changes neither the history nor the caption.
  if (fileName == FLibraryFileName) return;
  FLibraryFileName = fileName;
  // Worked out from the name, so it has to be renewed together with it; refusing changes and
  // asking for a new name on saving both depend on it.
  FStandardLibrary = IsStandardLibrary(fileName, ProgramFolder());
  FFileHistory->Add(fileName);
  // Until the form holds this pane as its FrameLibrary, the caption is left alone.
  if (Form().FrameLibrary == this) Form().UpdateCaption();
}

bool TFrameLibrary::OpenLibraryFile(const std::string& fileName) {
  // The way in for the history and the favourites, whose files may be gone by now. The file is
  // looked for before the question about unsaved changes, so a missing one does not make the user
  // decide about saving.
  if (!AskWhileMissing(fileName, 3, "&Cancel")) return false;
  if (!CanClose()) return false;
  return LoadLibraryFile(fileName, false);
}

bool TFrameLibrary::LoadLibraryFile(const std::string& fileName, bool silent) {
  // The file is read into a library of its own first. When that fails, the pane keeps its library,
  // name and rows.
  std::unique_ptr<TScandroftLibrary> library;
  TDateTime fileDate = 0;
  try {
    // The date is taken before the contents. If the file is written in between, the pane holds the
    // earlier date and ReloadIfChanged loads it again, instead of missing the change.
    FileAge(fileName, fileDate);
    // The qualified name picks the free function; inside this method the plain name would mean the
    // method itself.
    scandroft::LoadLibraryFile(fileName, library);
  } catch (const std::exception& e) {
    if (!silent)
      Form().FrameAssistant->ShowError(kOpenTitle,
                                       StoredFileLoadError(e, fileName, leMessageFirst));
    return false;
  }
  // This frees the old library, and with it the actions the rows still point at. FillList must
  // replace the rows before anything reads them.
  FLibrary = std::move(library);
  FFileDate = fileDate;
  FModified = false;
  SetFileName(fileName);
  FillList();
  if (!silent) {
    Form().FrameAssistant->ResetHint();
    Form().ActionViewLibrary->trigger();
  }
  return true;
}

void TFrameLibrary::ReloadIfChanged() {
  if (FLibraryFileName.empty()) return;
  TDateTime age = 0;
  // Nothing happens when the file is gone or its date is not later than the one noted at the last
  // load or save.
  if (!FileAge(FLibraryFileName, age) || age <= FFileDate) return;
  if (Modified()) {
    TMessenger question;
    question.Caption = "Library Changed";
    question.BitmapType = 2;
    question.Buttons[0] = {"&Yes", mrYes, false, false, true, true};
    question.Buttons[1] = {"&No", mrNo, false, false, true, true};
    question.Buttons[2] = {"&Cancel", mrCancel, true, true, true, true};
    const int answer = question.ExecuteText(
        "The library file " + FLibraryFileName + " was changed on disk, and the library has "
        "changes that have not been saved.\r\n\r\nYes saves your changes over the file, No "
        "drops them and loads the file, Cancel keeps your changes without loading the file.");
    // Asked once per change on disk.
    FFileDate = age;
    if (answer == mrCancel) return;
    if (answer == mrYes) {
      // SaveLibrary notes the file's new date after writing, so the pane's own save is not seen as
      // another change on disk.
      SaveLibrary(false);
      return;
    }
  }
  // Reached with nothing unsaved, or after the user chose to drop the changes. Silent, so the pane
  // does not come to the front by itself.
  LoadLibraryFile(FLibraryFileName, true);
}

bool TFrameLibrary::CanClose(bool ask) {
  if (!Modified()) return true;
  // Without asking, only a library with a file of its own is saved. A new one or the standard one
  // would need a dialog for the name, so its changes are passed over and closing may go on.
  if (!ask) return FLibraryFileName.empty() || FStandardLibrary || SaveLibrary(false);
  TMessenger question;
  question.Caption = "Library";
  question.BitmapType = 2;
  question.Buttons[0] = {"&Yes", mrYes, true, false, true, true};
  question.Buttons[1] = {"&No", mrNo, false, false, true, true};
  question.Buttons[2] = {"&Cancel", mrCancel, false, true, true, true};
  const std::string name = FLibraryFileName.empty() ? "The new library" : "The library " + FLibraryFileName;
  const int answer = question.ExecuteText(name + " has changes that have not been saved.\r\n\r\n"
                                          "Do you want to save them?");
  // Choosing Yes allows closing only if the save went through; a cancelled file dialog or a failed
  // write returns false and keeps the library open.
  if (answer == mrYes) return SaveLibrary(false);
  if (answer == mrNo) {
    // The changes are given up, so the flags are cleared and a second call does not ask again.
    ClearModified();
    return true;
  }
  return false;
}

bool TFrameLibrary::SaveLibrary(bool askName) {
  std::string name = FLibraryFileName;
  if (askName || name.empty() || FStandardLibrary) {
    // Asks until the name is not the standard library's, or the user cancels. Cancelling returns
    // before anything is written or changed.
    for (;;) {
      TFileChoice choice;
      choice.Title = FStandardLibrary ? "Save the Standard Library under a New Name" : "Save Library";
      choice.Filters = LibraryFilters();
      choice.DefaultExtension = "mxl";
      if (!name.empty()) choice.Folder = FolderOf(name);
      // Replaces the folder set just above, which for the standard library would be the one it was
      // installed in.
      if (FStandardLibrary) choice.Folder = Prefs()->UseMyDocsFolder ? Prefs()->MyDocsFolder : HomeFolder();
      if (!ChooseFileToSave(choice)) return false;
      if (!IsStandardLibrary(choice.FileName, ProgramFolder())) {
        name = choice.FileName;
        break;
      }
      Form().FrameAssistant->ShowError(kStandardTitle, kStandardMessage);
    }
  }
  try {
    SaveLibraryFile(name, *FLibrary);
  } catch (const std::exception& e) {
    // The assistant shows HTML, so the file name and the error text are escaped; a "<" in either
    // would otherwise be read as markup.
    Form().FrameAssistant->ShowError("Unable to Save Scandroft Library",
                                     EscapeHtml(name) + "<BR><BR>" + EscapeHtml(e.what()));
    return false;
  }
  // Only after the write succeeded: a failed save leaves the library marked as changed, so
  // CanClose still asks about it.
  ClearModified();
  FileAge(name, FFileDate);
  const bool wasStandard = FStandardLibrary;
  SetFileName(name);
  // When the standard library has been saved under a new name, its copy may be edited; selecting
  // the action again lifts the read-only state of the comments box.
  if (wasStandard != FStandardLibrary) ListSelectItem();
  return true;
}

// ---- settings ----

void TFrameLibrary::LoadSettings(const TCustomIniFile& store) {
  // The history is read before the library, since loading one adds its file to the history.
  FFileHistory->LoadFromIni(store, "LibraryHistory");
  FFavorites->LoadFromIni(store, "LibraryFavorites");
  // The first start shows the standard library.
  const std::string file = store.ValueExists("Library", "LibraryFile")
                               ? store.ReadString("Library", "LibraryFile", "")
                               : StandardLibraryFile(ProgramFolder());
  // A key that is there but empty means that the last session ended with a library without a file,
  // and the pane then starts empty. A file that is gone or cannot be read gives no message at the
  // start.
  if (!file.empty() && FileExists(file)) LoadLibraryFile(file, true);
}

void TFrameLibrary::SaveSettings(TCustomIniFile& store) const {
  FFileHistory->SaveToIni(store, "LibraryHistory");
  FFavorites->SaveToIni(store, "LibraryFavorites");
  // Written even when empty, because LoadSettings takes a missing key for the first start.
  store.WriteString("Library", "LibraryFile", FLibraryFileName);
}

void TFrameLibrary::ApplyPreferences() {
  const TScandroftPrefs& prefs = *Prefs();
  FParserURL->AssignColors(prefs.GetSyntaxColors());
  FParserMatches->AssignColors(prefs.GetSyntaxColors());
  prefs.ApplyToRegexLine(EditComments->Control());
  prefs.ApplyToRegexEditor(EditDetails->Control());
  // Comes after ApplyToRegexEditor, so that the marks stay off in the details whatever the
  // preferences say.
  EditDetails->Control().SetShowSpaces(false);
  EditDetails->Control().SetShowParaMarkers(false);
  EditComments->update();
  EditDetails->update();
}

}  // namespace scandroft
