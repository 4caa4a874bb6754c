/*
 * Lets the user rearrange a tree of favourites in a dialog, working on a clone that replaces the
 * real tree when the dialog is accepted. The tree widget mirrors that clone: its items carry the
 * addresses of the clone's nodes, and after a structural change the widget is emptied and filled
 * again rather than patched. Keys, buttons and drops all end in the same dialog methods, which
 * find their nodes through DataOf and TargetOf. A derived dialog adds files, chosen in a file
 * dialog or dropped from outside, and imports whole folders.
 */
#include "ui/qt/favorites_qt.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "editor_controls/qt/qt_errors.h"
#include "ui/favorites/favorites_import.h"

namespace scandroft {

// The lambda holds favorites by reference, so favorites must live as long as the menu can ask for
// its items.
void AttachFavoritesMenu(QMenu& menu, TCustomFavorites& favorites, TImageSource images) {
  AttachMenu(menu, 0, [&favorites] { return favorites.MenuItems(favorites.Root()); },
             std::move(images));
}

namespace {

// The item data role under which the address of a favourites node is kept.
constexpr int kDataRole = Qt::UserRole + 1;

// With edit the message asks for a text and gets a Cancel button; without it there is just OK.
void SetupMessenger(TMessenger& m, const char* caption, const char* text, bool edit) {
  m.Caption = caption;
  m.SetText(text);
  m.BitmapType = edit ? 0 : 4;
  m.Edit.Visible = edit;
  m.Buttons[0] = {"OK", mrOk, true, false, true, true};
  if (edit) m.Buttons[1] = {"Cancel", mrCancel, false, true, true, true};
}

// Cuts blanks at both ends: from " a b " it takes three characters starting at index 1, "a b". A
// text of nothing but blanks gives an empty string, which the folder methods treat like Cancel.
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// The tree takes its own nodes and, for the files dialog, files from
// outside; both go to the dialog.
class TFavoritesTree : public QTreeWidget {
 public:
  explicit TFavoritesTree(TFormFavorites& form) : FForm(form) {
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
  }

 protected:
  // A drag from this very tree moves nodes. Any other source is taken only when it carries URLs
  // and the dialog accepts files.
  bool Accepts(const QDropEvent* event) const {
    return event->source() == this || (FForm.AcceptsFiles() && event->mimeData()->hasUrls());
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!Accepts(event)) return event->ignore();
    // Offering a link tells the other program that its files stay where they are.
    if (event->source() != this) event->setDropAction(Qt::LinkAction);
    event->accept();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (!Accepts(event)) return event->ignore();
    // The base class scrolls and draws the drop indicator, but it also settles the action and
    // acceptance by its own rules, so both are set again after it.
    QTreeWidget::dragMoveEvent(event);
    if (event->source() != this) event->setDropAction(Qt::LinkAction);
    event->accept();
  }
  void dropEvent(QDropEvent* event) override {
    GuardQtEvent([&] {
      // Null when the drop lands below the last item; TargetOf then answers with the root.
      QTreeWidgetItem* on = itemAt(event->position().toPoint());
      if (event->source() == this) {
        FForm.DropOn(on);
      } else if (FForm.AcceptsFiles()) {
        // Stays empty when none of the URLs is a local file; DropFiles then does nothing.
        std::vector<std::string> paths;
        for (const QUrl& url : event->mimeData()->urls())
          if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
        FForm.DropFiles(paths, on);
      }
      // The tree is refilled from the model: Qt must not move items itself.
      event->setDropAction(Qt::IgnoreAction);
      event->accept();
    });
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      // These keys are used up here, so Enter opens the selection and does not go on to the
      // dialog, where it could press a default button.
      case Qt::Key_Return:
      case Qt::Key_Enter: GuardQtEvent([&] { FForm.OpenSelected(); }); return;
      case Qt::Key_Delete: GuardQtEvent([&] { FForm.RemoveSelected(); }); return;
      case Qt::Key_F2: GuardQtEvent([&] { FForm.RenameFolder(); }); return;
      default: QTreeWidget::keyPressEvent(event);
    }
  }

 private:
  TFormFavorites& FForm;
};

