/*
 * Shows a file selection as a tree and lets the user mark files and folders, with a path box,
 * masks and a date filter beside it. An edit is written to FSelection first, then FModel is told
 * which nodes to redraw, and ShowSelectedItem and UpdateCommands read the result back into the
 * controls and actions. FUpdating is up while code fills the controls, so that their change
 * signals are not taken for the user's edits; ShowSelectedItem takes it down again. Before a run,
 * ValidateSelection checks the marks and masks and hands the selection to the core.
 */
#include "app/window/file_selector/frame_file_selector.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/batch/selection_checks.h"
#include "app/cmdline/command_line.h"
#include "app/panes/html_text.h"
#include "app/panes/load_errors.h"
#include "app/panes/remembered_xml.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/common/mnemonics.h"
#include "app/window/common/popup_external_editors.h"
#include "app/window/file_selector/file_selector_tree.h"
#include "app/window/file_selector/listing_guard.h"
#include "app/window/form/form_scandroft.h"
#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "engine/run/scandroft_core.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/settings.h"
#include "platform/streams.h"
#include "ui/history/history_menu.h"
#include "ui/messenger/file_chooser.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/history_qt.h"

namespace scandroft {

namespace {

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// A null item gives a null folder, so the result of SelectedItem() can be passed in unchecked.
// Drives, archives, servers and the network itself count as folders here too.
TFSFolder* AsFolder(TFSItem* item) { return dynamic_cast<TFSFolder*>(item); }
// The nodes that can be opened but never marked, given masks or handed to an editor. A null item
// gives false, so callers that need an item test for that themselves.
bool IsNetworkOrServer(const TFSItem* item) {
  return dynamic_cast<const TFSNetwork*>(item) || dynamic_cast<const TFSNetServer*>(item);
}

// The date editors hold whole days, so the time of day is lost here; TimeSpanChange puts one back
// when it stores the dates.
QDate ToQDate(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return QDate(y, m, d);
}
TDateTime FromQDate(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

const char* const kSelectionFilter = "Scandroft File Selection";

}  // namespace

// The order of the steps counts: the selection comes before the model that refers to it, the model
// before the signals connected to it, and all controls and actions before RebuildTree, which fills
// them.
TFrameFileSelector::TFrameFileSelector(TFormScandroft& form)
    : TFrame(form, "FrameFileSelector"), FSelection(std::make_unique<TScandroftFileSelection>()) {
  FSelection->Clear();
  // Listed folders stay listed, kept current by the kernel's reports.
  FSelection->SetKeepScans(true);
  FSelection->SetWatching(true);
  FSelection->OnFolderChanged = [this](TFSFolder& folder) { FolderChanged(folder); };

  FScroll = new QScrollArea(this);
  FScroll->setFrameShape(QFrame::NoFrame);
  // The content widget gets no Qt layout: ArrangeDetails gives each control its rectangle and sets
  // the size of the whole, from which the scroll area decides whether to scroll.
  FContent = new QWidget;
  FScroll->setWidget(FContent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FScroll);

  FLabelTree = new QLabel("&Files:", FContent);
  FLabelGlob = new QLabel(FContent);
  FLabelGlob->setObjectName("LabelGlob");
  FLabelGlob->hide();
  FTree = new QTreeView(FContent);
  FTree->setObjectName("Tree");
  FTree->setHeaderHidden(true);
  // The view then measures one row and takes that height for all, which a tree with very many rows
  // needs. It holds only as long as the delegate gives every row the same height.
  FTree->setUniformRowHeights(true);
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // A view does not own its delegate; the delegate goes with the tree because the tree is its
  // parent.
  FTree->setItemDelegate(new TStateImageDelegate(FTree));
  SetControlHint(FTree, "File selection|Choose the files and folders to search: select one and "
                        "include or exclude it from the File Selector menu or its pop-up menu, "
                        "or type its path in the Path box and press Enter.");
  FLabelTree->setBuddy(FTree);
  FModel = new TFileSelectorModel(*FSelection, this);
  FModel->OnScanProgress = [this](const std::string& path, bool& abort) { ScanProgress(path, abort); };
  // Without a guard no folder has been announced through ScanProgress, so there is nothing the
  // user could have stopped and the listing goes on.
  FModel->OnScanPoll = [this] { return !FListing || FListing->Poll(); };
  FModel->OnScanEnd = [this] { ScanEnd(); };
  // A stopped folder has no rows to show; closing it lets the user open it again to start a new
  // listing.
  FModel->OnListingStopped = [this](const QModelIndex& index) { FTree->collapse(index); };
  FModel->OnNetworkQuestion = [this] { return NetworkQuestion(); };
  FModel->OnScanError = [this](const std::string& path, const std::string& message) {
    Form().FrameAssistant->ShowError("Unable to List " + EscapeHtml(path), EscapeHtml(message));
  };
  // Rows that come or go above the first visible one leave it where it is:
  // the row under the pointer stays the row the user sees. The row is taken
  // before the view hears of the change and put back after it has.
  connect(FModel, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { HoldTopRow(); });
  connect(FModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { HoldTopRow(); });
  // Slots run in the order in which they were connected, and setModel connects the view's own. So
  // the two connections above must stay before this line and the two below after it, or HoldTopRow
  // would measure a tree that has already moved.
  FTree->setModel(FModel);
  connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { RestoreTopRow(); });
  connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { RestoreTopRow(); });
  FTree->installEventFilter(this);
  FTree->viewport()->installEventFilter(this);
  // The selection model is made by setModel, so this connection has to follow it, and another
  // setModel would leave it tied to the old one.
  connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { RunGuarded([this] { ShowSelectedItem(); }); });

  BuildDetails();
  BuildHistories();
  // The pop-up takes in PopupFileSelectorHistory and the favorites' menu, so both must exist
  // before this call.
  BuildCommands();
  connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The row the button went down on, even when the tree changed since.
    const bool pressed = FRightPressed && at == FPressedAt;
    // Taken down whether it was used or not, so that a menu called up from the keyboard later does
    // not go back to an old press.
    FRightPressed = false;
    // When the pressed row has gone meanwhile the index is invalid, and the current row stays as
    // it was.
    const QModelIndex index = pressed ? QModelIndex(FPressedRow) : FTree->indexAt(at);
    if (index.isValid()) FTree->setCurrentIndex(index);
    UpdateCommands();
    FPopup->popup(FTree->viewport()->mapToGlobal(at));
  });
  RebuildTree(false);
}

// Qt would delete the model as a child of this widget only after the members, FSelection among
// them, are gone. The model refers to the selection, so it is deleted here by hand, once nothing
// can call into it.
TFrameFileSelector::~TFrameFileSelector() {
  // A folder's change reported during the teardown would otherwise reach FModel through this
  // callback.
  FSelection->OnFolderChanged = nullptr;
  FTree->setModel(nullptr);
  delete FModel;
  FModel = nullptr;
}

