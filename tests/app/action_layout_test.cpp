// The action pane's layout without a window: shared box heights, the
// shortest boxes, the scroll-bar reserve and which controls each shape of
// action shows.
#include "app/panes/action_layout.h"

#include <gtest/gtest.h>

#include "model/action/action.h"

namespace scandroft {
namespace {

// Gives five boxes: the search, one collect box for each of the three dimensions, and the
// comments.
TScandroftAction Stats3() {
  TScandroftAction a;
  a.ActionType = atStats;
  a.Dimensions = 3;
  a.SectionType = scWholeFile;
  return a;
}

TEST(ActionLayout, StatsWithThreeDimensionsSharesTheHeightAmongFiveBoxes) {
  const TActionMeasures m;
  const TScandroftAction a = Stats3();
  const TActionLayout layout = ComputeActionLayout(a, m, 900, 1200);
  ASSERT_EQ(layout.BoxCount, 5);
  // The expected height is built from the measures themselves, so the test follows a change of
  // their defaults but fails when a row is added or dropped.
  const int L = m.L, C = m.C, G = m.G;
  // Everything but the boxes, row by row.
  const int fixed = m.T0() + (C + G) + (G + L) + 3 * (G + L) + G + (L + C + 2 * G) +
                    (L + C + 2 * G) + (L + G);
  EXPECT_EQ(layout.FixedHeight, fixed);
  // Integer division, so up to 4 units can be left over; they go to the search box. With 1003
  // units free, for example, h is 200 and the search box gets 1003 - 4 * 200 = 203, and the total
  // still comes out at exactly 1200.
  const int h = (1200 - fixed) / 5;
  EXPECT_EQ(layout.BoxHeight, h);
  for (const char* box : {"EditReplaceText", "EditReplaceText2", "EditReplaceText3", "EditComments"})
    EXPECT_EQ(layout[box].Height, h) << box;
  // The search box takes what the division leaves.
  EXPECT_EQ(layout["EditSearchText"].Height, 1200 - fixed - 4 * h);
  EXPECT_EQ(layout.ContentHeight, 1200);
  EXPECT_TRUE(layout.Shown("SpinDimensions"));
  EXPECT_TRUE(layout.Shown("LabelCollectText"));
  EXPECT_FALSE(layout.Shown("LabelReplaceText"));
  // Stats offers no target, and the extra processing appears as a check box alone because the
  // action does not enable it.
  EXPECT_FALSE(layout.Shown("ComboTargetType"));
  EXPECT_FALSE(layout.Shown("EditExtraText"));
  EXPECT_TRUE(layout.Shown("CheckExtraProcessing"));
}

TEST(ActionLayout, TooShortGivesEachBoxTwoComboRows) {
  const TActionMeasures m;
  const TActionLayout layout = ComputeActionLayout(Stats3(), m, 900, 200);
  // A share of 200 units among five boxes would fall below the minimum, so the boxes keep two
  // combo rows each and the pane scrolls instead.
  EXPECT_EQ(layout.BoxHeight, 2 * m.C);
  for (const char* box : {"EditSearchText", "EditReplaceText", "EditReplaceText3", "EditComments"})
    EXPECT_EQ(layout[box].Height, 2 * m.C) << box;
  EXPECT_GT(layout.ContentHeight, 200);
  // The vertical scroll bar takes its width from the boxes.
  EXPECT_EQ(layout["EditComments"].Width, 900 - 2 * m.M - m.VScrollBar);
}

TEST(ActionLayout, NarrowPaneReservesTheHorizontalScrollBar) {
  const TActionMeasures m;
  // The narrowest width that holds three columns, each a margin M and a width W; one unit less
  // must bring in the horizontal scroll bar.
  const int threeColumns = 3 * (m.M + m.W);
  const TActionLayout wide = ComputeActionLayout(Stats3(), m, threeColumns, 1000);
  const TActionLayout narrow = ComputeActionLayout(Stats3(), m, threeColumns - 1, 1000);
  // The bar's height is counted as fixed, so it is taken off before the boxes share what remains.
  EXPECT_EQ(narrow.FixedHeight, wide.FixedHeight + m.HScrollBar);
  EXPECT_GE(narrow.ContentWidth, threeColumns);
  // The box follows the visible width of the pane, not the wider content that is scrolled.
  EXPECT_EQ(narrow["EditComments"].Width, threeColumns - 1 - 2 * m.M);
  // Never narrower than a column.
  EXPECT_EQ(ComputeActionLayout(Stats3(), m, 100, 1000)["EditSearchText"].Width, m.W);
}

// For every shape, the rows and boxes add up to the pane exactly: the sum
// the heights were shared from is the sum the controls were placed by.
TEST(ActionLayout, RowsAndBoxesFillThePaneForEveryShape) {
  const TActionMeasures m;
  int shapes = 0;
  for (TActionType type : {atSearch, atReplace, atCollect, atFind, atStats})
    for (TSearchType search : {stRegex, stLiteralList, stRegexDelimited, stHexList})
      for (TSectionType section : {scWholeFile, scLine, scSection, scSectionCollect})
        for (bool extra : {false, true})
          for (TTargetType target : {ttNone, ttSingle, ttCopyModified}) {
            // The loops make 5 * 4 * 4 * 2 * 3 = 480 shapes. Grouping is tied to extra, and
            // inverting to extra with line sections, which brings in those controls without
            // doubling the count again.
            TScandroftAction a;
            a.ActionType = type;
            a.SearchType = search;
            a.SectionType = section;
            // Section types alternate between a delimited and a list form, and stay binary where
            // the main search is binary.
            a.SectionSearchType = search == stHexList ? stHexDelimited : stLiteralList;
            a.ExtraEnabled = extra;
            a.ExtraSearchType = search;
            a.TargetType = target;
            a.GroupMatches = extra;
            a.Dimensions = 2;
            a.InvertResults = extra && section == scLine;
            const TActionLayout layout = ComputeActionLayout(a, m, 1000, 3000);
            SCOPED_TRACE(std::to_string(type) + " " + std::to_string(search) + " " +
                         std::to_string(section) + " " + std::to_string(extra) + " " +
                         std::to_string(target));
            // 3000 is tall enough for each shape, so a different content height means that the
            // rows placed and the rows counted disagree.
            ASSERT_EQ(layout.ContentHeight, 3000);
            // No shown control reaches below the comments box.
            for (const auto& [name, place] : layout.Places)
              if (place.Visible) {
                // The gap G below the lowest control has to stay free. Hidden controls are skipped
                // because their place is not part of the layout.
                EXPECT_LE(place.Top + place.Height, 3000 - m.G) << name;
              }
            ++shapes;
          }
  // Guards against loops that run over nothing and let the test pass without a check.
  EXPECT_GT(shapes, 0);
}

TEST(ActionLayout, ListsStandLeftOfTheirBoxes) {
  const TActionMeasures m;
  TScandroftAction a;
  a.ActionType = atReplace;
  a.SearchType = stRegexList;
  a.SectionType = scLine;
  const TActionLayout layout = ComputeActionLayout(a, m, 1000, 800);
  const TControlPlace& list = layout["ListSearch"];
  EXPECT_TRUE(list.Visible);
  EXPECT_EQ(list.Left, m.M);
  // The list takes the first column, a margin and a width W, and the box starts after one more
  // margin: M + W + M.
  EXPECT_EQ(layout["EditSearchText"].Left, 2 * m.M + m.W);
  EXPECT_EQ(layout["EditReplaceText"].Left, 2 * m.M + m.W);
  // The list runs down to the bottom of the replacement box.
  EXPECT_EQ(list.Top + list.Height, layout["EditReplaceText"].Top + layout["EditReplaceText"].Height);
  // One replacement for all items: the replacement takes the full width,
  // the list ends with the search box.
  a.InvertResults = true;
  // Only InvertResults differs from the first layout, so each moved edge is due to it.
  const TActionLayout single = ComputeActionLayout(a, m, 1000, 800);
  EXPECT_EQ(single["EditReplaceText"].Left, m.M);
  EXPECT_EQ(single["ListSearch"].Top + single["ListSearch"].Height,
            single["EditSearchText"].Top + single["EditSearchText"].Height);
}

TEST(ActionLayout, OptionsFollowTheTypes) {
  const TActionMeasures m;
  // Shown and Hidden name just the controls that matter for a row; a control in neither list is
  // not checked.
  struct Case {
    TActionType Action;
    TSearchType Search;
    TSectionType Section;
    std::vector<const char*> Shown, Hidden;
    // In these rows the hint is 2 for a find over the whole file, 1 for a find by line and 0 for
    // the other actions.
    int InvertHint;
  };
  const Case cases[] = {
      {atSearch, stRegex, scWholeFile, {"CheckDotAll", "CheckGroupFiles"},
       {"CheckWholeWords", "CheckFindAll", "ComboTargetType", "CheckExtraProcessing",
        "CheckInvertResults", "EditReplaceText"}, 0},
      {atFind, stLiteralList, scWholeFile, {"CheckWholeWords", "CheckFindAll", "CheckInvertResults",
       "ComboTargetType"}, {"CheckDotAll", "CheckReplaceSections", "CheckWholeSections",
       "CheckSectionFindAll", "CheckGroupFiles"}, 2},
      {atFind, stHex, scLine, {"CheckWholeSections", "CheckInvertResults"},
       {"CheckDotAll", "CheckWholeWords", "CheckFindAll", "CheckSectionFindAll"}, 1},
      {atReplace, stRegexDelimited, scSection, {"ComboPrefixDelimiter", "ComboReplaceDelimiter",
       "EditSectionText", "CheckSectionFindAll", "ComboBackupType"},
       {"EditReplaceText", "ListSearch", "EditSectionCollect", "ComboTargetFormat"}, 0},
      {atCollect, stLiteral, scSectionCollect, {"EditSectionCollect", "LabelCollectText",
       "ComboTargetType"}, {"LabelReplaceText", "ComboTargetFormat", "ComboBackupType",
       "ComboCollectSort"}, 0},
  };
  for (const Case& c : cases) {
    TScandroftAction a;
    a.ActionType = c.Action;
    a.SearchType = c.Search;
    a.SectionType = c.Section;
    if (a.ActionType == atReplace) a.TargetType = ttSame;  // as the pane shows it
    // Sized to 1000 by 900, though the test looks only at visibility and the hint, not at
    // positions.
    const TActionLayout layout = ComputeActionLayout(a, m, 1000, 900);
    SCOPED_TRACE(std::to_string(c.Action) + " " + std::to_string(c.Search));
    for (const char* name : c.Shown) EXPECT_TRUE(layout.Shown(name)) << name;
    for (const char* name : c.Hidden) EXPECT_FALSE(layout.Shown(name)) << name;
    EXPECT_EQ(layout.InvertResultsHint, c.InvertHint);
  }
}

}  // namespace
}  // namespace scandroft
