/*
 * Mirrors a command as a second action on a toolbar: Follow copies the command's look and state
 * whenever it reports a change, and a click on the link triggers the command. The link holds its
 * command weakly, so after the command is destroyed it keeps its last look and a click does
 * nothing.
 */
#include "app/window/common/toolbar_link.h"

#include <QToolBar>

namespace scandroft {

TToolbarLink::TToolbarLink(QAction* command, QObject* parent) : QAction(parent), FCommand(command) {
  setObjectName(command->objectName() + "Link");
  connect(command, &QAction::changed, this, [this] { Follow(); });
  connect(this, &QAction::triggered, this, [this] {
    // The command decides for itself whether it still may run.
    if (FCommand && FCommand->isEnabled()) FCommand->trigger();
  });
  // The changed signal reports later changes only, so the first copy is made here.
  Follow();
}

TToolbarLink* TToolbarLink::Add(QToolBar* bar, QAction* command) {
  auto* link = new TToolbarLink(command, bar);
  bar->addAction(link);
  return link;
}

TToolbarLink* TToolbarLink::Find(const QToolBar* bar, const QAction* command) {
  // A null command would otherwise match a link whose command was destroyed.
  if (!bar || !command) return nullptr;
  for (QAction* action : bar->actions())
    if (auto* link = dynamic_cast<TToolbarLink*>(action); link && link->Command() == command)
      return link;
  return nullptr;
}

void TToolbarLink::SetUserCaption(const QString& caption) {
  FUserCaption = caption;
  Follow();
}

void TToolbarLink::Follow() {
  if (!FCommand) return;
  setIcon(FCommand->icon());
  setText(FCommand->text());
  setIconText(FUserCaption.isEmpty() ? FCommand->iconText() : FUserCaption);
  setToolTip(FCommand->toolTip());
  setStatusTip(FCommand->statusTip());
  setCheckable(FCommand->isCheckable());
  setChecked(FCommand->isChecked());
  setEnabled(FCommand->isEnabled());
  setVisible(FCommand->isVisible());
}

}  // namespace scandroft
