/*
 * Fills two drop-down menus from the undo store each time they are about to show, so the entries
 * match the store at that moment. A click passes the entry's tag to UndoTo or RedoTo. The menus
 * belong to others and are held by QPointer, since either side may go first.
 */
#include "ui/qt/undo_popups.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <QToolButton>

#include "ui/editor/undo_lists.h"

namespace scandroft {

namespace {

// A long caption carries the step's text: its "&" is no accelerator.
QString Literal(const std::string& text) {
  // Qt shows "&&" as one "&", so "a & b" is passed as "a && b".
  return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

TUndo::~TUndo() {
  SetPopupUndo(nullptr);
  SetPopupRedo(nullptr);
}

void TUndo::SetPopupUndo(QMenu* menu) { SetPopup(FUndo, menu, false); }

void TUndo::SetPopupRedo(QMenu* menu) { SetPopup(FRedo, menu, true); }

void TUndo::SetPopup(TPopup& popup, QMenu* menu, bool redo) {
  if (menu && popup.Menu.data() == menu) return;
  // The connection and the old entries capture this; breaking the one and clearing the others
  // keeps a menu that outlives the store from calling into it.
  QObject::disconnect(popup.Filling);
  popup.Filling = {};
  if (popup.Menu) popup.Menu->clear();
  popup.Menu = menu;
  if (!menu) return;
  menu->setToolTipsVisible(true);
  popup.Filling = QObject::connect(menu, &QMenu::aboutToShow, menu,
                                   [this, menu, redo] { Fill(*menu, redo); });
}

void TUndo::Fill(QMenu& menu, bool redo) {
  menu.clear();  // frees the entries of the previous opening
  const std::vector<TUndoListEntry> entries = redo ? RedoListEntries(*this) : UndoListEntries(*this);
  for (const TUndoListEntry& entry : entries) {
    // A disabled entry's caption goes in unchanged, so an "&" there still marks an accelerator.
    QAction* action =
        menu.addAction(entry.Enabled ? Literal(entry.Caption) : QString::fromStdString(entry.Caption));
    action->setEnabled(entry.Enabled);
    action->setToolTip(QString::fromStdString(entry.Hint));
    action->setStatusTip(QString::fromStdString(entry.Hint));
    if (!entry.Enabled) continue;
    // The tag is copied because the entry list is gone by the time of the click.
    const int tag = entry.Tag;
    QObject::connect(action, &QAction::triggered, &menu, [this, tag, redo] {
      if (redo)
        RedoTo(*this, tag);
      else
        UndoTo(*this, tag);
    });
  }
}

// The parent owns the button; setMenu does not take ownership of the menu.
QToolButton* MakeUndoListButton(QAction* action, QMenu* menu, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setDefaultAction(action);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  return button;
}

}  // namespace scandroft
