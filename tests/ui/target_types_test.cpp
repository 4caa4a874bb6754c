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
  // A type that is not offered becomes ttSame for atReplace and ttNone for atCollect and atFind.
  // For atSearch and atStats the type is left alone, whatever it is, so switching to them and back
  // does not lose the choice.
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
    // The location is filled in beforehand to show that it is emptied exactly when the type
    // changes, as it belonged to the type that was dropped.
    action.TargetLocation = "/out";
    const bool changed = SelectTargetType(action);
    // Both enums print as numbers here, so a failing case is named by its values.
    SCOPED_TRACE(std::to_string(c.Action) + " " + std::to_string(c.Before));
    EXPECT_EQ(action.TargetType, c.After);
    EXPECT_EQ(changed, c.Before != c.After);
    EXPECT_EQ(action.TargetLocation, changed ? "" : "/out");
  }
  EXPECT_STREQ(TargetTypeItems(atFind)[3].Caption, "Move matching files");
  EXPECT_TRUE(TargetTypeItems(atSearch).empty());
}

TEST(TargetTypes, RunButtonsNameWhatTheActionDoes) {
  struct Case {
    TActionType Action;
    TTargetType Target;
    const char* Execute;
    const char* Quick;
  };
  // For atCollect and atFind the target type decides the wording, and ttNone leaves a mere search.
  // atSearch and atStats ignore it: even with ttDelete the button says "Search".
  const Case cases[] = {
      {atReplace, ttSame, "Replace", "Quick Replace"},
      {atCollect, ttNone, "Search", "Quick Search"},
      {atCollect, ttSingle, "Collect", "Quick Collect"},
      {atFind, ttCopyModified, "Copy Files", "Quick Copy"},
      {atFind, ttSingle, "Collect", "Quick Collect"},
      {atFind, ttMove, "Move Files", "Quick Move"},
      {atFind, ttDelete, "Delete Files", "Quick Delete"},
      {atFind, ttNone, "Search", "Quick Search"},
      {atSearch, ttDelete, "Search", "Quick Search"},
      {atStats, ttSingle, "Search", "Quick Search"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Action) + " " + std::to_string(c.Target));
    const TRunCaptions captions = RunButtonCaptions(c.Action, c.Target);
    EXPECT_STREQ(captions.Execute, c.Execute);
    EXPECT_STREQ(captions.QuickExecute, c.Quick);
  }
}

TEST(TargetTypes, HintListsEveryItemOfTheActionType) {
  const std::string hint = TargetTypeHint(atReplace);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the hint.
  EXPECT_EQ(hint.rfind("<B>Target File Creation<BR><BR><UL><LI><B>Modify original files</B>: ", 0), 0u)
      << hint;
  // Items are separated by a break and a new line. The last one is followed directly by the
  // closing list tag, as the next check shows.
  EXPECT_NE(hint.find("<BR>\r\n<LI><B>Copy only modified files</B>"), std::string::npos);
  EXPECT_TRUE(hint.ends_with("if the file has one or more search matches.</UL>")) << hint;
  // These are the types whose item lists are not empty; the two without items get an empty hint,
  // with no heading.
  for (TActionType type : {atReplace, atCollect, atFind}) {
    const std::string text = TargetTypeHint(type);
    for (const TTargetTypeItem& item : TargetTypeItems(type))
      EXPECT_NE(text.find(std::string("<LI><B>") + item.Caption + "</B>: "), std::string::npos)
          << item.Caption;
  }
  EXPECT_EQ(TargetTypeHint(atSearch), "");
  EXPECT_EQ(TargetTypeHint(atStats), "");
}

}  // namespace
}  // namespace scandroft
