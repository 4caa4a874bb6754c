#include "editor_controls/qt/editor_control_widget.h"

#include <QKeyEvent>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/qt/qt_keys.h"

namespace scandroft {

namespace {

constexpr int kInitialSize = 100;

}  // namespace

EditorControlWidget::EditorControlWidget(QWidget* parent, const TViewFactory& makeControl)
    : EditorWidget(parent, makeControl) {
  FControl = &dynamic_cast<TVXCustomEditorControl&>(View());
  // Ctrl+Tab while tabs are wanted: the window's own focus order.
  FControl->OnFocusMove = [this](bool next) { QWidget::focusNextPrevChild(next); };
  EnableDragDropHelper(true);
  resize(kInitialSize, kInitialSize);
}

bool EditorControlWidget::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && View().Model()) {
    auto* key = static_cast<QKeyEvent*>(event);
    const TKey code = KeyOfQt(key->key());
    const TShift shift = ShiftOfQt(key->modifiers()) & (ssShift | ssCtrl | ssAlt);
    // Ctrl+Tab is the control's either way (a focus move or a tab).
    if (code == vkTab && (shift & ssCtrl) && !(shift & ssAlt)) {
      event->accept();
      return true;
    }
    // What the control does not want stays the window's.
    const bool bare = (shift & (ssCtrl | ssAlt)) == 0;
    if ((code == vkTab && bare && !FControl->WantTabs) ||
        (code == vkReturn && shift == 0 && !FControl->WantReturns))
      return QAbstractScrollArea::event(event);
  }
  return EditorWidget::event(event);
}

bool EditorControlWidget::focusNextPrevChild(bool next) {
  if (FControl->WantTabs) return false;
  return QWidget::focusNextPrevChild(next);
}

// ---- File and string controls ----

FileEditorWidget::FileEditorWidget(QWidget* parent)
    : FileEditorWidget(parent, [](scandroft::IViewHost& host) {
        return TVXCustomEditorControl::New<TVXFileEditorControl>(host);
      }) {}

FileEditorWidget::FileEditorWidget(QWidget* parent, const TControlFactory& makeControl)
    : EditorControlWidget(parent, [&](scandroft::IViewHost& host) -> std::unique_ptr<TVXEditorView> {
        return makeControl(host);
      }) {
  // A long unwrapped line of a file is reached with the mouse too.
  Control().SetScrollBars(TScrollStyle::ssBoth);
}

TVXFileEditorControl& FileEditorWidget::Control() const {
  return static_cast<TVXFileEditorControl&>(EditorControlWidget::Control());
}

StringEditorWidget::StringEditorWidget(QWidget* parent)
    : EditorControlWidget(parent, [](scandroft::IViewHost& host) -> std::unique_ptr<TVXEditorView> {
        return TVXCustomEditorControl::New<TVXStringEditorControl>(host);
      }) {}

TVXStringEditorControl& StringEditorWidget::Control() const {
  return static_cast<TVXStringEditorControl&>(EditorControlWidget::Control());
}

}  // namespace scandroft
