/*
 * Turns a layout choice and pixel sizes into docking steps, size groups and raised tabs, without
 * touching a widget. ComputeDockLayout picks the builder; both dual-monitor layouts share one. The
 * order inside Steps matters: a panel that a Below, RightOf or TabBeside step names as Relative
 * has been placed by an earlier step, so a step moved ahead of its Relative would have nothing to
 * attach to.
 */
#include "app/panes/dock_layouts.h"

#include <algorithm>

namespace scandroft {

namespace {

using K = TDockStep::TKind;

TDockArrangement SideBySide(int width, int height) {
  TDockArrangement a;
  a.Steps = {{K::Main, dpAction},
             {K::Below, dpResults, dpAction},
             {K::Below, dpEditor, dpResults},
             {K::TabBeside, dpLibrary, dpAction},
             {K::TabBeside, dpUndo, dpAction},
             {K::Left, dpFileSelector},
             {K::Below, dpAssistant, dpFileSelector}};
  // The action column takes the remainder, so the two widths add up exactly: 1001 gives 250 and
  // 751.
  a.Widths = {{{dpFileSelector, width / 4}, {dpAction, width - width / 4}}};
  a.Heights = {{{dpAction, height / 3}, {dpResults, height / 3}, {dpEditor, height / 3}},
               {{dpFileSelector, height / 4 * 3}, {dpAssistant, height / 4}}};
  a.Raised = {dpAction};
  return a;
}

TDockArrangement Widescreen(int width, int actionWidth) {
  TDockArrangement a;
  a.Steps = {{K::Main, dpResults},
             {K::Left, dpFileSelector},
             {K::RightOf, dpAction, dpFileSelector},
             {K::TabBeside, dpAssistant, dpFileSelector},
             {K::TabBeside, dpEditor, dpAction},
             {K::TabBeside, dpLibrary, dpResults},
             {K::TabBeside, dpUndo, dpResults}};
  // The cap of three fifths is applied last and so beats actionWidth. With width 1000 and
  // actionWidth 700 the action pane gets 600, the selector 133 and the results the remaining 267.
  const int action = std::min(std::max(width * 2 / 5, actionWidth), width * 3 / 5);
  const int selector = (width - action) / 3;
  a.Widths = {{{dpFileSelector, selector}, {dpAction, action}, {dpResults, width - action - selector}}};
  a.Raised = {dpFileSelector, dpAction, dpResults};
  return a;
}

// The results float over the other monitor; Qt keeps a floating panel
// alone, so the editor floats on the same monitor: behind the results
// (tabbed) or in its lower half (side by side).
TDockArrangement DualMonitor(bool tabbed, int width, int height, const TRect& other) {
  TDockArrangement a;
  TRect results = other, editor = other;
  // Tabbed, both windows keep the whole rectangle; otherwise they share one edge, the results
  // above it and the editor below.
  if (!tabbed) {
    results.Bottom = other.Top + other.Height() / 2;
    editor.Top = results.Bottom;
  }
  // In a Floating step dpAction merely fills the Relative slot in front of FloatRect; the
  // rectangle does the placing.
  a.Steps = {{K::Floating, dpEditor, dpAction, editor}, {K::Floating, dpResults, dpAction, results},
             {K::Main, dpAction}};
  if (tabbed) {
    a.Steps.insert(a.Steps.end(), {{K::Below, dpAssistant, dpAction},
                                   {K::TabBeside, dpLibrary, dpAction},
                                   {K::TabBeside, dpUndo, dpAction},
                                   {K::Left, dpFileSelector}});
    a.Heights = {{{dpAction, height - height / 6}, {dpAssistant, height / 6}}};
    a.Raised = {dpAction, dpResults};
  } else {
    a.Steps.insert(a.Steps.end(), {{K::Below, dpLibrary, dpAction},
                                   {K::TabBeside, dpUndo, dpLibrary},
                                   {K::Left, dpFileSelector},
                                   {K::Below, dpAssistant, dpFileSelector}});
    a.Heights = {{{dpAction, height / 2}, {dpLibrary, height / 2}},
                 {{dpFileSelector, height / 4 * 3}, {dpAssistant, height / 4}}};
    // The action pane has no tabs in this variant; the library shares a group with undo, so the
    // library is the one raised.
    a.Raised = {dpLibrary, dpResults};
  }
  a.Widths = {{{dpFileSelector, width / 4}, {dpAction, width - width / 4}}};
  return a;
}

}  // namespace

TDockArrangement ComputeDockLayout(TDockLayout layout, int width, int height,
                                   const TRect& otherMonitor, int actionWidth) {
  switch (layout) {
    case TDockLayout::SideBySide: return SideBySide(width, height);
    case TDockLayout::Widescreen: return Widescreen(width, actionWidth);
    case TDockLayout::DualMonitorTabbed: return DualMonitor(true, width, height, otherMonitor);
    case TDockLayout::DualMonitorSide: return DualMonitor(false, width, height, otherMonitor);
  }
  // Reached only by a value outside the four enumerators, for example one cast from a stored
  // number.
  return SideBySide(width, height);
}

int OtherMonitorIndex(int monitorCount, int windowMonitor) {
  if (monitorCount < 2) return -1;
  return windowMonitor == 0 ? 1 : 0;
}

}  // namespace scandroft
