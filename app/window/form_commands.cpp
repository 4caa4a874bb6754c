// The main window's commands that panes and links reach.
#include <QAction>
#include <QDockWidget>

#include "app/window/form_scandroft.h"
#include "ui/messenger/messenger.h"

namespace scandroft {

namespace {

// Folds only the 26 ASCII letters: 'A' is 65 and becomes 97, 'a'. The bytes of a multi-byte UTF-8
// character lie outside that range and pass unchanged, whatever the locale.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// A control named name (in any case) below parent, each parent's children
// searched from the last to the first.
QWidget* FindControlByName(const QString& name, QWidget* parent) {
  const QObjectList& children = parent->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // children() also holds layouts, actions and timers; the cast turns those into null and they
    // are skipped.
    auto* child = qobject_cast<QWidget*>(*it);
    if (!child) continue;
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
    if (QWidget* found = FindControlByName(name, child)) return found;
  }
  return nullptr;
}

}  // namespace

// Splits the link at its first dot: "FileSelector.Tree" gives the prefix "fileselector" and the
// rest "Tree". Without a dot the whole link is the prefix and the rest is empty. A prefix that is
// neither "help" nor in the table does nothing.
void TFormScandroft::ShowTopic(const std::string& link) {
  const std::size_t dot = link.find('.');
  const std::string prefix = Lower(link.substr(0, dot));
  const std::string rest = dot == std::string::npos ? std::string() : link.substr(dot + 1);
  if (prefix == "help") {
    const std::string topic = Lower(rest);
    if (topic != "start" && topic != "regex") return;
    TMessenger messenger;
    messenger.Caption = "Scandroft Help";
    messenger.BitmapType = 4;
    messenger.ExecuteText("Help is not available in this version of Scandroft.  The hints in the "
                          "assistant pane explain each control.");
    return;
  }
  const struct {
    const char* Prefix;
    QAction* View;
    QDockWidget* Panel;
  } kPanes[] = {
      {"fileselector", ActionViewFileSelector, PanelFileSelector},
      {"action", ActionViewAction, PanelAction},
      {"library", ActionViewLibrary, PanelLibrary},
      {"results", ActionViewResults, PanelResults},
      {"editor", ActionViewEditor, PanelEditor},
      {"undo", ActionViewUndo, PanelUndo},
  };
  for (const auto& pane : kPanes) {
    if (prefix != pane.Prefix) continue;
    // Triggered before the control is looked at, because isVisible() is false for a control in a
    // hidden pane and such a control gets no focus.
    pane.View->trigger();
    QWidget* control = FindControlByName(QString::fromStdString(rest), pane.Panel->widget());
    if (control && control->isVisible() && control->focusPolicy() != Qt::NoFocus)
      control->setFocus();
    return;
  }
}

}  // namespace scandroft
