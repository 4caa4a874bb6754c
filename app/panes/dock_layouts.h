// The four fixed dock layouts of the main window as data: which panel goes
// where, in which order, at which size, for a window of a given size. The
// window replays the steps with its dock widgets; tests read them headless.
#pragma once

#include <vector>

#include "editor_model/geometry.h"

namespace scandroft {

// The seven panels, in the order of the window's panes.
enum TDockPanel { dpFileSelector, dpAction, dpLibrary, dpResults, dpEditor, dpUndo, dpAssistant };
inline constexpr int kDockPanelCount = 7;

enum class TDockLayout { SideBySide, Widescreen, DualMonitorTabbed, DualMonitorSide };

struct TDockStep {
  enum TKind {
    Main,        // the right-hand area that the window's body is made of
    Left,        // the left-hand area
    Below,       // split below Relative
    RightOf,     // split to the right of Relative
    TabBeside,   // a tab in Relative's group
    Floating,    // a window of its own at FloatRect
  };
  TKind Kind;
  TDockPanel Panel;
  TDockPanel Relative = dpAction;
  TRect FloatRect{};
};

struct TDockSize {
  TDockPanel Panel;
  int Size;
};

struct TDockArrangement {
  std::vector<TDockStep> Steps;  // replayed in order, every panel once
  // Sizes handed to the window after the steps: widths of panels side by
  // side, heights of panels one above the other (each list one group).
  std::vector<std::vector<TDockSize>> Widths;
  std::vector<std::vector<TDockSize>> Heights;
  std::vector<TDockPanel> Raised;  // the active tab of each group
};

// The arrangement for a window of width x height; otherMonitor is the
// available rectangle of the monitor the dual layouts float the results on
// (unused by the other two); actionWidth, the width the action pane needs
// to show its three columns (the widescreen layout gives it at least that,
// up to three fifths of the window).
TDockArrangement ComputeDockLayout(TDockLayout layout, int width, int height,
                                   const TRect& otherMonitor = {}, int actionWidth = 0);

// The monitor the dual layouts use: monitor 0 when the window is on another
// one, else monitor 1; -1 with fewer than two monitors.
int OtherMonitorIndex(int monitorCount, int windowMonitor);

}  // namespace scandroft
