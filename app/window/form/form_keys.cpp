// The window's own keyboard routing (BarManagerShortCut): the focused
// control first, then the keys that mean one thing per pane (save, open,
// print, word wrap...) by the dock panel holding the focus. These keys are
// taken before Qt looks for a shortcut, so no menu or toolbar competes for
// them; menus only show them.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/panes/shortcut_routes.h"
#include "app/window/action/frame_action.h"
#include "app/window/form/form_scandroft.h"
#include "editor_controls/qt/editor_widget.h"

namespace scandroft {

namespace {

TKeyStroke KeyStrokeOf(const QKeyEvent& event) {
  TKeyStroke key;
  const int code = event.key();
  if (code >= Qt::Key_A && code <= Qt::Key_Z)
    key.Key = 'A' + (code - Qt::Key_A);
  else if (code == Qt::Key_F1)
    key.Key = kKeyF1;
  else if (code == Qt::Key_F5)
    key.Key = kKeyF5;
  else if (code == Qt::Key_F9)
    key.Key = kKeyF9;
  else if (code == Qt::Key_F11)
    key.Key = kKeyF11;
  else if (code == Qt::Key_Escape)
    key.Key = kKeyEscape;
  const Qt::KeyboardModifiers m = event.modifiers();
  key.Ctrl = m & Qt::ControlModifier;
  key.Shift = m & Qt::ShiftModifier;
  key.Alt = m & (Qt::AltModifier | Qt::MetaModifier);
  return key;
}

EditorWidget* EditorOf(QWidget* focus) {
  if (auto* editor = dynamic_cast<EditorWidget*>(focus)) return editor;
  // The view's viewport may hold the focus itself.
  return focus && focus->parentWidget() ? dynamic_cast<EditorWidget*>(focus->parentWidget()) : nullptr;
}

bool IsEditBox(QWidget* focus) {
  return qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus) ||
         qobject_cast<QAbstractSpinBox*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
         qobject_cast<QTextEdit*>(focus);
}

class TShortCutRouter final : public QObject {
 public:
  explicit TShortCutRouter(TFormScandroft& form) : QObject(&form), FForm(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (FInside || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    if (auto* menu = qobject_cast<QMenu*>(widget)) return MenuKey(menu, *static_cast<QKeyEvent*>(event), type);
    if (!FForm.OwnsWidget(widget)) return false;
    if (MenuBarKey(*static_cast<QKeyEvent*>(event), type)) return true;
    FInside = true;
    bool handled = false;
    RunGuarded([&] {
      handled = FForm.BarManagerShortCut(*static_cast<QKeyEvent*>(event), widget,
                                         type == QEvent::KeyPress);
    });
    FInside = false;
    return handled;
  }

 private:
  // Backspace closes the open menu (the one the key reached; the menus it
  // was opened from stay), where it would otherwise do nothing; every other
  // key keeps the menu's own handling.
  bool MenuKey(QMenu* menu, QKeyEvent& key, QEvent::Type type) {
    const Qt::KeyboardModifiers m = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() != Qt::Key_Backspace || (m & ~Qt::ShiftModifier) || !MenuOfForm(menu)) return false;
    key.accept();
    if (type == QEvent::KeyPress) menu->close();
    return true;
  }

  // F10 opens the menu bar's first menu, from any control of the window.
  bool MenuBarKey(QKeyEvent& key, QEvent::Type type) {
    if (key.key() != Qt::Key_F10 || (key.modifiers() & ~Qt::KeypadModifier)) return false;
    key.accept();
    QMenuBar* bar = FForm.menuBar();
    if (type == QEvent::KeyPress && bar && !bar->actions().isEmpty())
      bar->setActiveAction(bar->actions().first());
    return true;
  }

  // A menu of this window: its menu bar's, a pane's, or one made without
  // a parent; a dialog's menus are the dialog's.
  bool MenuOfForm(const QMenu* menu) const {
    for (const QWidget* w = menu; w; w = w->parentWidget()) {
      if (qobject_cast<const QMenu*>(w)) {
        if (!w->parentWidget()) return true;
        continue;
      }
      return FForm.OwnsWidget(w);
    }
    return false;
  }

  TFormScandroft& FForm;
  // The editor is asked on our behalf: its answer must not come back here.
  bool FInside = false;
};

}  // namespace

