/*
 * Computes the four docking arrangements for given window and monitor sizes and checks the plan
 * that comes back, with no window involved. An arrangement holds ordered steps, which place or
 * float panels, and groups of widths and heights, which SizeOf searches for one panel. The first
 * test checks the order of the steps, the next two the pixel sizes, and the last the floating
 * rectangles on the second monitor. The tests share no state, and each calls ComputeDockLayout
 * afresh.
 */
#include "app/panes/dock_layouts.h"

#include <set>

#include <gtest/gtest.h>

namespace scandroft {
namespace {

// Returns the size from the first group that lists the panel. A panel in no group gives -1, which
// equals none of the expected sizes, so a missing panel fails the comparison.
int SizeOf(const std::vector<std::vector<TDockSize>>& groups, TDockPanel panel) {
  for (const auto& group : groups)
    for (const TDockSize& size : group)
      if (size.Panel == panel) return size.Size;
  return -1;
}

TEST(DockLayouts, EveryLayoutPlacesEachPanelOnceAfterItsRelative) {
  for (TDockLayout layout : {TDockLayout::SideBySide, TDockLayout::Widescreen,
                             TDockLayout::DualMonitorTabbed, TDockLayout::DualMonitorSide}) {
    const TDockArrangement a = ComputeDockLayout(layout, 1200, 800, {1200, 0, 3120, 1080});
    std::set<int> placed;
    for (const TDockStep& step : a.Steps) {
      // The insert reports false for a panel that is already in the set, which catches a second
      // placement.
      EXPECT_TRUE(placed.insert(step.Panel).second) << "panel " << step.Panel << " twice";
      // These kinds position a panel against another one, so the other must have been placed by an
      // earlier step.
      if (step.Kind == TDockStep::Below || step.Kind == TDockStep::RightOf ||
          step.Kind == TDockStep::TabBeside) {
        EXPECT_TRUE(placed.count(step.Relative)) << "panel " << step.Panel << " before its relative";
      }
    }
    EXPECT_EQ(placed.size(), static_cast<std::size_t>(kDockPanelCount));
  }
}

TEST(DockLayouts, SizesFollowTheWindow) {
  struct Case {
    TDockLayout Layout;
    int Width, Height;
    TDockPanel Panel;
    // Selects the list to search: true looks in Widths, false in Heights.
    bool Width_;
    int Expected;
  };
  // Odd window sizes show that fractions are dropped: 901 / 3 gives 300, 1203 * 2 / 5 gives 481,
  // and 800 / 6 gives 133.
  const Case cases[] = {
      {TDockLayout::SideBySide, 1200, 800, dpFileSelector, true, 300},
      {TDockLayout::SideBySide, 1200, 800, dpAssistant, false, 200},
      {TDockLayout::SideBySide, 1200, 800, dpFileSelector, false, 600},
      {TDockLayout::SideBySide, 1201, 901, dpResults, false, 300},
      {TDockLayout::Widescreen, 1200, 800, dpFileSelector, true, 240},
      {TDockLayout::Widescreen, 1200, 800, dpResults, true, 480},
      {TDockLayout::Widescreen, 1203, 800, dpAction, true, 481},
      {TDockLayout::DualMonitorTabbed, 1200, 800, dpAssistant, false, 133},
      {TDockLayout::DualMonitorTabbed, 1200, 800, dpFileSelector, true, 300},
      {TDockLayout::DualMonitorSide, 1200, 800, dpLibrary, false, 400},
  };
  for (const Case& c : cases) {
    const TDockArrangement a = ComputeDockLayout(c.Layout, c.Width, c.Height, {0, 0, 1920, 1080});
    EXPECT_EQ(SizeOf(c.Width_ ? a.Widths : a.Heights, c.Panel), c.Expected)
        << static_cast<int>(c.Layout) << " panel " << c.Panel;
  }
}

// The action pane's three columns need their width: the widescreen layout
// gives it, up to three fifths of the window, and the others share the rest.
TEST(DockLayouts, WidescreenGivesTheActionPaneTheWidthItNeeds) {
  // Each row adds up to the window's 1200. With 660 for the action pane, the remaining 540 is
  // split one to two into 180 and 360. A wish for 900 is cut to 1200 * 3 / 5 = 720, leaving 480
  // for 160 and 320.
  const struct {
    int ActionWidth, Selector, Action, Results;
  } cases[] = {{0, 240, 480, 480}, {660, 180, 660, 360}, {900, 160, 720, 320}};
  for (const auto& c : cases) {
    const TDockArrangement a = ComputeDockLayout(TDockLayout::Widescreen, 1200, 800, {}, c.ActionWidth);
    EXPECT_EQ(SizeOf(a.Widths, dpFileSelector), c.Selector) << c.ActionWidth;
    EXPECT_EQ(SizeOf(a.Widths, dpAction), c.Action) << c.ActionWidth;
    EXPECT_EQ(SizeOf(a.Widths, dpResults), c.Results) << c.ActionWidth;
  }
}

TEST(DockLayouts, DualLayoutsFloatTheResultsOverTheOtherMonitor) {
  const TRect other{1920, 0, 3840, 1080};
  const TDockArrangement tabbed = ComputeDockLayout(TDockLayout::DualMonitorTabbed, 1000, 700, other);
  const TDockArrangement side = ComputeDockLayout(TDockLayout::DualMonitorSide, 1000, 700, other);
  // Finds the panel's first step and checks that it floats before handing out its rectangle. A
  // panel without a step yields a default TRect.
  auto floatOf = [](const TDockArrangement& a, TDockPanel panel) {
    for (const TDockStep& step : a.Steps)
      if (step.Panel == panel) {
        EXPECT_EQ(step.Kind, TDockStep::Floating);
        return step.FloatRect;
      }
    return TRect{};
  };
  EXPECT_EQ(floatOf(tabbed, dpResults).Width(), 1920);
  EXPECT_EQ(floatOf(tabbed, dpResults).Height(), 1080);
  // The side layout halves the monitor's height of 1080: the results are 540 high and the editor
  // starts at 540.
  EXPECT_EQ(floatOf(side, dpResults).Height(), 540);
  EXPECT_EQ(floatOf(side, dpEditor).Top, 540);
  // The arguments are the number of monitors and the current index. A single monitor has no other,
  // hence -1; from the last of three the choice wraps round to 0.
  EXPECT_EQ(OtherMonitorIndex(1, 0), -1);
  EXPECT_EQ(OtherMonitorIndex(2, 0), 1);
  EXPECT_EQ(OtherMonitorIndex(3, 2), 0);
}

}  // namespace
}  // namespace scandroft
