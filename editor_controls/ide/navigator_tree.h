// The tree view that shows a file navigator's outline, as the full editor
// model sees it. Items are opaque handles of the adaptor; each carries the
// outline node it shows (null for the placeholder under a node whose
// children are not added yet).
#pragma once

#include <functional>

#include "platform/strings.h"

namespace scandroft {

class TFileNavigatorDataNode;
class TNavigatorTreeItem;

class INavigatorTree {
 public:
  virtual ~INavigatorTree() = default;

  virtual void ClearItems() = 0;
  // A new last child of parent (null: a top-level item).
  virtual TNavigatorTreeItem* AddChild(TNavigatorTreeItem* parent, const WideString& text,
                                       TFileNavigatorDataNode* data) = 0;
  virtual TFileNavigatorDataNode* ItemData(TNavigatorTreeItem* item) const = 0;
  virtual TNavigatorTreeItem* FirstChild(TNavigatorTreeItem* item) const = 0;
  // Shows the item's children (not theirs); raises no expanding event.
  virtual void ExpandItem(TNavigatorTreeItem* item) = 0;
  virtual void DeleteItem(TNavigatorTreeItem* item) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual TNavigatorTreeItem* Selected() const = 0;
  virtual void SetSelected(TNavigatorTreeItem* item) = 0;

  // Raised by the adaptor when the user expands or collapses an item.
  std::function<void(TNavigatorTreeItem*)> OnExpanding;
  std::function<void(TNavigatorTreeItem*)> OnCollapsed;
};

}  // namespace scandroft