// Makes the controls without placing them and then takes their natural sizes into FMeasures, from
// which ArrangeDetails works. A control's parent decides what its rectangle is relative to: those
// inside a group box are placed from that box's corner, the others from FContent's.
void TFrameFileSelector::BuildDetails() {
  FLabelPath = new QLabel("&Path:", FContent);
  FEditPath = new QLineEdit(FContent);
  FEditPath->setObjectName("EditPath");
  FLabelPath->setBuddy(FEditPath);
  FEditPath->installEventFilter(this);
  SetControlHint(FEditPath, "Path|Type a path to select its file or folder in the tree; Enter includes it "
                            "in the search (a folder with its subfolders), or adds the network server typed as "
                            "//server or //server:port.");
  // textEdited comes only from the user's typing, not from setText, so the path that
  // ShowSelectedItem writes into the box does not start a new search for itself.
  connect(FEditPath, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { EditPathChange(); }); });
  connect(FEditPath, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { EditPathEnter(); }); });
  FBtnHistoryPath = new QToolButton(FContent);
  FBtnHistoryPath->setObjectName("BtnHistoryPath");
  FBtnHistoryPath->setArrowType(Qt::DownArrow);

  FGroupMasks = new QGroupBox("File masks", FContent);
  FGroupMasks->setObjectName("GroupMasks");
  CheckMasksGlobal = new QCheckBox("&Same masks for all folders", FGroupMasks);
  CheckMasksGlobal->setObjectName("CheckMasksGlobal");
  CheckMasksRegex = new QCheckBox("Masks are &regular expressions", FGroupMasks);
  CheckMasksRegex->setObjectName("CheckMasksRegex");
  FLabelMasksInclude = new QLabel("&Include files:", FGroupMasks);
  EditMasksInclude = new StringEditorWidget(FGroupMasks);
  EditMasksInclude->setObjectName("EditMasksInclude");
  FLabelMasksInclude->setBuddy(EditMasksInclude);
  FBtnHistoryMasksInclude = new QToolButton(FGroupMasks);
  FBtnHistoryMasksInclude->setArrowType(Qt::DownArrow);
  FLabelMasksExclude = new QLabel("E&xclude files:", FGroupMasks);
  EditMasksExclude = new StringEditorWidget(FGroupMasks);
  EditMasksExclude->setObjectName("EditMasksExclude");
  FLabelMasksExclude->setBuddy(EditMasksExclude);
  FBtnHistoryMasksExclude = new QToolButton(FGroupMasks);
  FBtnHistoryMasksExclude->setArrowType(Qt::DownArrow);
  for (StringEditorWidget* box : {EditMasksInclude, EditMasksExclude}) box->installEventFilter(this);
  // clicked is sent for the user's clicks but not for setChecked, so filling the check boxes from
  // the selection changes nothing in it.
  connect(CheckMasksGlobal, &QCheckBox::clicked, this, [this] { RunGuarded([this] { CheckMasksGlobalClick(); }); });
  connect(CheckMasksRegex, &QCheckBox::clicked, this, [this] { RunGuarded([this] { MasksChange(); }); });
  BtnMinimizeDetails = new QToolButton(FContent);
  BtnMinimizeDetails->setObjectName("BtnMinimizeDetails");
  BtnMinimizeDetails->setArrowType(Qt::DownArrow);
  SetControlHint(BtnMinimizeDetails, "Details|Hides or shows the masks and the date filter.");
  connect(BtnMinimizeDetails, &QToolButton::clicked, this, [this] {
    FMinimizeDetails = !FMinimizeDetails;
    BtnMinimizeDetails->setArrowType(FMinimizeDetails ? Qt::UpArrow : Qt::DownArrow);
    ArrangeDetails();
  });

  FGroupTimeSpan = new QGroupBox("Date filter", FContent);
  FGroupTimeSpan->setObjectName("GroupTimeSpan");
  ComboTimeSpan = new QComboBox(FGroupTimeSpan);
  ComboTimeSpan->setObjectName("ComboTimeSpan");
  // The position of an entry is its meaning: TimeSpanChange passes the index to
  // TimeSpanItemNegated and TimeSpanTypeOfItem, and TimeSpanItem gives it back. A new or moved
  // entry needs the same change in those functions.
  ComboTimeSpan->addItems({"Any date", "Changed during the last", "Not changed during the last",
                           "Changed since", "Not changed since", "Changed between",
                           "Not changed between"});
  SpinTimeSpanLength = new QSpinBox(FGroupTimeSpan);
  SpinTimeSpanLength->setObjectName("SpinTimeSpanLength");
  SpinTimeSpanLength->setRange(1, 9999);
  ComboTimeSpanLength = new QComboBox(FGroupTimeSpan);
  ComboTimeSpanLength->setObjectName("ComboTimeSpanLength");
  // These go by position too, through TimeSpanTypeOfItem and TimeSpanUnitItem.
  ComboTimeSpanLength->addItems({"hours", "days", "weeks", "months", "years"});
  DateTimeSpanStart = new QDateEdit(FGroupTimeSpan);
  DateTimeSpanStart->setObjectName("DateTimeSpanStart");
  DateTimeSpanStart->setCalendarPopup(true);
  DateTimeSpanStop = new QDateEdit(FGroupTimeSpan);
  DateTimeSpanStop->setObjectName("DateTimeSpanStop");
  DateTimeSpanStop->setCalendarPopup(true);
  // One handler reads all five controls at once. Unlike textEdited and clicked, these signals also
  // come when code sets a value, so TimeSpanChange must test FUpdating. They are connected after
  // the lists are filled, because adding the first entries already moves the index from -1 to 0.
  auto spanChanged = [this] { RunGuarded([this] { TimeSpanChange(); }); };
  connect(ComboTimeSpan, &QComboBox::currentIndexChanged, this, spanChanged);
  connect(ComboTimeSpanLength, &QComboBox::currentIndexChanged, this, spanChanged);
  connect(SpinTimeSpanLength, &QSpinBox::valueChanged, this, spanChanged);
  connect(DateTimeSpanStart, &QDateEdit::dateChanged, this, spanChanged);
  connect(DateTimeSpanStop, &QDateEdit::dateChanged, this, spanChanged);

  // The measures of the designed controls.
  FMeasures.EditHeight = std::max(ComboTimeSpan->sizeHint().height(), FEditPath->sizeHint().height());
  // Sizes are asked of the real controls, so the layout follows the style and font in use.
  // EditHeight has to be set before the lines below that build on it.
  FMeasures.CheckHeight = CheckMasksGlobal->sizeHint().height();
  FMeasures.LabelGap = FLabelPath->sizeHint().height() + 3;
  FMeasures.SpinWidth = std::max(80, SpinTimeSpanLength->sizeHint().width());
  FMeasures.ButtonWidth = FMeasures.EditHeight;
  FMeasures.LabelTreeWidth = FLabelTree->sizeHint().width() + 4;
  // Each row of the date filter starts where the one above ends, plus a margin. With a label gap
  // of 20, an edit height of 25 and a top margin of 8, SpinTop is 20 + 25 + 8 = 53 and StopTop is
  // 53 + 25 + 8 = 86.
  FMeasures.SpinTop = FMeasures.LabelGap + FMeasures.EditHeight + FMeasures.TopMargin;
  FMeasures.StopTop = FMeasures.SpinTop + FMeasures.EditHeight + FMeasures.TopMargin;
  FMeasures.ScrollBarWidth = FMeasures.ScrollBarHeight =
      QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Every command works on the node selected at the moment it runs, not on the one selected when its
