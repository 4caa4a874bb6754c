// TFrameSearchList: the small frame that shows the items of a list-type
// search part: a toolbar (Up, Down, Add, Delete), a check list with one
// line per item (checked: enabled) and a box for the current item's label.
// It owns no items: the owner (the action pane) keeps them in the action's
// parallel arrays, hands them to the operations, grows and shrinks them,
// fills the lines and answers the buttons.
#pragma once

#include <functional>

#include <QWidget>

#include "app/panes/action_lists.h"

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolBar;

namespace scandroft {

class TFrameSearchList : public QWidget {
 public:
  // name: the component name ("ListSearch", "ListExtra", "ListSection").
  TFrameSearchList(QWidget* parent, const char* name);

  QToolBar* ToolBar;
  QListWidget* List;
  QWidget* PanelCaption;
  QLineEdit* EditCaption;
  QMenu* ListPopup;
  QAction* ActionUp;
  QAction* ActionDown;
  QAction* ActionAdd;
  QAction* ActionDel;

  // The item whose texts the owner shows and whose label is in EditCaption;
  // the owner reads and writes it.
  int ItemIndex = 0;

  // The owner's handlers.
  std::function<void()> OnUp, OnDown, OnAdd, OnDel;
  std::function<void()> OnListClick;
  std::function<void(int row)> OnListClickCheck;
  std::function<void()> OnCaptionChange;

  template <class S>
  void InsertItem(const TSearchItemPack<S>& pack) { scandroft::InsertItem(ItemIndex, pack); }
  template <class S>
  void DeleteItem(const TSearchItemPack<S>& pack) { scandroft::DeleteItem(ItemIndex, pack); }
  template <class S>
  void MoveItemUp(const TSearchItemPack<S>& pack) { scandroft::MoveItemUp(ItemIndex, pack); }
  template <class S>
  void MoveItemDown(const TSearchItemPack<S>& pack) { scandroft::MoveItemDown(ItemIndex, pack); }

  // 24-pixel buttons when large, else 16.
  void SetLargeIcons(bool large);

  // The owner fills the lines: one per item, checked when enabled.
  void AddLine(const std::string& text, bool checked);
  void SetLine(int row, const std::string& text);
  void SelectLine(int row);
};

}  // namespace scandroft
