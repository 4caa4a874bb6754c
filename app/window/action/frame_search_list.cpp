/*
 * Builds the toolbar, check list and label box, and forwards their signals to the handlers its
 * owner assigns. The handlers are looked up when a signal arrives, so they can be set after
 * construction, and an unset one is skipped. The toolbar and the list's context menu share the
 * same four actions, so disabling one affects both places. Changes the owner makes through the
 * line methods can raise the same signals as the user's, so its handlers must cope with being
 * called while it updates the list.
 */
#include "app/window/action/frame_search_list.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/window/common/frame.h"

namespace scandroft {

namespace {

// A theme may lack the icon, or there may be no theme; QIcon::fromTheme then gives a null icon and
// the style's own picture is used.
QIcon ListIcon(const char* themeName, QStyle::StandardPixmap fallback) {
  QIcon icon = QIcon::fromTheme(themeName);
  return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

}  // namespace

TFrameSearchList::TFrameSearchList(QWidget* parent, const char* name) : QWidget(parent) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setIconSize(QSize(16, 16));
  // Takes the address of the handler member, not its value: the members are still empty during
  // construction. The inner lambda copies that pointer because the parameter itself is gone when
  // the action is triggered.
  auto command = [&](const char* objectName, const char* caption, const char* hint,
                     const char* theme, QStyle::StandardPixmap fallback, std::function<void()>* handler) {
    auto* action = new QAction(ListIcon(theme, fallback), caption, this);
    action->setObjectName(objectName);
    action->setToolTip(caption);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, [handler] {
      if (*handler) RunGuarded(*handler);
    });
    return action;
  };
  ActionUp = command("ActionUp", "Move Up", "Moves the selected item one place up the list.",
                     "go-up", QStyle::SP_ArrowUp, &OnUp);
  ActionDown = command("ActionDown", "Move Down", "Moves the selected item one place down the list.",
                       "go-down", QStyle::SP_ArrowDown, &OnDown);
  ActionAdd = command("ActionAdd", "Add Item", "Adds a new, empty item after the selected one.",
                      "list-add", QStyle::SP_FileDialogNewFolder, &OnAdd);
  ActionDel = command("ActionDel", "Delete Item", "Deletes the selected item from the list.",
                      "list-remove", QStyle::SP_TrashIcon, &OnDel);
  ToolBar->addAction(ActionUp);
  ToolBar->addAction(ActionDown);
  ToolBar->addSeparator();
  ToolBar->addAction(ActionAdd);
  ToolBar->addAction(ActionDel);
  List = new QListWidget(this);
  List->setObjectName("List");
  List->setContextMenuPolicy(Qt::CustomContextMenu);
  ListPopup = new QMenu(this);
  ListPopup->setObjectName("ListPopup");
  ListPopup->addActions({ActionUp, ActionDown});
  ListPopup->addSeparator();
  ListPopup->addActions({ActionAdd, ActionDel});
  // The list reports the position in its viewport's coordinates, so the viewport does the mapping
  // to the screen.
  connect(List, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ListPopup->popup(List->viewport()->mapToGlobal(at)); });
  // Also raised by SelectLine when the row differs, and with row -1 when no line is current. The
  // row isn't passed on.
  connect(List, &QListWidget::currentRowChanged, this, [this](int) {
    if (OnListClick) RunGuarded(OnListClick);
  });
  // Qt raises itemChanged for a new text as well as for a new check state, so SetLine reaches
  // OnListClickCheck too.
  connect(List, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (OnListClickCheck) RunGuarded([&] { OnListClickCheck(List->row(item)); });
  });
  PanelCaption = new QWidget(this);
  PanelCaption->setObjectName("PanelCaption");
  auto* captionLayout = new QVBoxLayout(PanelCaption);
  captionLayout->setContentsMargins(0, 0, 0, 0);
  EditCaption = new QLineEdit(PanelCaption);
  EditCaption->setObjectName("EditCaption");
  EditCaption->setPlaceholderText("Label");
  SetControlHint(EditCaption, "Label|The label the list shows for the selected item, in place of "
                              "the start of its search text.");
  captionLayout->addWidget(EditCaption);
  // textChanged, unlike textEdited, also fires when the text is set from code, so showing another
  // item's label calls OnCaptionChange.
  connect(EditCaption, &QLineEdit::textChanged, this, [this] {
    if (OnCaptionChange) RunGuarded(OnCaptionChange);
  });
  layout->addWidget(ToolBar);
  layout->addWidget(List, 1);
  layout->addWidget(PanelCaption);
}

void TFrameSearchList::SetLargeIcons(bool large) {
  const int size = large ? 24 : 16;
  ToolBar->setIconSize(QSize(size, size));
}

void TFrameSearchList::AddLine(const std::string& text, bool checked) {
  // The flags and check state are set before the item joins the list, so they raise no
  // itemChanged. The list then owns the item.
  auto* item = new QListWidgetItem(QString::fromStdString(text));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  List->addItem(item);
}

void TFrameSearchList::SetLine(int row, const std::string& text) {
  // item() gives null for a row outside the list, and the call then does nothing.
  if (QListWidgetItem* item = List->item(row)) item->setText(QString::fromStdString(text));
}

void TFrameSearchList::SelectLine(int row) { List->setCurrentRow(row); }

}  // namespace scandroft