// menu opened. The actions keep no state of their own: UpdateCommands sets what is enabled and
// checked from the selection and the model.
void TFrameFileSelector::BuildCommands() {
  auto command = [this](const char* name, const QString& caption, const std::string& hint,
                        std::function<void()> run, bool checkable = false) {
    QAction* action = AddCommand(name, caption, hint, std::move(run));
    // Qt flips the check of a checkable action on each click, whatever the command did, so the
    // check counts only once UpdateCommands has set it again.
    action->setCheckable(checkable);
    return action;
  };
  ActionClear = command("ActionClear", "&New File Selection",
                        "New File Selection|Clears every mark, mask and filter.", [this] { ActionClearExecute(); });
  ActionOpen = command("ActionOpen", "&Open File Selection...",
                       "Open File Selection|Opens a stored file selection.", [this] { ActionOpenExecute(); });
  ActionSave = command("ActionSave", "&Save File Selection...",
                       "Save File Selection|Stores the file selection in a file.", [this] { ActionSaveExecute(); });
  ActionMark = command("ActionMark", "&Include File or Folder",
                       "Include|Includes the selected file or folder in the search.",
                       [this] { MarkSelected(true, false, false); }, true);
  ActionMarkRecurse = command("ActionMarkRecurse", "Include Folder and S&ubfolders",
                              "Include with subfolders|Includes the selected folder and everything below it.",
                              [this] { MarkSelected(true, false, true); }, true);
  ActionUnmark = command("ActionUnmark", "&Exclude File or Folder",
                         "Exclude|Excludes the selected file or folder from the search.",
                         [this] { MarkSelected(false, true, false); }, true);
  ActionClearItem = command("ActionClearItem", "&Clear File or Folder",
                            "Clear|Neither includes nor excludes the selected file or folder.",
                            [this] { ClearSelected(false); }, true);
  ActionClearRecurse = command("ActionClearRecurse", "Clear Folder and Subfol&ders",
                               "Clear with subfolders|Clears every mark at and below the selected folder.",
                               [this] { ClearSelected(true); });
  ActionMarkResults = command("ActionMarkResults", "Include Files with &Results",
                              "Include files with results|Includes exactly the files the last run found something in.",
                              [this] {
                                // The marks may now lie far from the selected row; passing true
                                // lets RebuildTree move to the first marked item unless the
                                // current one is marked.
                                FSelection->MarkFilesWithResults();
                                RebuildTree(true);
                              });
  ActionSearchArchives = command("ActionSearchArchives", "Search &Archives",
                                 "Search archives|Searches inside zip archives.", [this] {
                                   FSelection->SetSearchArchives(!FSelection->SearchArchives());
                                   // This switch may change which rows there are, so the tree is
                                   // built again. ActionSearchResults changes only what is
                                   // included, and a refresh of the listed nodes is enough for it.
                                   RebuildTree(false);
                                 }, true);
  ActionSearchBinary = command("ActionSearchBinary", "Search &Binary Files",
                               "Search binary files|Also searches files that hold binary data.",
                               [this] { FSelection->SetSearchBinary(!FSelection->SearchBinary()); }, true);
  ActionSearchResults = command("ActionSearchResults", "Search Only Files with Results",
                                "Search only files with results|Searches only the files the last run found something in.",
                                [this] {
                                  FSelection->SetSearchResults(!FSelection->SearchResults());
                                  // The images are read from the items when the model announces a
                                  // change, so what is included has to be worked out before
                                  // RefreshAll.
                                  FSelection->UpdateIncluded();
                                  FModel->RefreshAll();
                                }, true);
  ActionShowAll = command("ActionShowAll", "Show All Fi&les", "Show all|Shows every file and folder.",
                          [this] { SetFilters(false, false); }, true);
  // Without results of a run this filter would hide every file, so HasResults() turns the request
  // into showing all. The three show commands pass at most one true, so the two filters are never
  // on together from here.
  ActionShowIncluded = command("ActionShowIncluded", "S&how Included Files",
                               "Show included|Shows only the files the last run included.",
                               [this] { SetFilters(FSelection->HasResults(), false); }, true);
  ActionShowMatched = command("ActionShowMatched", "Show &Matched Files",
                              "Show matched|Shows only the files in which the last run found something.",
                              [this] { SetFilters(false, FSelection->HasResults()); }, true);
  ActionEditor = command("ActionEditor", "Open in Edi&tor",
                         "Open|Opens the file in its default editor, or the folder in the file manager.",
                         [this] { ActionEditorExecute(); });
  ActionQuillon = command("ActionQuillon", "Edit with &Quillon Pro",
                          "Quillon Pro|Opens the file or folder in Quillon Pro.", [this] { ActionQuillonExecute(); });

  // The menu holds the command actions themselves, not copies, so what UpdateCommands sets shows
  // in it without further work.
  FPopup = new QMenu(this);
  FPopup->setObjectName("PopupFileSelector");
  FPopup->addActions({ActionMark, ActionMarkRecurse, ActionUnmark, ActionClearItem, ActionClearRecurse});
  FPopup->addSeparator();
  FPopup->addActions({ActionEditor, ActionQuillon});
  FPopup->addSeparator();
  FPopup->addActions({ActionShowAll, ActionShowIncluded, ActionShowMatched, ActionMarkResults});
  FPopup->addSeparator();
  FPopup->addActions({ActionSearchArchives, ActionSearchBinary, ActionSearchResults});
  FPopup->addSeparator();
  FPopup->addActions({ActionClear, ActionOpen});
  FPopup->addMenu(PopupFileSelectorHistory);
  FPopup->addAction(ActionSave);
  FPopup->addMenu(FFavorites->Menu());
  FPopup->addAction(ActionFavorites);
}

// With no menu, the editor commands do nothing, since they test FExternalEditors. Otherwise the
// menu goes in just above ActionEditor, which BuildCommands must have added already.
void TFrameFileSelector::SetExternalEditorsMenu(TPopupExternalEditors* menu) {
  FExternalEditors = menu;
  if (!menu) return;
  // The entries depend on the selected item, so they are built each time the menu opens.
  menu->OnPopup = [this] { PrepareExternalEditors(); };
  QAction* sub = FPopup->insertMenu(ActionEditor, menu);
  sub->setText("Open &With");
}

// ---- the tree ---------------------------------------------------------------

TFSItem* TFrameFileSelector::SelectedItem() const { return FModel->Item(FTree->currentIndex()); }

// Returns false, and leaves the current row alone, when the item has no row, for instance because
// a filter hides it. Callers that go on to act on the selected item must test the result.
bool TFrameFileSelector::SelectItem(TFSItem* item) {
  const QModelIndex index = FModel->FindOrAddNode(item);
  if (!index.isValid()) return false;
  // FindOrAddNode lists the ancestors but opens none of them in the view, so that is done here, up
  // to the top.
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
  // A change of the current row calls ShowSelectedItem before this line returns, and that takes
  // FUpdating down. A caller that still needs the flag has to raise it again.
  FTree->setCurrentIndex(index);
  FTree->scrollTo(index);
  return true;
}

