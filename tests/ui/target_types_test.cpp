// An action's target type brought into the list its action type offers.
#include "ui/action/target_types.h"

#include <gtest/gtest.h>

#include "model/action/action.h"

namespace scandroft {
namespace {

TEST(TargetTypes, EachActionTypeKeepsOnlyTheTypesItOffers) {
  struct Case {
    TActionType Action;
    TTargetType Before, After;
  };
  const Case cases[] = {
      {atReplace, ttNone, ttSame},          {atReplace, ttCopyAll, ttCopyAll},
      {atReplace, ttDelete, ttSame},        {atCollect, ttSingle, ttSingle},
      {atCollect, ttMove, ttNone},          {atCollect, ttSame, ttSame},
      {atFind, ttCopyAll, ttNone},          {atFind, ttDelete, ttDelete},
      {atFind, ttSame, ttNone},             {atSearch, ttDelete, ttDelete},
      {atStats, ttCopyAll, ttCopyAll},
  };
  for (const Case& c : cases) {
    TScandroftAction action;
    action.ActionType = c.Action;
    action.TargetType = c.Before;
    action.TargetLocation = "/out";
    const bool changed = SelectTargetType(action);
    SCOPED_TRACE(std::to_string(c.Action) + " " + std::to_string(c.Before));
    EXPECT_EQ(action.TargetType, c.After);
    EXPECT_EQ(changed, c.Before != c.After);
    EXPECT_EQ(action.TargetLocation, changed ? "" : "/out");
  }
  EXPECT_STREQ(TargetTypeItems(atFind)[3].Caption, "Move matching files");
  EXPECT_TRUE(TargetTypeItems(atSearch).empty());
}

}  // namespace
}  // namespace scandroft
