// Which target types the action pane offers for each action type, and how
// an action's target type is brought into that list.
#pragma once

#include <span>
#include <string>

#include "model/types/enums.h"

namespace scandroft {

class TScandroftAction;

struct TTargetTypeItem {
  const char* Caption;
  TTargetType Type;
  // One entry of the target type box's HTML hint.
  const char* Hint;
};

// The items for an action type, in the pane's order; empty for search and
// stats, whose target type is not shown.
std::span<const TTargetTypeItem> TargetTypeItems(TActionType actionType);

// The target type box's hint (HTML for the assistant) for an action type:
// a heading and one list entry per item; empty for search and stats.
std::string TargetTypeHint(TActionType actionType);

// The captions of the Execute and Quick Execute buttons: what the action
// will do ("Replace", "Copy Files", "Quick Delete", ...).
struct TRunCaptions {
  const char* Execute;
  const char* QuickExecute;
};
TRunCaptions RunButtonCaptions(TActionType actionType, TTargetType targetType);

// The pane's choice for the action's target type: the items from the last
// down to the second are searched for it; when none has it, the first item.
// A target type that changes empties the target location. True when the
// action changed. So a replace with target "none" modifies the originals,
// and a find with "copy all" saves nothing.
bool SelectTargetType(TScandroftAction& action);

}  // namespace scandroft