// Builds the nodes anew and finds the selected item again by its path. With selectFirstMarked the
// first marked item is selected instead, unless the item found again is itself marked. It ends by
// filling all controls, so it is also the way to show a selection that was replaced.
void TFrameFileSelector::RebuildTree(bool selectFirstMarked) {
  FUpdating = true;
  const TFSItem* selected = SelectedItem();
  // The path is copied out before Rebuild, since the current index does not outlast the nodes it
  // points to.
  const std::string path = selected ? selected->GetPath(false) : std::string();
  const bool network = selected && IsNetworkOrServer(selected);
  FModel->Rebuild();
  // The network and its servers are not looked up by path again.
  if (!path.empty() && !network) {
    if (TFSItem* item = FSelection->FindItem(path, true, true, false)) SelectItem(item);
  }
  if (selectFirstMarked) {
    // Asked again rather than taken from above: the lookup may have found nothing, or the item may
    // be hidden now.
    TFSItem* current = SelectedItem();
    if (!current || !current->Marked())
      if (TFSItem* first = FSelection->FindFirstMarked()) SelectItem(first);
  }
  ShowMasksAndSpan();
  FUpdating = true;
  // Called even when no item is selected: it then empties the path box, and it is what takes
  // FUpdating down.
  ShowSelectedItem();
  ArrangeDetails();
}

// Leaves FUpdating up; the caller must go on to ShowSelectedItem. It raises the flag itself
// because a SelectItem just before may have taken it down.
void TFrameFileSelector::ShowMasksAndSpan() {
  FUpdating = true;
  CheckMasksGlobal->setChecked(FSelection->GlobalMasks());
  // Without global masks the boxes belong to the selected folder, and ShowSelectedItem fills them.
  if (FSelection->GlobalMasks()) {
    CheckMasksRegex->setChecked(FSelection->RegexMasks());
    EditMasksInclude->Control().SetText(FSelection->IncludeMasks());
    EditMasksExclude->Control().SetText(FSelection->ExcludeMasks());
    for (QWidget* w : std::initializer_list<QWidget*>{CheckMasksRegex, EditMasksInclude, EditMasksExclude})
      w->setEnabled(true);
  }
  // One entry of the list stands for both the kind of span and its negation, so the two values of
  // the selection are joined into one index here and taken apart again in TimeSpanChange.
  ComboTimeSpan->setCurrentIndex(TimeSpanItem(FSelection->TimeSpanType(), FSelection->TimeSpanNegated()));
  ComboTimeSpanLength->setCurrentIndex(TimeSpanUnitItem(FSelection->TimeSpanType()));
  DateTimeSpanStart->setDate(ToQDate(FSelection->TimeSpanStart()));
  DateTimeSpanStop->setDate(ToQDate(FSelection->TimeSpanStop()));
  // The spin box starts at 1, so a length of 0 shows as 1; with FUpdating up, that 1 is not
  // written back to the selection.
  SpinTimeSpanLength->setValue(std::max(1, FSelection->TimeSpanLength()));
  // Read back from the boxes instead of from the selection, so that a text the editor holds in a
  // slightly different form does not count as an edit in MaskTextsChanged.
  FShownInclude = EditMasksInclude->Control().Text();
  FShownExclude = EditMasksExclude->Control().Text();
}

// Brings the path box, the folder's masks and the commands in line with the current row. It takes
// FUpdating down whatever it was before, so callers may raise the flag and leave the rest to this
// method.
void TFrameFileSelector::ShowSelectedItem() {
  FUpdating = true;
  TFSItem* item = SelectedItem();
  FEditPath->setText(item ? Text(item->GetPath(false)) : QString());
  FEditPath->setCursorPosition(FEditPath->text().size());
  if (!FSelection->GlobalMasks()) {
    TFSFolder* folder = AsFolder(item);
    // Only a marked folder has masks of its own. For a file, an unmarked folder or a network node
    // the boxes are emptied and disabled, so that nothing can be typed that would have no place to
    // go.
    const bool own = folder && folder->Marked() && !IsNetworkOrServer(folder);
    EditMasksInclude->Control().SetText(own ? folder->IncludeMasks() : WideString());
    EditMasksExclude->Control().SetText(own ? folder->ExcludeMasks() : WideString());
    CheckMasksRegex->setChecked(own && folder->RegexMasks());
    for (QWidget* w : std::initializer_list<QWidget*>{CheckMasksRegex, EditMasksInclude, EditMasksExclude})
      w->setEnabled(own);
    FShownInclude = EditMasksInclude->Control().Text();
    FShownExclude = EditMasksExclude->Control().Text();
  }
  FUpdating = false;
  UpdateCommands();
}

// The kernel's reports can come in the middle of other work, so the flag gets its former value
// back instead of simply going down; otherwise a method still filling controls would begin to hear
// their signals.
void TFrameFileSelector::FolderChanged(TFSFolder& folder) {
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  FModel->FolderChanged(folder);
  FUpdating = wasUpdating;
}

void TFrameFileSelector::ScanProgress(const std::string& path, bool& abort) {
  // FListing also tells that a listing is being shown. Override cursors are stacked, so this must
  // happen once for a listing, however many folders it announces, to match the one restore in
  // ScanEnd.
  if (!FListing) {
    FListing = std::make_unique<TListingGuard>(window());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FLabelGlob->show();
  }
  // A deep path keeps its start and its end, with "…" between.
  FLabelGlob->setText(FLabelGlob->fontMetrics().elidedText(Text(path), Qt::ElideMiddle, FLabelGlob->width()));
  // Painted at once, because the event loop may not get a turn while the folders are being read.
  FLabelGlob->repaint();
  // Written on every call, so the listing stops at the next folder announced after the user asked
  // for it.
  abort = FListing->Stopped();
}

void TFrameFileSelector::ScanEnd() {
  // Without a listing shown there is no cursor of ours on the stack, and restoring would take away
  // someone else's.
  if (!FListing) return;
  FLabelGlob->hide();
  QApplication::restoreOverrideCursor();
  FListing.reset();
}

bool TFrameFileSelector::NetworkQuestion() {
  const TScandroftBasePrefs* prefs = Prefs();
  // With NetworkGlob on, ApplyPreferences starts the enumeration unasked, and after one Yes it has
  // been started here, so there is nothing left to ask.
  if ((prefs && prefs->NetworkGlob) || FNetworkAsked) return false;
  TMessenger question;
  question.Caption = "Network";
  question.BitmapType = 2;
  question.Buttons[0] = {"&Yes", mrYes, true, false, true, true};
  question.Buttons[1] = {"&No", mrNo, false, true, true, true};
  if (question.ExecuteText("Scandroft looks for the servers of the network and of the network file "
                           "systems mounted on this computer.  Look for them now?") != mrYes)
    return false;
  // Set only after a Yes: a No is not remembered, and the question comes again the next time the
  // network is opened.
  FNetworkAsked = true;
  FSelection->Network()->StartEnumeration(prefs ? prefs->NetworkWorkgroup : 1, true);
  // Said once: the mounted ones are listed all the same.
  const std::string unavailable = TFSNetwork::TakeUnavailableMessage();
  if (!unavailable.empty()) Form().FrameAssistant->ShowError("Network", EscapeHtml(unavailable));
  return true;
}

// Notes the first visible row and its place before rows change. A series of changes keeps what the
// first one noted, until RestoreTopRow's queued call has run.
void TFrameFileSelector::HoldTopRow() {
  // The second test covers a tree that had no row at the top: FTopRow is invalid then, yet a
  // restore may already be waiting.
  if (FTopRow.isValid() || FTopRowQueued) return;
  const QModelIndex top = FTree->indexAt(QPoint(1, 1));
  FTopRow = top;
  // Can be negative when the tree scrolls by pixels and its top row is partly out of sight.
  FTopRowPlace = top.isValid() ? FTree->visualRect(top).top() : 0;
  FTopRowScroll = FTree->verticalScrollBar()->value();
}