TFormFavorites::TFormFavorites(QWidget* parent) : QDialog(parent) {
  setObjectName("FormFavorites");
  setWindowTitle(tr("Favourites"));
  setSizeGripEnabled(true);
  SetupMessenger(MsgNewFolder, "New folder", "Name of the new folder:", true);
  SetupMessenger(MsgRenameFolder, "Rename folder", "New name of the folder:", true);
  SetupMessenger(MsgDragDrop, "Favourites",
                 "Drop the selection onto another folder to move it there.", false);
  FTree = new TFavoritesTree(*this);
  FOpen = new QPushButton(tr("&Open"), this);
  FRemove = new QPushButton(tr("&Remove"), this);
  FNewFolder = new QPushButton(tr("&New folder..."), this);
  FRenameFolder = new QPushButton(tr("Re&name folder..."), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons = new QVBoxLayout;
  for (QPushButton* b : {FOpen, FRemove, FNewFolder, FRenameFolder}) {
    // Push buttons in a dialog are auto-default unless told otherwise, and would then answer
    // Enter. The button box's own buttons get the same treatment below.
    b->setAutoDefault(false);
    FButtons->addWidget(b);
  }
  FButtons->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(FTree, 1);
  top->addLayout(FButtons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(buttons);
  for (QPushButton* b : buttons->findChildren<QPushButton*>()) b->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FOpen, &QPushButton::clicked, this, [this] { GuardQtEvent([&] { OpenSelected(); }); });
  connect(FRemove, &QPushButton::clicked, this, [this] { GuardQtEvent([&] { RemoveSelected(); }); });
  connect(FNewFolder, &QPushButton::clicked, this, [this] { GuardQtEvent([&] { NewFolder(); }); });
  connect(FRenameFolder, &QPushButton::clicked, this,
          [this] { GuardQtEvent([&] { RenameFolder(); }); });
  connect(FTree, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  resize(520, 420);
}

TFormFavorites::~TFormFavorites() = default;

QTreeWidget* TFormFavorites::Tree() const { return FTree; }

// The dialog edits the clone; favorites itself stays untouched until Apply, and must outlive the
// dialog's use of it.
void TFormFavorites::Fill(TCustomFavorites& favorites) {
  FFavorites = &favorites;
  FCopy = favorites.CloneRoot();
  Refill();
}

// Runs the dialog modally and writes the changes back only on OK. Afterwards the tree is emptied
// before the clone is freed, so no item is left with the address of a deleted node.
int TFormFavorites::Maintain(TCustomFavorites& favorites) {
  Fill(favorites);
  const int result = exec();
  if (result == QDialog::Accepted) Apply();
  FTree->clear();
  FCopy.reset();
  FFavorites = nullptr;
  return result;
}

void TFormFavorites::Apply() {
  if (!FFavorites || !FCopy) return;
  // The items point into the clone that is about to be given away, so they go first.
  FTree->clear();
  FFavorites->SetRoot(std::move(FCopy));
  // SetRoot has taken the old copy; a new clone keeps later edits away from the tree now in use.
  FCopy = FFavorites->CloneRoot();
  Refill();
}

void TFormFavorites::AddNodes(QTreeWidgetItem* parent, TFavoritesFolder& folder) {
  auto add = [&](TFavoritesData& data) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
    item->setText(0, QString::fromStdString(data.GetCaption()));
    // The address is good only while the node lives, so code that deletes nodes must empty the
    // tree first and refill it afterwards.
    item->setData(0, kDataRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&data)));
    const int image = data.GetImageIndex();
    if (Images && image >= 0) item->setIcon(0, Images(image));
    return item;
  };
  // Folders come before entries at every level, and each folder's contents are added below its own
  // item by recursion.
  for (int i = 0; i < folder.FolderCount(); ++i) AddNodes(add(folder.Folders(i)), folder.Folders(i));
  for (int j = 0; j < folder.ItemCount(); ++j) add(folder.Items(j));
}

void TFormFavorites::Refill() {
  // After Fill the old items still hold addresses from the replaced clone. Without the blocker,
  // clearing them could call SelectionChanged, which would read those nodes; it is called once at
  // the end instead.
  const QSignalBlocker blocker(FTree);
  FTree->clear();
  if (FCopy) AddNodes(nullptr, *FCopy);
  FTree->expandAll();
  SelectionChanged();
}

TFavoritesData* TFormFavorites::DataOf(const QTreeWidgetItem* item) const {
  return item ? reinterpret_cast<TFavoritesData*>(item->data(0, kDataRole).value<quintptr>()) : nullptr;
}

// Refill creates new items, so a node's item has to be searched for again afterwards; this walks
// the whole tree.
QTreeWidgetItem* TFormFavorites::ItemOf(const TFavoritesData* data) const {
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (DataOf(*it) == data) return *it;
  return nullptr;
}

