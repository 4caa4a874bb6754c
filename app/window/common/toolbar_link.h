// TToolbarLink: one command's place on one toolbar. The button follows the
// command (icon, enabled, hints, checked) and runs it when clicked, but its
// caption may be its own: the action pane names its run buttons after the
// action ("Replace", "Quick Search") on its toolbar while the menus keep
// "Execute" and "Quick Execute".
#pragma once

#include <QAction>
#include <QPointer>

class QToolBar;

namespace scandroft {

class TToolbarLink final : public QAction {
 public:
  // A link of command, owned by bar and shown on it at the end.
  static TToolbarLink* Add(QToolBar* bar, QAction* command);
  // The link of command on bar; null when bar shows none.
  static TToolbarLink* Find(const QToolBar* bar, const QAction* command);

  QAction* Command() const { return FCommand; }
  // The caption on the toolbar; an empty one gives the command's back.
  void SetUserCaption(const QString& caption);

 private:
  TToolbarLink(QAction* command, QObject* parent);
  void Follow();

  QPointer<QAction> FCommand;
  QString FUserCaption;
};

}  // namespace scandroft