void TFormScandroft::InstallShortCutRouter() {
  qApp->installEventFilter(new TShortCutRouter(*this));
  // The menus show the keys the router answers; the keys act only while a
  // menu is open, so they never compete with the router.
  const struct {
    QAction* Command;
    QKeySequence Keys;
  } shown[] = {
      {ActionNewInstance, QKeySequence("Ctrl+Shift+N")},
      {ActionHelpContents, QKeySequence(Qt::Key_F1)},
      {FrameAction->ActionPreview, QKeySequence(Qt::Key_F5)},
      {FrameAction->ActionExecute, QKeySequence(Qt::Key_F9)},
      {FrameAction->ActionQuickExecute, QKeySequence(Qt::SHIFT | Qt::Key_F9)},
  };
  for (const auto& s : shown) {
    s.Command->setShortcut(s.Keys);
    s.Command->setShortcutContext(Qt::WidgetShortcut);
  }
}

bool TFormScandroft::OwnsWidget(const QWidget* widget) const {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w == this) return true;
    // A dialog of ours is a window of its own; a floating panel is not.
    if (w->isWindow() && !qobject_cast<const QDockWidget*>(w)) return false;
  }
  return false;
}

QDockWidget* TFormScandroft::PanelOf(const QWidget* widget) const {
  for (const QWidget* w = widget; w && w != this; w = w->parentWidget())
    for (QDockWidget* panel : {PanelFileSelector, PanelAction, PanelLibrary, PanelResults,
                               PanelEditor, PanelUndo, PanelAssistant})
      if (w == panel) return panel;
  return nullptr;
}

void TFormScandroft::RememberFocus(QWidget* now) {
  if (QDockWidget* panel = PanelOf(now)) FLastFocus[panel] = now;
}

void TFormScandroft::FocusPane(QDockWidget* panel) {
  QWidget* pane = panel->widget();
  if (!pane) return;
  auto takes = [pane](const QWidget* w) {
    return w && pane->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus) != 0;
  };
  auto last = FLastFocus.find(panel);
  QWidget* target = last != FLastFocus.end() ? last->second.data() : nullptr;
  if (!takes(target)) {
    target = nullptr;
    for (QWidget* w = pane->nextInFocusChain(); w && w != pane && !target; w = w->nextInFocusChain())
      if (takes(w)) target = w;
  }
  (target ? target : pane)->setFocus(Qt::OtherFocusReason);
}

bool TFormScandroft::BarManagerShortCut(QKeyEvent& event, QWidget* focus, bool execute) {
  const TKeyStroke key = KeyStrokeOf(event);
  if (!key.Key) return false;
  // The focused control decides first: an editor view by its own keys, an
  // edit box by the five editing letters.
  if (EditorWidget* editor = EditorOf(focus)) {
    QKeyEvent ask(QEvent::ShortcutOverride, event.key(), event.modifiers(), event.text());
    ask.ignore();
    QCoreApplication::sendEvent(editor, &ask);
    if (ask.isAccepted()) return false;
  } else if (IsEditBox(focus) && IsEditBoxKey(key)) {
    // Accepting the override hands the key press to the box.
    if (!execute) event.accept();
    return !execute;
  }
  QDockWidget* panel = PanelOf(focus);
  const QDockWidget* panels[] = {PanelFileSelector, PanelAction, PanelLibrary, PanelResults,
                                 PanelEditor, PanelUndo, PanelAssistant};
  TPaneKind pane = TPaneKind::None;
  for (int i = 0; i < 7; ++i)
    if (panel == panels[i]) pane = static_cast<TPaneKind>(i);
  const TShortCutRoute route = RouteShortCut(pane, key, Running());
  if (!route.Handled) return false;
  event.accept();
  if (!execute) return true;
  QAction* command = nullptr;
  const QString name = route.Command;
  if (route.Target == TShortCutRoute::Window) {
    for (QAction* a : {ActionNewInstance, ActionHelpContents, FrameAction->ActionPreview,
                       FrameAction->ActionExecute, FrameAction->ActionQuickExecute,
                       FrameAction->ActionAbort})
      if (a && a->objectName() == name) command = a;
  } else if (route.Target == TShortCutRoute::Pane && panel->widget()) {
    QWidget* frame = panel->widget();
    command = frame->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    if (!command) command = frame->findChild<QAction*>(name);
  }
  if (command && command->isEnabled()) command->trigger();
  return true;
}

}  // namespace scandroft