// Once a turn of the event loop, after the view's own layout: a folder
// that syncs in many steps lays the tree out once.
void TFrameFileSelector::RestoreTopRow() {
  // Later changes in the same turn find the call already queued and add no second one.
  if (FTopRowQueued) return;
  FTopRowQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Both marks are cleared before any of the returns below, or the next change would find an
        // old row held and take no new one.
        FTopRowQueued = false;
        const QModelIndex top = FTopRow;
        FTopRow = QPersistentModelIndex();
        // A scroll meanwhile (to a typed path, say) has the last word.
        QScrollBar* bar = FTree->verticalScrollBar();
        // An invalid row was removed, or the tree was empty: there is nothing to hold on to. A
        // different scroll value means someone scrolled.
        if (!top.isValid() || bar->value() != FTopRowScroll) return;
        const QRect now = FTree->visualRect(top);
        if (!now.isValid() || now.top() == FTopRowPlace) return;
        if (FTree->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
          // The bar moves by as much as the row did. If the row stood at -5 with the bar at 200,
          // and three rows of 20 pixels came in above, it now stands at 55, and the bar goes to
          // 200 + 55 - (-5) = 260.
          bar->setValue(bar->value() + now.top() - FTopRowPlace);
        } else {
          // When the bar counts rows instead of pixels, a distance in pixels cannot be added to
          // it, so the view is asked to put the row at the top.
          FTree->scrollTo(top, QAbstractItemView::PositionAtTop);
        }
      },
      Qt::QueuedConnection);
}

bool TFrameFileSelector::eventFilter(QObject* watched, QEvent* event) {
  // Notes where the right button went down and on which row, before the tree sees the press. The
  // context menu request may come later, after rows above have come or gone, and the same point
  // may then lie on another row.
  if (watched == FTree->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      FRightPressed = true;
      FPressedAt = mouse->position().toPoint();
      FPressedRow = FTree->indexAt(FPressedAt);
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Up and Down in the path box walk through the visible rows of the tree while the focus stays
    // in the box. With no current row the key goes to the box as usual.
    if (watched == FEditPath && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
        FTree->currentIndex().isValid()) {
      const QModelIndex next = key->key() == Qt::Key_Up ? FTree->indexAbove(FTree->currentIndex())
                                                        : FTree->indexBelow(FTree->currentIndex());
      if (next.isValid()) {
        FTree->setCurrentIndex(next);
        FTree->scrollTo(next);
      }
      // The key is used up even at the first or last row, where there is no next one.
      return true;
    }
  }
  // The mask boxes announce no changes: each input that may have changed
  // them is followed by a look at their texts.
  if ((watched == EditMasksInclude || watched == EditMasksExclude) &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod ||
       event->type() == QEvent::Drop || event->type() == QEvent::MouseButtonRelease ||
       event->type() == QEvent::FocusOut))
    QTimer::singleShot(0, this, [this] {
      // The filter sees an event before the box does, so its text is still the old one; the timer
      // looks once the event has been handled. If several events queue a look, the first to find a
      // difference calls MasksChange, which stores the new texts, and the rest find none.
      if (MaskTextsChanged()) RunGuarded([this] { MasksChange(); });
    });
  return TFrame::eventFilter(watched, event);
}

bool TFrameFileSelector::MaskTextsChanged() {
  return EditMasksInclude->Control().Text() != FShownInclude ||
         EditMasksExclude->Control().Text() != FShownExclude;
}

// ---- masks and marks --------------------------------------------------------

void TFrameFileSelector::CheckMasksGlobalClick() {
  if (FUpdating) return;
  // The texts in the boxes go along whichever way the switch turns. When it turns on, the masks of
  // the selected folder thus become those of all folders.
  FSelection->SetGlobalMasks({EditMasksInclude->Control().Text(), EditMasksExclude->Control().Text(),
                              CheckMasksRegex->isChecked(), CheckMasksGlobal->isChecked()});
  FSelection->UpdateIncluded();
  // With the switch now off, the boxes change from the global masks to those of the selected
  // folder.
  FUpdating = true;
  ShowSelectedItem();
  FModel->RefreshAll();
}

// Stores the masks in the selection when they are global, otherwise in the selected folder, if it
// is marked.
void TFrameFileSelector::MasksChange() {
  if (FUpdating) return;
  // Noted before anything else, so that the looks still queued by eventFilter do not take the same
  // edit for a new one.
  FShownInclude = EditMasksInclude->Control().Text();
  FShownExclude = EditMasksExclude->Control().Text();
  if (FSelection->GlobalMasks()) {
    FSelection->SetGlobalMasks({FShownInclude, FShownExclude, CheckMasksRegex->isChecked(), true});
    FModel->RefreshAll();
    return;
  }
  TFSFolder* folder = AsFolder(SelectedItem());
  if (!folder || !folder->Marked()) return;
  folder->SetMasks(FShownInclude, FShownExclude, CheckMasksRegex->isChecked());
  // Masks that reach into subfolders also change what is included below, so the update is told
  // whether they do.
  folder->UpdateIncluded(true, folder->RecurseMasks());
  FModel->RefreshBranch(folder);
}

// Marks or excludes the selected item; recurse counts only for a folder that is being marked.
// Network nodes are left alone.
void TFrameFileSelector::MarkSelected(bool marked, bool excluded, bool recurse) {
  TFSItem* item = SelectedItem();
  if (!item || IsNetworkOrServer(item)) return;
  item->SetMarks(marked, excluded);
  if (TFSFolder* folder = AsFolder(item)) {
    if (marked) {
      // Excluding a folder leaves its masks and its recursion as they were.
      folder->SetRecurseMasks(recurse);
      // A marked folder gets masks at once: the global ones, or what the boxes show. For a folder
      // that was not marked the boxes were empty, so it starts without masks; one that was marked
      // keeps those it had.
      if (FSelection->GlobalMasks())
        folder->SetMasks(FSelection->IncludeMasks(), FSelection->ExcludeMasks(), FSelection->RegexMasks());
      else
        folder->SetMasks(EditMasksInclude->Control().Text(), EditMasksExclude->Control().Text(),
                         CheckMasksRegex->isChecked());
    }
    if (marked || excluded) AddPathToHistory(*folder);
  }
  AfterMarking(item);
}

void TFrameFileSelector::ClearSelected(bool recurse) {
  TFSItem* item = SelectedItem();
  if (!item) return;
  // Clearing with subfolders is open to the network and its servers too, since folders below them
  // may carry marks. Clearing a single node is not, as those nodes have no mark themselves.
  if (recurse) {
    if (TFSFolder* folder = AsFolder(item)) {
      folder->ClearMarks();
      AddPathToHistory(*folder);
    }
  } else {
    if (IsNetworkOrServer(item)) return;
    item->SetMarks(false, false);
  }
  AfterMarking(item);
}

// The common end of marking and clearing. What is included is worked out first, for a folder down
// through its contents, and then the branch is redrawn: the ancestors' images depend on it as
// well. ShowSelectedItem comes last, because a mark decides whether the folder's mask boxes can be
// used.
void TFrameFileSelector::AfterMarking(TFSItem* item) {
  TFSFolder* folder = AsFolder(item);
  item->UpdateIncluded(true, folder != nullptr);
  FModel->RefreshBranch(item);
  FUpdating = true;
  ShowSelectedItem();
  // After Enter in the path box the next key typed then replaces the path.
  if (FEditPath->hasFocus()) FEditPath->selectAll();
}