// Finds the folder that an action on item applies to: a folder itself, the parent of an entry, or
// the root for null. FCopy must exist, which the callers check first.
TFavoritesFolder& TFormFavorites::TargetOf(QTreeWidgetItem* item) const {
  TFavoritesData* data = DataOf(item);
  if (auto* folder = dynamic_cast<TFavoritesFolder*>(data)) return *folder;
  if (data)
    if (TFavoritesFolder* parent = FCopy->ParentOf(data)) return *parent;
  return *FCopy;
}

void TFormFavorites::SelectionChanged() {
  const QList<QTreeWidgetItem*> selected = FTree->selectedItems();
  bool entries = false;
  for (QTreeWidgetItem* item : selected)
    entries = entries || dynamic_cast<TFavoritesEntry*>(DataOf(item)) != nullptr;
  // OnOpen is looked at here, so a handler assigned later enables the button at the next selection
  // change.
  FOpen->setEnabled(entries && OnOpen);
  FRemove->setEnabled(!selected.isEmpty());
  // The cast gives null for a missing current item, so the second half is reached only when there
  // is one.
  FRenameFolder->setEnabled(dynamic_cast<TFavoritesFolder*>(DataOf(FTree->currentItem())) &&
                            FTree->currentItem()->isSelected());
}

void TFormFavorites::OpenSelected() {
  if (!OnOpen || !FCopy) return;
  // In this mode the selected entries are opened in turn, folders are skipped, and the dialog
  // stays and comes back to the front. Otherwise just the current entry is opened and the dialog
  // closes as with OK, which makes Maintain apply the edits.
  if (MultiOpen) {
    for (QTreeWidgetItem* item : FTree->selectedItems())
      if (auto* entry = dynamic_cast<TFavoritesEntry*>(DataOf(item))) OnOpen(*entry);
    raise();
    activateWindow();
    return;
  }
  auto* entry = dynamic_cast<TFavoritesEntry*>(DataOf(FTree->currentItem()));
  if (!entry) return;
  OnOpen(*entry);
  accept();
}

// Removes the selected nodes that share the current item's parent. With x and y selected in folder
// A and z in folder B, and x current, x and y go and z stays.
void TFormFavorites::RemoveSelected() {
  if (!FCopy) return;
  QTreeWidgetItem* focused = FTree->currentItem();
  if (!focused) return;
  QTreeWidgetItem* parentItem = focused->parent();
  TFavoritesFolder& parent = parentItem ? TargetOf(parentItem) : *FCopy;
  std::vector<const TFavoritesData*> doomed;
  for (QTreeWidgetItem* item : FTree->selectedItems())
    if (item->parent() == parentItem) doomed.push_back(DataOf(item));
  // The addresses were collected above because clearing deletes the items. It comes before Remove
  // so that no item points to a removed node.
  FTree->clear();
  for (const TFavoritesData* data : doomed) parent.Remove(data);
  Refill();
}

void TFormFavorites::NewFolder() {
  if (!FCopy) return;
  // With nothing selected the new folder goes to the root, even if the tree still has a current
  // item.
  TFavoritesFolder& target = TargetOf(FTree->selectedItems().isEmpty() ? nullptr : FTree->currentItem());
  MsgNewFolder.Edit.Text.clear();
  if (MsgNewFolder.Execute() != mrOk) return;
  const std::string caption = Trimmed(MsgNewFolder.Edit.Text);
  if (caption.empty()) return;
  auto folder = std::make_unique<TFavoritesFolder>(caption);
  // Gives the new folder the root's image handler, as it would otherwise have none to choose its
  // icon.
  folder->OnGetImageIndex = FCopy->OnGetImageIndex;
  // The plain pointer is taken while the folder is still held here; after AddFolder it serves to
  // find and select the new item.
  TFavoritesFolder* made = folder.get();
  if (!target.AddFolder(folder)) return;
  Refill();
  if (QTreeWidgetItem* item = ItemOf(made)) FTree->setCurrentItem(item);
}

void TFormFavorites::RenameFolder() {
  QTreeWidgetItem* item = FTree->currentItem();
  auto* folder = dynamic_cast<TFavoritesFolder*>(DataOf(item));
  // A null item gives a null folder, so item is not touched in that case.
  if (!folder || !item->isSelected()) return;
  MsgRenameFolder.Edit.Text = folder->Caption;
  if (MsgRenameFolder.Execute() != mrOk) return;
  const std::string caption = Trimmed(MsgRenameFolder.Edit.Text);
  if (caption.empty()) return;
  folder->Caption = caption;
  // Renaming keeps the node where it is, so the folder pointer stays usable for finding its new
  // item.
  Refill();
  if (QTreeWidgetItem* renamed = ItemOf(folder)) FTree->setCurrentItem(renamed);
}

