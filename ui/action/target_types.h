// Which target types the action pane offers for each action type, and how
// an action's target type is brought into that list.
#pragma once

#include <span>

#include "model/types/enums.h"

namespace scandroft {

class TScandroftAction;

struct TTargetTypeItem {
  const char* Caption;
  TTargetType Type;
};

// The items for an action type, in the pane's order; empty for search and
// stats, whose target type is not shown.
std::span<const TTargetTypeItem> TargetTypeItems(TActionType actionType);

// The pane's choice for the action's target type: the items from the last
// down to the second are searched for it; when none has it, the first item.
// A target type that changes empties the target location. True when the
// action changed. So a replace with target "none" modifies the originals,
// and a find with "copy all" saves nothing.
bool SelectTargetType(TScandroftAction& action);

}  // namespace scandroft