// ---- the path box and the date filter ---------------------------------------

void TFrameFileSelector::EditPathChange() {
  if (FUpdating) return;
  std::string path = Utf8(FEditPath->text());
  bool trimmed = false;
  TFSItem* item = FSelection->FindItem(path, true, true, false);
  if (!item) {
    const std::size_t slash = path.rfind('/');
    // Nothing shorter can be tried when there is no slash, or when the path already ends in one:
    // the tree stays where it is until more is typed.
    if (slash == std::string::npos || slash + 1 == path.size()) return;
    // Falls back by one level to the folder being typed into. For "/data/logs/ap" the last slash
    // is at 10, so the first 11 characters remain, "/data/logs/", and that folder is looked up. If
    // it does not exist either, no further level is tried.
    path.resize(slash + 1);
    trimmed = true;
    item = FSelection->FindItem(path, true, true, false);
  }
  if (!item) return;
  FUpdating = true;
  const bool selected = SelectItem(item);
  FUpdating = false;
  // Only a folder reached by the fallback is opened, to show the names that could complete the
  // path. It is listed right here, and stays closed when the listing was stopped.
  if (selected && trimmed && FModel->ListNow(FTree->currentIndex())) FTree->expand(FTree->currentIndex());
  UpdateCommands();
}

// Enter includes what the typed path names, a folder with its subfolders:
// typing a folder is how a search of that folder begins.
void TFrameFileSelector::EditPathEnter() {
  if (FUpdating) return;
  const std::string path = Utf8(FEditPath->text());
  // An empty path is not looked up and ends in the message below.
  TFSItem* item = path.empty() ? nullptr : FSelection->FindItem(path, true, true, false);
  // A server ("//host" or "//host:port") is how one the network does not
  // announce gets into the tree: it is added and selected, to be opened.
  if (!item)
    if (TFSNetServer* server = FSelection->Network()->AddServerByName(path)) {
      // A server is only selected, never included; if it cannot be selected, the message below
      // follows.
      if (SelectItem(server)) {
        ShowSelectedItem();
        return;
      }
    }
  // SelectItem stands last so that the row moves only for an item that can be included. It must
  // succeed, because MarkSelected acts on the current row and would otherwise mark another item.
  if (!item || IsNetworkOrServer(item) || !SelectItem(item)) {
    Form().FrameAssistant->ShowError("Nothing to include",
                                     "There is no file or folder " + EscapeHtml(path) +
                                         " to include in the search.  Type the path of an existing file "
                                         "or folder, then press Enter.");
    return;
  }
  MarkSelected(true, false, AsFolder(item) != nullptr);
}

// Reads all the date controls anew, whichever of them changed. The first list gives the kind and
// its negation, the second the unit: entry 1 with a length of 3 and unit entry 2 means changed
// during the last 3 weeks.
void TFrameFileSelector::TimeSpanChange() {
  if (FUpdating) return;
  const int item = ComboTimeSpan->currentIndex();
  FSelection->SetTimeSpanNegated(TimeSpanItemNegated(item, FSelection->TimeSpanNegated()));
  FSelection->SetTimeSpanLength(SpinTimeSpanLength->value());
  // The editors give days without a time, so the ends of the span get theirs here: the start from
  // SpanStartOfDay, the stop from SpanStopOfDay.
  FSelection->SetTimeSpanStart(SpanStartOfDay(FromQDate(DateTimeSpanStart->date())));
  FSelection->SetTimeSpanStop(SpanStopOfDay(FromQDate(DateTimeSpanStop->date())));
  FSelection->SetTimeSpan(TimeSpanTypeOfItem(item, ComboTimeSpanLength->currentIndex()));
  FSelection->UpdateIncluded();
  FModel->RefreshAll();
  // The kind of span decides which date controls are shown, so the pane is laid out again.
  ArrangeDetails();
}

// The tree is built again under the new filter. If that hides the item selected before, SelectItem
// fails and the item is not selected again.
void TFrameFileSelector::SetFilters(bool showIncluded, bool showMatched) {
  FModel->SetFilters(showIncluded, showMatched);
  RebuildTree(false);
}

// ---- layout -----------------------------------------------------------------

void TFrameFileSelector::resizeEvent(QResizeEvent* event) {
  TFrame::resizeEvent(event);
  ArrangeDetails();
}

void TFrameFileSelector::ArrangeDetails() {
  if (!FScroll) return;
  // The outer size is used, not the viewport's: the viewport shrinks when a scroll bar appears,
  // and a layout based on it could switch the bar on and off in turn. The bar's width is taken off
  // below instead.
  const QSize area = FScroll->viewport()->size().isEmpty() ? size() : FScroll->size();
  // The free function of the same name does the arithmetic and touches no widget; without the
  // qualifier this method would be found instead.
  const TDetailsLayout l = scandroft::ArrangeDetails(FMeasures, area.width(), area.height(),
                                                      FMinimizeDetails, FSelection->TimeSpanType());
  auto place = [](QWidget* w, const TPaneRect& r) {
    w->setGeometry(r.Left, r.Top, r.Width, r.Height);
    w->setVisible(r.Visible);
  };
  place(FLabelTree, l.LabelTree);
  // Only placed, not shown or hidden like the others: ScanProgress and ScanEnd decide when this
  // label is visible.
  FLabelGlob->setGeometry(l.LabelGlob.Left, l.LabelGlob.Top, l.LabelGlob.Width, l.LabelGlob.Height);
  place(FTree, l.Tree);
  place(FLabelPath, l.LabelPath);
  place(FEditPath, l.EditPath);
  place(FBtnHistoryPath, l.BtnHistoryPath);
  place(FGroupMasks, l.GroupMasks);
  place(BtnMinimizeDetails, l.BtnMinimizeDetails);
  // Keeps the button above its sibling, the group of masks, where the two overlap.
  BtnMinimizeDetails->raise();
  place(CheckMasksGlobal, l.CheckMasksGlobal);
  place(CheckMasksRegex, l.CheckMasksRegex);
  place(FLabelMasksInclude, l.LabelMasksInclude);
  place(EditMasksInclude, l.EditMasksInclude);
  place(FBtnHistoryMasksInclude, l.BtnHistoryMasksInclude);
  place(FLabelMasksExclude, l.LabelMasksExclude);
  place(EditMasksExclude, l.EditMasksExclude);
  place(FBtnHistoryMasksExclude, l.BtnHistoryMasksExclude);
  place(FGroupTimeSpan, l.GroupTimeSpan);
  place(ComboTimeSpan, l.ComboTimeSpan);
  place(SpinTimeSpanLength, l.SpinTimeSpanLength);
  place(ComboTimeSpanLength, l.ComboTimeSpanLength);
  place(DateTimeSpanStart, l.DateTimeSpanStart);
  place(DateTimeSpanStop, l.DateTimeSpanStop);
  // The content is never narrower than the tree with its margins. With an area of 200, a scroll
  // bar of 16, a side margin of 8 and a tree of 190, the choice is between 184 and 206; 206 wins,
  // and the pane scrolls sideways. Without a vertical scroll bar the content fills at least the
  // height of the area.
  FContent->resize(std::max(area.width() - (l.VerticalScroll ? FMeasures.ScrollBarWidth : 0),
                            l.Tree.Width + 2 * FMeasures.SideMargin),
                   std::max(l.ContentHeight, l.VerticalScroll ? 0 : area.height()));
  AssignMnemonics(this, Form().MenuBarMnemonics(), Form().MnemonicsShunned(this));
}

