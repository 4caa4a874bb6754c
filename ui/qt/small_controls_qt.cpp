/*
 * Joins three small pieces of window code to toolkit-free helpers: a label that passes mouse
 * events to its state object and repaints from it, a folder dialog, and the saving and loading of
 * a window's bounds. In the folder dialog the edit box and the tree drive each other, with
 * FUpdating stopping the echo. The file model reads folders in the background, so a chosen path
 * waits in FPending and is selected again as folders arrive, while FFollow keeps it in view.
 */
#include "ui/qt/small_controls_qt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "editor_controls/qt/qt_errors.h"
#include "ui/controls/folder_picker.h"
#include "ui/controls/form_position.h"
#include "ui/qt/screen_fit.h"
#include "ui/controls/web_link.h"

namespace scandroft {

TURLLabel::TURLLabel(QWidget* parent) : QLabel(parent) {
  setText("Click me!");
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  FState.Color = 0;  // the palette's text colour; ShowColor leaves it alone
}

// The colour holds red in its low byte and blue in the third: 0x0000FF shows red, 0xFF0000 blue.
// Zero means the application's text colour, not black.
void TURLLabel::ShowColor() {
  QPalette p = palette();
  if (FState.Color == 0)
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
  else
    p.setColor(QPalette::WindowText,
               QColor(FState.Color & 0xFF, (FState.Color >> 8) & 0xFF, (FState.Color >> 16) & 0xFF));
  setPalette(p);
}

void TURLLabel::enterEvent(QEnterEvent* event) {
  GuardQtEvent([&] {
    FState.Enter();
    ShowColor();
  });
  QLabel::enterEvent(event);
}

void TURLLabel::leaveEvent(QEvent* event) {
  GuardQtEvent([&] {
    FState.Leave();
    ShowColor();
  });
  QLabel::leaveEvent(event);
}

// QLabel's own handler is not called, so the press stays accepted here and does not pass to the
// parent.
void TURLLabel::mousePressEvent(QMouseEvent*) {
  GuardQtEvent([&] {
    FState.Press();
    ShowColor();
  });
}

void TURLLabel::mouseReleaseEvent(QMouseEvent* event) {
  GuardQtEvent([&] {
    const QPoint at = event->position().toPoint();
    // The state gets the release point and the label's size, and its answer decides whether the
    // link opens.
    if (FState.Release(at.x(), at.y(), width(), height()))
      OpenWebLink(URL.empty() ? text().toStdString() : URL);
    ShowColor();
  });
}

TFormDirSel::TFormDirSel(QWidget* parent) : QDialog(parent) {
  setObjectName("FormDirSel");
  setWindowTitle(tr("Select folder"));
  setSizeGripEnabled(true);
  FEdit = new QLineEdit(this);
  FModel = new QFileSystemModel(this);
  FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  FModel->setRootPath("/");
  FTree = new QTreeView(this);
  FTree->setModel(FModel);
  for (int column = 1; column < FModel->columnCount(); ++column) FTree->hideColumn(column);
  FTree->header()->hide();
  // The parent of "/" is the model's invisible root, so "/" itself appears as a row of the tree.
  FTree->setRootIndex(FModel->index("/").parent());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FEdit);
  layout->addWidget(FTree, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FEdit, &QLineEdit::textChanged, this, [this] { GuardQtEvent([&] { EditChange(); }); });
  connect(FTree, &QTreeView::clicked, this, [this] { GuardQtEvent([&] { TreeClick(); }); });
  // The model reads folders in the background: a path typed before its
  // folders were read is selected once they are.
  connect(FModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    // Each folder read brings the pending path nearer: for "/usr/share/doc" the selection is tried
    // again after "/usr" and after "/usr/share", and the path is dropped once "/usr/share/doc"
    // itself is read. The copy is needed because SelectTreePath assigns to FPending and trims it
    // while it still reads its argument.
    GuardQtEvent([&] {
      if (FPending.empty()) return;
      const std::string pending = FPending;
      SelectTreePath(pending);
      if (loaded.toStdString() == pending) FPending.clear();
    });
  });
  // Folders read later are inserted above the chosen one and push it down.
  connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { FollowCurrent(); });
  connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { FollowCurrent(); });
  // Keys reach the tree, clicks and the wheel its viewport, and drags of the scroll bar the bar
  // itself, so all three are watched.
  FTree->installEventFilter(this);
  FTree->viewport()->installEventFilter(this);
  FTree->verticalScrollBar()->installEventFilter(this);
  resize(420, 480);
}

