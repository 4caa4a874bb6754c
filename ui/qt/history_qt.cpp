/*
 * Keeps typed text and opened entries as histories on screen. The combo box stores nothing of its
 * own: each operation copies its drop-down rows into a THistoryComboItems, lets that do the work
 * and writes the rows back. The dialog works on FRows, and its list widget only mirrors them index
 * by index. Edits read the selection flags, rebuild FRows and refill the list. Fill must run
 * before Apply, and the menu's entries change only in Apply.
 */
#include "ui/qt/history_qt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor_controls/qt/qt_errors.h"
#include "ui/history/history_reorder.h"

namespace scandroft {

THistoryComboBox::THistoryComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // This number is also the history's length, since Items() passes it on as DropDownCount.
  setMaxVisibleItems(8);
  // Our own lookup decides; Qt's completer would change the typed case.
  setCompleter(nullptr);
}

THistoryComboItems THistoryComboBox::Items() const {
  THistoryComboItems items;
  items.DropDownCount = maxVisibleItems();
  for (int i = 0; i < count(); ++i) items.Items.push_back(itemText(i).toStdString());
  return items;
}

// Adding the first item to an empty combo box makes it current and overwrites the edit text, so
// the typed text is saved first and put back last.
void THistoryComboBox::SetItems(const THistoryComboItems& items) {
  const QString text = currentText();
  clear();
  for (const std::string& item : items.Items) addItem(QString::fromStdString(item));
  setEditText(text);
}

void THistoryComboBox::LoadFromIni(const TCustomIniFile& ini, const std::string& section, bool clear) {
  THistoryComboItems items = Items();
  items.LoadFromIni(ini, section, clear);
  SetItems(items);
}

void THistoryComboBox::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  Items().SaveToIni(ini, section);
}

// Caret and selection are read before the items are replaced, because SetItems and setCurrentIndex
// both rewrite the edit text and lose them. With "abcdef" and "cde" selected, start 2 and length 3
// are restored afterwards. When the model returns false, the combo box stays untouched.
void THistoryComboBox::AddToHistory() {
  THistoryComboItems items = Items();
  const QString text = currentText();
  QLineEdit* edit = lineEdit();
  const int start = edit ? edit->selectionStart() : -1;
  const int length = edit ? edit->selectionLength() : 0;
  const int cursor = edit ? edit->cursorPosition() : 0;
  if (!items.AddToHistory(text.toStdString())) return;
  SetItems(items);
  setCurrentIndex(0);
  if (!edit) return;
  if (start >= 0 && length > 0)
    edit->setSelection(start, length);
  else
    edit->setCursorPosition(cursor);
}

// MinMenuCount is read once, here, while the entries are asked for at each opening. The history is
// captured by reference and must live as long as the menu can open.
void AttachHistoryMenu(QMenu& menu, TCustomHistoryMenu& history, TImageSource images) {
  AttachMenu(menu, history.MinMenuCount, [&history] { return history.MenuItems(); },
             std::move(images));
}

// The list accepts drops only from itself and hands them to the dialog.
class THistoryListWidget : public QListWidget {
 public:
  explicit THistoryListWidget(TFormHistoryMenu& form) : FForm(form) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
  }

 protected:
  // The base class is not called: the dialog reorders its own rows and refills the list. Reporting
  // a copy instead of a move keeps Qt from deleting the dragged rows from the source once the drag
  // ends.
  void dropEvent(QDropEvent* event) override {
    GuardQtEvent([&] {
      if (event->source() != this) return event->ignore();
      const QListWidgetItem* under = itemAt(event->position().toPoint());
      FForm.DropSelectionBefore(under ? row(under) : -1);
      event->setDropAction(Qt::CopyAction);
      event->accept();
    });
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Delete) {
      GuardQtEvent([&] { FForm.RemoveSelected(); });
      return;
    }
    QListWidget::keyPressEvent(event);
  }

 private:
  TFormHistoryMenu& FForm;
};

TFormHistoryMenu::TFormHistoryMenu(QWidget* parent) : QDialog(parent) {
  setObjectName("FormHistoryMenu");
  setWindowTitle(tr("History"));
  setSizeGripEnabled(true);
  // Created without a parent; the dialog takes ownership when the layouts are joined below.
  FList = new THistoryListWidget(*this);
  FOpen = new QPushButton(tr("&Open"), this);
  FRemove = new QPushButton(tr("&Remove"), this);
  FUp = new QPushButton(tr("&Up"), this);
  FDown = new QPushButton(tr("&Down"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {FOpen, FRemove, FUp, FDown}) {
    // Otherwise Enter on a focused side button would press it rather than the dialog's default
    // button.
    b->setAutoDefault(false);
    side->addWidget(b);
  }
  side->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(FList, 1);
  top->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The clicked signal carries no modifiers, so Ctrl is queried at the moment of the click.
  auto ctrl = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
  connect(FOpen, &QPushButton::clicked, this, [this] { GuardQtEvent([&] { OpenSelected(); }); });
  connect(FRemove, &QPushButton::clicked, this, [this] { GuardQtEvent([&] { RemoveSelected(); }); });
  connect(FUp, &QPushButton::clicked, this, [this, ctrl] { GuardQtEvent([&] { MoveUp(ctrl()); }); });
  connect(FDown, &QPushButton::clicked, this,
          [this, ctrl] { GuardQtEvent([&] { MoveDown(ctrl()); }); });
  connect(FList, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] {
    GuardQtEvent([&] {
      if (FOpen->isEnabled()) OpenSelected();
    });
  });
  resize(460, 360);
}

