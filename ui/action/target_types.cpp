#include "ui/action/target_types.h"

#include "model/action/action.h"

namespace scandroft {

namespace {

constexpr TTargetTypeItem kReplaceItems[] = {
    {"Modify original files", ttSame},
    {"Copy only modified files", ttCopyModified},
    {"Copy all searched files", ttCopyAll},
};
constexpr TTargetTypeItem kCollectItems[] = {
    {"Do not save results to file", ttNone},
    {"Save results into a single file", ttSingle},
    {"Modify original files", ttSame},
    {"Save one file for each searched file", ttCopyModified},
};
constexpr TTargetTypeItem kFindItems[] = {
    {"Do not save results to file", ttNone},
    {"Save list of matching files to file", ttSingle},
    {"Copy matching files", ttCopyModified},
    {"Move matching files", ttMove},
    {"Delete matching files", ttDelete},
};

}  // namespace

std::span<const TTargetTypeItem> TargetTypeItems(TActionType actionType) {
  switch (actionType) {
    case atReplace: return kReplaceItems;
    case atCollect: return kCollectItems;
    case atFind: return kFindItems;
    default: return {};
  }
}

bool SelectTargetType(TScandroftAction& action) {
  std::span<const TTargetTypeItem> items = TargetTypeItems(action.ActionType);
  if (items.empty()) return false;
  TTargetType chosen = items[0].Type;
  for (std::size_t i = items.size() - 1; i >= 1; --i) {
    if (items[i].Type == action.TargetType) {
      chosen = items[i].Type;
      break;
    }
  }
  if (chosen == action.TargetType) return false;
  action.TargetType = chosen;
  action.TargetLocation.clear();
  return true;
}

}  // namespace scandroft
