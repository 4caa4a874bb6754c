// The editor pane's undo store with its toolbar drop-down lists: two menus
// filled just before they open with the steps that can be undone or
// redone, so that one click undoes or redoes several steps at once.
#pragma once

#include <QMetaObject>
#include <QPointer>

#include "editor_model/undo.h"

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace scandroft {

class TUndo : public TUndoBase {
 public:
  TUndo() = default;
  // Detaches both menus (without freeing them).
  ~TUndo() override;

  // Null once the menu was destroyed.
  QMenu* PopupUndo() const { return FUndo.Menu.data(); }
  QMenu* PopupRedo() const { return FRedo.Menu.data(); }
  // The previous menu is emptied and detached, never freed; menu (may be
  // null) is filled from then on each time it is about to show.
  void SetPopupUndo(QMenu* menu);
  void SetPopupRedo(QMenu* menu);

 private:
  struct TPopup {
    QPointer<QMenu> Menu;
    QMetaObject::Connection Filling;
  };
  void SetPopup(TPopup& popup, QMenu* menu, bool redo);
  void Fill(QMenu& menu, bool redo);

  TPopup FUndo;
  TPopup FRedo;
};

// A tool button that runs action when clicked and drops down menu from its
// arrow (the menu-button pop-up style).
QToolButton* MakeUndoListButton(QAction* action, QMenu* menu, QWidget* parent);

}  // namespace scandroft