// ---- the run ----------------------------------------------------------------

bool TFrameFileSelector::CheckMasks(TFSFolder& folder) {
  // The masks of an unmarked folder are not in use and are not checked, but the folders below it
  // still are.
  if (folder.Marked()) {
    bool isInclude = false;
    std::string message;
    int position = 0, length = 0;
    // Despite its name, GetMaskError returns true when the masks are good; false means that
    // message has been filled.
    if (!folder.GetMaskError(isInclude, message, position, length)) {
      // Brings up the folder whose masks are wrong.
      SelectItem(&folder);
      Form().FrameAssistant->ShowError("Invalid file mask", EscapeHtml(message));
      return false;
    }
  }
  // The walk goes down before it goes on and ends at the first error, so one message is shown,
  // however many masks are wrong.
  for (int i = 0; i < folder.FolderCount(); ++i)
    if (!CheckMasks(*folder.Folders(i))) return false;
  for (int i = 0; i < folder.ArchiveCount(); ++i)
    if (!CheckMasks(*folder.Archives(i))) return false;
  return true;
}

bool TFrameFileSelector::ValidateSelection(TScandroftCore& core) {
  // Found before any message is shown, so that an empty selection is reported ahead of bad masks.
  const TSelectionProblem problem = FindSelectionProblem(*FSelection);
  if (problem.Kind == spNothingMarked) {
    Form().FrameAssistant->ShowError(
        "No files included in the search",
        "Please mark one or more files or folders in the <A HREF=\"FileSelector.Tree\">File "
        "Selector</A> to include them in the search.  To do so, click on a file or folder in "
        "the tree, and then select \"Include File or Folder\" from the File Selector menu.");
    return false;
  }
  for (int i = 0; i < FSelection->DriveCount(); ++i)
    if (!CheckMasks(*FSelection->Drives(i))) return false;
  if (!CheckMasks(*FSelection->Network())) return false;
  if (problem.Kind == spInvalidMask) {
    // The shared check found one the walk above cannot reach.
    if (problem.Folder) SelectItem(problem.Folder);
    Form().FrameAssistant->ShowError("Invalid file mask", EscapeHtml(problem.Message));
    return false;
  }
  // Reached only when no problem is left. The core is handed the selection before ClearResults
  // takes the last run's results out of it.
  core.SetFileSelection(*FSelection);
  FSelection->ClearResults();
  AddMasksToHistory();
  FModel->RefreshAll();
  return true;
}

void TFrameFileSelector::LockSelection() { FSelection->Lock(); }

void TFrameFileSelector::UnlockSelection() { FSelection->Unlock(); }

void TFrameFileSelector::SetSelection(const TScandroftFileSelection& selection, bool selectFirstMarked) {
  // The selected node may go with the merge: keep the nearest that exists.
  TFSItem* item = SelectedItem();
  while (item && !item->Exists() && item->Parent()) item = item->Parent();
  // When even that item has no row, the index is invalid and the tree is left without a current
  // row.
  if (item) FTree->setCurrentIndex(FModel->FindOrAddNode(item));
  FSelection->MergeFrom(selection);
  // The filters show what the last run included or found; without results they would leave the
  // tree empty. RebuildTree follows, so the model's own method is enough here.
  if (!FSelection->HasResults()) FModel->SetFilters(false, false);
  RebuildTree(selectFirstMarked);
}

void TFrameFileSelector::ClearResultMarks() {
  FSelection->ClearResults();
  RebuildTree(false);
}

// Makes the folder the only thing marked. A path that is not a folder is passed over in silence,
// and the marks there were stay.
void TFrameFileSelector::AddFolder(const std::string& path, bool recurse) {
  if (!DirectoryExists(path)) return;
  FSelection->ClearMarks();
  scandroft::AddFolder(*FSelection, path, recurse);
  // With no current row, RebuildTree has no old path to go back to, and the new folder is selected
  // afterwards.
  FTree->setCurrentIndex({});
  RebuildTree(false);
  if (TFSItem* item = FSelection->FindItem(path, false, true, false)) SelectItem(item);
}

void TFrameFileSelector::ActionClearExecute() {
  FSelection->Clear();
  // The current row is dropped before PruneUnused, which may take away the item it stands for.
  FTree->setCurrentIndex({});
  FSelection->PruneUnused();
  FModel->SetFilters(false, false);
  RebuildTree(false);
  // The next save then proposes no name, instead of the file the old selection came from.
  FFileSelectionFileName.clear();
}

// ---- selection files ---------------------------------------------------------

bool TFrameFileSelector::OpenFileSelectionFile(const std::string& fileName) {
  if (!AskWhileMissing(fileName, 2)) return false;
  return LoadFileSelectionFile(fileName);
}

bool TFrameFileSelector::LoadFileSelectionFile(const std::string& fileName) {
  std::unique_ptr<TScandroftFileSelection> selection;
  try {
    // Read into a selection of its own, so a file that fails to load leaves the one in the tree as
    // it was.
    scandroft::LoadFileSelectionFile(fileName, selection);
  } catch (const Exception& e) {
    Form().FrameAssistant->ShowError("Unable to Open Scandroft File Selection",
                                     StoredFileLoadError(e, fileName, leMessageFirst));
    return false;
  }
  SetSelection(*selection, true);
  if (Form().ActionViewFileSelector) Form().ActionViewFileSelector->trigger();
  // The name and the history change only after the load has succeeded.
  FFileSelectionFileName = fileName;
  FFileHistory->Add(fileName);
  return true;
}

void TFrameFileSelector::SaveFileSelectionFile(const std::string& fileName) {
  // If writing throws, the exception goes to the caller, and the name and the history keep their
  // old state.
  scandroft::SaveFileSelectionFile(fileName, *FSelection);
  FFileSelectionFileName = fileName;
  FFileHistory->Add(fileName);
}

void TFrameFileSelector::WriteFileSelection(TVXXMLWriter& writer) const { FSelection->SaveToXML(writer, 0); }

namespace {

TFileChoice SelectionChoice(const std::string& current, const char* title) {
  TFileChoice choice;
  choice.Title = title;
  choice.Filters = {{kSelectionFilter, "*.mxf"}, {"All files", "*"}};
  choice.DefaultExtension = "mxf";
  // The dialog starts at the file in use, else in the preferred documents folder when that
  // preference is on; otherwise the folder is left unset.
  if (!current.empty()) {
    choice.Folder = ExtractFilePath(current);
    choice.FileName = ExtractFileName(current);
  } else if (const TScandroftPrefs* prefs = Prefs(); prefs && prefs->UseMyDocsFolder) {
    choice.Folder = prefs->MyDocsFolder;
  }
  return choice;
}

}  // namespace

void TFrameFileSelector::ActionOpenExecute() {
  TFileChoice choice = SelectionChoice(FFileSelectionFileName, "Open File Selection");
  if (ChooseFileToOpen(choice)) LoadFileSelectionFile(choice.FileName);
}

