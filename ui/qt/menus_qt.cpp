/*
 * Turns item lists into QMenu actions. AttachMenu hooks a menu's aboutToShow, which rebuilds it
 * through FillMenu, and FillMenu attaches each submenu the same way, so a level is built only when
 * it opens.
 */
#include "ui/qt/menus_qt.h"

#include <QAction>
#include <QMenu>

#include "editor_controls/qt/qt_errors.h"

namespace scandroft {

namespace {

// With keep 2 and five actions, the last three go. Only actions the menu itself owns are deleted,
// others are just taken out; a submenu is deleted as a whole.
void Rebuild(QMenu& menu, int keep, const std::vector<TMenuItem>& items, const TImageSource& images) {
  const QList<QAction*> actions = menu.actions();
  for (int i = std::max(keep, 0); i < actions.size(); ++i) {
    menu.removeAction(actions[i]);
    if (QMenu* sub = actions[i]->menu()) sub->deleteLater();
    if (actions[i]->parent() == &menu) actions[i]->deleteLater();
  }
  FillMenu(menu, items, images);
}

}  // namespace

void FillMenu(QMenu& menu, const std::vector<TMenuItem>& items, const TImageSource& images) {
  for (const TMenuItem& item : items) {
    // No separator is put at the top of an empty menu, but one does follow kept actions.
    if (item.BeginGroup && !menu.actions().isEmpty()) menu.addSeparator();
    const QString caption = QString::fromStdString(item.Caption);
    const QIcon icon = images && item.ImageIndex >= 0 ? images(item.ImageIndex) : QIcon();
    if (item.SubItems) {
      auto* sub = new QMenu(caption, &menu);
      sub->setIcon(icon);
      AttachMenu(*sub, 0, item.SubItems, images);
      menu.addMenu(sub);
      continue;
    }
    QAction* action = menu.addAction(icon, caption);
    action->setEnabled(item.Enabled);
    action->setStatusTip(QString::fromStdString(item.Hint));
    action->setToolTip(QString::fromStdString(item.Hint));
    action->setData(item.Tag);
    if (!item.ShortCut.empty()) action->setShortcut(QKeySequence(QString::fromStdString(item.ShortCut)));
    if (item.OnClick) {
      // Queued: the handler may change what the menu was built from.
      QObject::connect(action, &QAction::triggered, &menu, [run = item.OnClick] {
        GuardQtEvent([&] { run(); });
      }, Qt::QueuedConnection);
    }
  }
}

// The builder is copied into the connection, so whatever it refers to must outlive the menu's last
// opening.
void AttachMenu(QMenu& menu, int keep, std::function<std::vector<TMenuItem>()> build,
                TImageSource images) {
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, keep, build, images] {
    GuardQtEvent([&] { Rebuild(menu, keep, build(), images); });
  });
}

}  // namespace scandroft