void TFormFavorites::DropOn(QTreeWidgetItem* on) {
  if (!FCopy) return;
  // Target and source are folders in the clone, not items, so both references survive the clearing
  // of the tree.
  TFavoritesFolder& target = TargetOf(on);
  QTreeWidgetItem* focused = FTree->currentItem();
  QTreeWidgetItem* sourceItem = focused ? focused->parent() : nullptr;
  TFavoritesFolder& source = sourceItem ? TargetOf(sourceItem) : *FCopy;
  std::vector<const TFavoritesData*> moved;
  for (QTreeWidgetItem* item : FTree->selectedItems())
    if (item->parent() == sourceItem) moved.push_back(DataOf(item));
  // A drop on an entry of the same folder ends here too, since TargetOf answers with that entry's
  // parent; the user gets the hint and nothing moves.
  if (&target == &source) {
    MsgDragDrop.Execute();
    return;
  }
  FTree->clear();
  MoveFavorites(source, moved, target);
  Refill();
}

// The plain favourites dialog does nothing with files; the files dialog overrides this.
void TFormFavorites::DropFiles(const std::vector<std::string>&, QTreeWidgetItem*) {}

TFormFavoriteFiles::TFormFavoriteFiles(QWidget* parent) : TFormFavorites(parent) {
  setObjectName("FormFavoriteFiles");
  FAddFiles = new QPushButton(tr("&Add files..."), this);
  FAddFiles->setAutoDefault(false);
  ButtonColumn()->insertWidget(0, FAddFiles);
  connect(FAddFiles, &QPushButton::clicked, this, [this] { GuardQtEvent([&] { AddFiles(); }); });
  // Kept as a replaceable function, so files can be supplied without the file dialog. Cancelling
  // gives an empty list, and AddFiles then changes nothing.
  ChooseFiles = [this] {
    std::vector<std::string> files;
    for (const QString& f : QFileDialog::getOpenFileNames(this, tr("Add files")))
      files.push_back(f.toStdString());
    return files;
  };
}

std::unique_ptr<TFavoritesEntry> TFormFavoriteFiles::CreateFavorite(const std::string& fileName) {
  return std::make_unique<TFavoritesFile>(fileName);
}

void TFormFavoriteFiles::AddFiles() {
  if (!Copy() || !ChooseFiles) return;
  const std::vector<std::string> files = ChooseFiles();
  if (files.empty()) return;
  TFavoritesFolder& target =
      TargetOf(Tree()->selectedItems().isEmpty() ? nullptr : Tree()->currentItem());
  Tree()->clear();
  // Adds from last to first: a, b, c go in as c, b, a. Where each one lands in the folder is up to
  // AddItem.
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    std::unique_ptr<TFavoritesEntry> entry = CreateFavorite(*file);
    entry->OnGetImageIndex = Copy()->OnGetImageIndex;
    target.AddItem(std::move(entry));
  }
  Refill();
}

void TFormFavoriteFiles::DropFiles(const std::vector<std::string>& paths, QTreeWidgetItem* on) {
  if (!Copy() || paths.empty()) return;
  // Must come before the clearing, which deletes the item that on points to.
  TFavoritesFolder& target = TargetOf(on);
  Tree()->clear();
  TFavoritesImport options;
  options.CreateFavorite = [this](const std::string& fileName) { return CreateFavorite(fileName); };
  // A big tree takes a while: past half a second a progress window shows,
  // and its Cancel keeps what was imported so far.
  QProgressDialog progress(tr("Importing folders..."), tr("Cancel"), 0, 0, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  // With a range of 0 to 0 the value 0 is already the maximum, and auto reset would reset the
  // window as soon as it is set.
  progress.setAutoReset(false);
  progress.setValue(0);
  options.KeepGoing = [&](const std::string& folder) {
    progress.setLabelText(QString::fromStdString(folder));
    // The import runs in the GUI thread, so the window can neither draw itself nor notice Cancel
    // unless events are handled here.
    QApplication::processEvents();
    return !progress.wasCanceled();
  };
  for (const std::string& path : paths) {
    struct stat st;
    // A path that cannot be read is skipped and the rest go on. stat follows symbolic links, so a
    // link to a folder is imported as a folder.
    if (::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // When a folder import returns false, the remaining paths are left out, but what was added
      // so far stays and shows after Refill.
      if (!ImportFavoritesFolder(target, path, options)) break;
    } else if (S_ISREG(st.st_mode)) {
      ImportFavoritesFile(target, path, options);
    }
  }
  progress.close();
  Refill();
}

}  // namespace scandroft
