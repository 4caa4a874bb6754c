// Pop-up menus filled from the models' item lists each time they are about
// to show, submenus each time they open.
#pragma once

#include <QIcon>
#include <functional>
#include <vector>

#include "ui/menu_items.h"

class QMenu;

namespace scandroft {

// The picture of an image index (the owner's image list); none by default.
using TImageSource = std::function<QIcon(int imageIndex)>;

// Adds the items to menu.
void FillMenu(QMenu& menu, const std::vector<TMenuItem>& items, const TImageSource& images = {});

// From now on, whenever menu is about to show, the actions after its first
// keep ones are replaced by what build gives.
void AttachMenu(QMenu& menu, int keep, std::function<std::vector<TMenuItem>()> build,
                TImageSource images = {});

}  // namespace scandroft