void TFrameFileSelector::ActionSaveExecute() {
  TFileChoice choice = SelectionChoice(FFileSelectionFileName, "Save File Selection");
  if (ChooseFileToSave(choice)) SaveFileSelectionFile(choice.FileName);
}

// ---- settings -----------------------------------------------------------------

void TFrameFileSelector::LoadSettings(const TCustomIniFile& store) {
  LoadHistories(store);
  FMinimizeDetails = store.ReadBool("FileSelector", "MinimizeDetails", false);
  BtnMinimizeDetails->setArrowType(FMinimizeDetails ? Qt::UpArrow : Qt::DownArrow);
  const TScandroftPrefs* prefs = Prefs();
  // With 1 the selection itself was stored, with 2 only the name of its file; any other value,
  // also when there are no preferences, restores nothing.
  const int remember = prefs ? prefs->RememberSearchTerms : 0;
  if (remember == 1) {
    try {
      const std::string xml = store.ReadBinary("FileSelector", "FileSelection");
      // The root name must be the one that SaveSettings gives to RememberedXml.
      ReadRememberedXml(xml, "fileselection", [this](TVXXMLReader& reader) {
        SetSelection(*TScandroftFileSelection::CreateFromXML(reader), true);
      });
    } catch (...) {
      // A stored selection that does not read is forgotten quietly.
    }
  } else if (remember == 2) {
    const std::string file = store.ReadString("FileSelector", "FileSelectionFile", "");
    if (!file.empty()) {
      try {
        LoadFileSelectionFile(file);
      } catch (...) {
      }
    }
  }
  // Needed even when no selection was restored, since the details may have been opened or closed
  // above.
  ArrangeDetails();
}

void TFrameFileSelector::SaveSettings(TCustomIniFile& store) const {
  SaveHistories(store);
  store.WriteBool("FileSelector", "MinimizeDetails", FMinimizeDetails);
  const TScandroftPrefs* prefs = Prefs();
  const int remember = prefs ? prefs->RememberSearchTerms : 0;
  if (remember == 1) {
    const std::string xml = RememberedXml(
        "fileselection", [this](TVXXMLWriter& writer) { FSelection->SaveToXML(writer, 0); });
    store.WriteBinary("FileSelector", "FileSelection", xml);
    // The form not in use is removed, so that a later change of the preference does not bring back
    // an old selection.
    store.DeleteKey("FileSelector", "FileSelectionFile");
  } else if (remember == 2) {
    store.WriteString("FileSelector", "FileSelectionFile", FFileSelectionFileName);
    store.DeleteKey("FileSelector", "FileSelection");
  } else {
    store.DeleteKey("FileSelector", "FileSelection");
  }
}

void TFrameFileSelector::ApplyPreferences() {
  TScandroftPrefs* prefs = Prefs();
  if (!prefs) return;
  if (prefs->NetworkGlob) FSelection->Network()->StartEnumeration(prefs->NetworkWorkgroup, false);
  // The first call only notes the values: there is nothing yet to compare them with.
  if (FPrefsApplied && (prefs->HiddenFiles != FLastHiddenFiles || prefs->PermanentExclusionChanged)) {
    prefs->PermanentExclusionChanged = false;
    // The scans must be invalid before the tree is built again, or it would be filled from
    // listings made under the old preferences.
    FSelection->InvalidateScans();
    RebuildTree(false);
  }
  FLastHiddenFiles = prefs->HiddenFiles;
  FPrefsApplied = true;
  prefs->ApplyToRegexEditor(EditMasksInclude->Control());
  prefs->ApplyToRegexEditor(EditMasksExclude->Control());
}

// ---- commands -------------------------------------------------------------------

void TFrameFileSelector::UpdateCommands() {
  // The tree's signals are connected before BuildCommands runs, so a call may come before there
  // are actions.
  if (!ActionMark) return;
  TFSItem* item = SelectedItem();
  TFSFolder* folder = AsFolder(item);
  const bool markable = item && !IsNetworkOrServer(item);
  const bool results = FSelection->HasResults();
  ActionMark->setEnabled(markable);
  // A marked item checks one of two commands: this one for a file or a folder without its
  // subfolders, the next for a folder that recurses.
  ActionMark->setChecked(markable && item->Marked() && !(folder && folder->RecurseMasks()));
  ActionMarkRecurse->setEnabled(markable && folder);
  ActionMarkRecurse->setChecked(markable && folder && folder->Marked() && folder->RecurseMasks());
  ActionUnmark->setEnabled(markable);
  ActionUnmark->setChecked(markable && item->Unmarked());
  ActionClearItem->setEnabled(markable);
  ActionClearItem->setChecked(markable && !item->Marked() && !item->Unmarked());
  // Open to network nodes as well, unlike the single commands above, as in ClearSelected.
  ActionClearRecurse->setEnabled(folder != nullptr);
  ActionMarkResults->setEnabled(results);
  ActionSearchArchives->setChecked(FSelection->SearchArchives());
  ActionSearchBinary->setChecked(FSelection->SearchBinary());
  ActionSearchResults->setEnabled(results);
  ActionSearchResults->setChecked(FSelection->SearchResults());
  ActionShowAll->setChecked(!FModel->ShowIncluded() && !FModel->ShowMatched());
  ActionShowIncluded->setEnabled(results);
  ActionShowIncluded->setChecked(FModel->ShowIncluded());
  ActionShowMatched->setEnabled(results);
  ActionShowMatched->setChecked(FModel->ShowMatched());
  ActionEditor->setEnabled(markable);
  ActionQuillon->setEnabled(markable);
}

void TFrameFileSelector::ActionEditorExecute() {
  TFSItem* item = SelectedItem();
  if (!item || IsNetworkOrServer(item) || !FExternalEditors) return;
  // A file goes to its default editor and, if that does not open it, to OnEditInScandroft when one
  // is set. Everything else that gets this far is shown as a folder.
  if (dynamic_cast<TFSFile*>(item)) {
    const std::string path = item->GetPath(false);
    if (!FExternalEditors->OpenWithDefaultEditor(path, item, 0, 0, 0, 0, nullptr) &&
        FExternalEditors->OnEditInScandroft)
      FExternalEditors->OnEditInScandroft(path, item);
  } else {
    FExternalEditors->ExploreFolder(item->GetPath(true));
  }
}

void TFrameFileSelector::ActionQuillonExecute() {
  TFSItem* item = SelectedItem();
  if (!item || IsNetworkOrServer(item) || !FExternalEditors) return;
  const bool isFile = dynamic_cast<TFSFile*>(item) != nullptr;
  FExternalEditors->FindQuillon(item->GetPath(!isFile), !isFile, 0, 0);
}

// Called from the menu's OnPopup, which is set only together with FExternalEditors, so the pointer
// needs no test here. Without an item, or on a network node, the menu is built empty, so no
// entries of an earlier item remain.
void TFrameFileSelector::PrepareExternalEditors() {
  TFSItem* item = SelectedItem();
  if (item && dynamic_cast<TFSFile*>(item))
    FExternalEditors->BuildForFile(item->GetPath(false), item, 0, 0, 0, 0, nullptr);
  else if (item && !IsNetworkOrServer(item))
    FExternalEditors->BuildForFolder(item->GetPath(true), item);
  else
    FExternalEditors->BuildEmpty();
}

}  // namespace scandroft
