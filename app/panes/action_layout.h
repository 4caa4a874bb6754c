// The action pane's layout, without a window: which controls an action
// shows and where they stand. The pane stacks its rows from the top; the
// multi-line boxes (search, replacements, extra processing, sectioning,
// comments) share the height left over, the search box taking what the
// division leaves, and none is lower than two combo rows. The widgets apply
// the result; nothing here colours or fills a control.
#pragma once

#include <map>
#include <string>

namespace scandroft {

class TScandroftAction;

// Sizes measured on the designed widgets.
struct TActionMeasures {
  int L = 18;   // from a label's top to the control below it
  int C = 24;   // a combo box row
  int K = 20;   // a check box row
  int G = 6;    // the gap between rows (also the top margin)
  int W = 200;  // one column
  int B = 28;   // a location button
  int M = 8;    // the left margin
  int HistoryButton = 20;  // the history button beside a text label
  int HScrollBar = 16;     // the height of a horizontal scroll bar
  int VScrollBar = 16;     // the width of a vertical scroll bar
  // The top of the option rows under the type combo boxes.
  int T0() const { return G + L + C + G + K + G; }
  int Column(int i) const { return M + i * (M + W); }
};

struct TControlPlace {
  bool Visible = true;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  // -1: as it is; 0 or 1: disabled or enabled.
  int Enabled = -1;
};

struct TActionLayout {
  // Keyed by the control's component name; controls not listed keep their
  // state.
  std::map<std::string, TControlPlace> Places;
  int BoxHeight = 0;     // h, the height of each multi-line box but the search box
  int BoxCount = 0;      // n
  int FixedHeight = 0;   // F, everything but the multi-line boxes
  int ContentWidth = 0;  // of the scrolled area
  int ContentHeight = 0;
  // Which hint CheckInvertResults shows: 0 sections (not a find action), 1
  // files for a single search item, 2 files for several items.
  int InvertResultsHint = 0;

  const TControlPlace& operator[](const std::string& name) const;
  bool Shown(const std::string& name) const;
};

TActionLayout ComputeActionLayout(const TScandroftAction& action, const TActionMeasures& m,
                                  int paneWidth, int paneHeight);

}  // namespace scandroft