TFormHistoryMenu::~TFormHistoryMenu() = default;

QListWidget* TFormHistoryMenu::List() const { return FList; }

void TFormHistoryMenu::Fill(TCustomHistoryMenu& menu) {
  FMenu = &menu;
  FRows.clear();
  for (int i = 0; i < menu.Count(); ++i) {
    Row row;
    row.Text = menu.Items(i);
    row.Image = menu.ImageIndex(i);
    // Rows own clones, so cancelling the dialog drops them without touching the menu's objects.
    // Without a clone handler Object stays null.
    if (menu.OnMaintainCloneObject && menu.Objects(i))
      row.Object = menu.OnMaintainCloneObject(*menu.Objects(i));
    FRows.push_back(std::move(row));
  }
  Refill(std::vector<bool>(FRows.size(), false));
}

int TFormHistoryMenu::Maintain(TCustomHistoryMenu& menu) {
  Fill(menu);
  const int result = exec();
  if (result == QDialog::Accepted) Apply();
  FRows.clear();
  FList->clear();
  FMenu = nullptr;
  return result;
}

// Rows are added from last to first, so the top row is added last: A, B, C go in as C, B, A. The
// objects are moved out to the menu, which is why the rows are dropped afterwards.
void TFormHistoryMenu::Apply() {
  if (!FMenu) return;
  FMenu->Clear();
  for (auto row = FRows.rbegin(); row != FRows.rend(); ++row)
    FMenu->AddObject(row->Text, std::move(row->Object));
  FRows.clear();
  FList->clear();
}

std::vector<std::string> TFormHistoryMenu::RowTexts() const {
  std::vector<std::string> texts;
  for (const Row& row : FRows) texts.push_back(row.Text);
  return texts;
}

// Gives one flag per entry of FRows, so callers can index it by row. The double bound matters
// while the list is being cleared, when it may still hold items although FRows is already empty.
std::vector<bool> TFormHistoryMenu::Selected() const {
  std::vector<bool> selected(FRows.size(), false);
  for (int i = 0; i < FList->count() && i < static_cast<int>(selected.size()); ++i)
    selected[i] = FList->item(i)->isSelected();
  return selected;
}

void TFormHistoryMenu::Refill(const std::vector<bool>& selected) {
  // Keeps half-filled states from reaching SelectionChanged, which is called once at the end
  // instead.
  const QSignalBlocker blocker(FList);
  FList->clear();
  for (std::size_t i = 0; i < FRows.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(FRows[i].Text), FList);
    if (Images && FRows[i].Image >= 0) item->setIcon(Images(FRows[i].Image));
    item->setSelected(i < selected.size() && selected[i]);
  }
  SelectionChanged();
}

// order[i] is the old index of the row that goes to place i. It must name every row exactly once,
// because rows are moved out of FRows. With A, B, C, B selected and order 1, 0, 2, the result is
// B, A, C with B still selected.
void TFormHistoryMenu::Reorder(const std::vector<int>& order) {
  const std::vector<bool> selected = Selected();
  std::vector<Row> rows;
  std::vector<bool> reselected;
  for (int old : order) {
    rows.push_back(std::move(FRows[old]));
    reselected.push_back(selected[old]);
  }
  FRows = std::move(rows);
  Refill(reselected);
}

void TFormHistoryMenu::SelectionChanged() {
  int count = 0;
  for (bool s : Selected()) count += s ? 1 : 0;
  // With two rows selected and MultiOpen off, Open is disabled while the other three buttons stay
  // enabled.
  FOpen->setEnabled(count > 0 && (count == 1 || MultiOpen) && FMenu && FMenu->OnMaintainOpen);
  for (QPushButton* b : {FRemove, FUp, FDown}) b->setEnabled(count > 0);
}

void TFormHistoryMenu::OpenSelected() {
  if (!FMenu || !FMenu->OnMaintainOpen) return;
  std::vector<THistoryRow> rows;
  const std::vector<bool> selected = Selected();
  // The handler gets bare pointers; the dialog's rows keep ownership of the objects.
  for (std::size_t i = 0; i < FRows.size(); ++i)
    if (selected[i]) rows.push_back({FRows[i].Text, FRows[i].Object.get()});
  if (rows.empty()) return;
  FMenu->OnMaintainOpen(rows);
  raise();
  activateWindow();
}

void TFormHistoryMenu::RemoveSelected() {
  const std::vector<bool> selected = Selected();
  std::vector<Row> kept;
  for (std::size_t i = 0; i < FRows.size(); ++i)
    if (!selected[i]) kept.push_back(std::move(FRows[i]));
  FRows = std::move(kept);
  Refill(std::vector<bool>(FRows.size(), false));
}

// The move helpers see only the selection flags and return an order for Reorder, so the selection
// travels with the rows.
void TFormHistoryMenu::MoveUp(bool toEnd) { Reorder(MoveRowsUp(Selected(), toEnd)); }

void TFormHistoryMenu::MoveDown(bool toEnd) { Reorder(MoveRowsDown(Selected(), toEnd)); }

void TFormHistoryMenu::DropSelectionBefore(int row) { Reorder(DropRowsBefore(Selected(), row)); }

}  // namespace scandroft
