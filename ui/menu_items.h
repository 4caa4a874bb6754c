// Pop-up menus described without a toolkit: the history lists and the
// favourites build these when their menu is about to show, and the Qt layer
// turns them into actions. A submenu is filled only when it opens.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace scandroft {

struct TMenuItem {
  std::string Caption;
  std::string Hint;
  int ImageIndex = -1;
  int Tag = 0;
  bool Enabled = true;
  // A separator above the item.
  bool BeginGroup = false;
  // "Ctrl+Shift+F" and the like; empty for none.
  std::string ShortCut{};
  std::function<void()> OnClick{};
  // Set for a submenu: gives its items when it opens.
  std::function<std::vector<TMenuItem>()> SubItems{};
};

}  // namespace scandroft