std::string TFormDirSel::TreePath() const {
  const QModelIndex current = FTree->currentIndex();
  return current.isValid() ? FModel->filePath(current).toStdString() : std::string();
}

void TFormDirSel::SelectTreePath(const std::string& folder) {
  // Trailing slashes go, except for a lone "/", so that the path can equal the one directoryLoaded
  // reports: "/usr/share/" becomes "/usr/share".
  FPending = folder;
  while (FPending.size() > 1 && FPending.back() == '/') FPending.pop_back();
  const QModelIndex index = FModel->index(QString::fromStdString(FPending));
  // FPending stays set here, which lets directoryLoaded try again.
  if (!index.isValid()) return;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
  FTree->setCurrentIndex(index);
  FTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  FFollow = true;
}

void TFormDirSel::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Chosen while hidden, the folder could not be scrolled to.
  FollowCurrent();
}

// Any press, wheel turn or key in the tree ends the following; the event itself still goes on to
// its target.
bool TFormDirSel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
      FFollow = false;
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

// A burst of inserted rows queues one scroll, which runs from the event loop after the rows are
// in. FFollow is tested again there because the user may have moved in the tree meanwhile.
void TFormDirSel::FollowCurrent() {
  if (!FFollow || FFollowQueued) return;
  FFollowQueued = true;
  QTimer::singleShot(0, this, [this] {
    FFollowQueued = false;
    if (FFollow && FTree->currentIndex().isValid())
      FTree->scrollTo(FTree->currentIndex(), QAbstractItemView::PositionAtCenter);
  });
}

void TFormDirSel::EditChange() {
  if (FUpdating) return;
  FUpdating = true;
  // With no existing folder in the typed path the tree keeps its current row.
  if (std::optional<std::string> folder = DeepestExistingFolder(FEdit->text().toStdString()))
    SelectTreePath(*folder);
  FUpdating = false;
}

void TFormDirSel::TreeClick() {
  if (FUpdating) return;
  // setText emits textChanged at once; without the flag EditChange would select the clicked folder
  // again and centre it under the pointer.
  FUpdating = true;
  FEdit->setText(QString::fromStdString(TreePath()));
  FUpdating = false;
}

TFormDirSel& FolderPickerDialog() {
  // The dialog is a child of the window active at first use and dies with it; the QPointer then
  // turns null and the next call makes a new one.
  static QPointer<TFormDirSel> dialog;
  if (!dialog) {
    dialog = new TFormDirSel(QApplication::activeWindow());
    // Kept for the run; freed with the application.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return *dialog;
}

// Setting the text moves the tree through EditChange, but Qt emits no signal when the text is the
// same as before. On OK the text is returned as typed, even if no such folder exists.
std::string SelectFolder(const std::string& initial) {
  TFormDirSel& dialog = FolderPickerDialog();
  dialog.Edit()->setText(QString::fromStdString(initial));
  if (dialog.exec() != QDialog::Accepted) return initial;
  return dialog.Edit()->text().toStdString();
}

namespace {

TRect VirtualDesktop(const QWidget& form) {
  const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
  // Without a screen a square of about a million pixels stands in, so that ordinary bounds lie
  // within it.
  if (!screen) return {0, 0, 1 << 20, 1 << 20};
  const QRect d = screen->virtualGeometry();
  // TRect's right and bottom lie one past the last pixel, whereas QRect::right() is the last
  // pixel; hence left plus width.
  return {d.left(), d.top(), d.left() + d.width(), d.top() + d.height()};
}

}  // namespace

void SaveFormPosition(TCustomIniFile& ini, const std::string& section, const QWidget& form) {
  const QRect g = form.geometry();
  SaveFormPlacement(ini, section,
                    {form.isMaximized(), {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}});
}

void LoadFormPosition(const TCustomIniFile& ini, const std::string& section, QWidget& form) {
  const QRect g = form.geometry();
  const TFormPlacement current{false, {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}};
  const TFormPlacement placement = LoadFormPlacement(
      ini, section, current, VirtualDesktop(form), form.minimumWidth(), form.minimumHeight());
  // This way also shows the window and leaves the loaded bounds unused; the other only sets the
  // geometry.
  if (placement.Maximized) {
    form.showMaximized();
    return;
  }
  const TRect& b = placement.Bounds;
  form.setGeometry(b.Left, b.Top, b.Width(), b.Height());
  // Kept at another scale or on a larger screen it may not fit this one.
  FitOnScreen(form);
}

}  // namespace scandroft
