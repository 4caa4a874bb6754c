// The file selector pane's rules that need no window: the state image and
// caption of a node, the two result filters, the date filter's items, and
// where the pane's controls go (ArrangeDetails).
#pragma once

#include <string>

#include "model/types/enums.h"
#include "platform/datetime.h"

namespace scandroft {

class TFSFile;
class TFSFolder;
class TFSItem;

// The state images, in the order the pane draws them.
enum TStateImage : int {
  siNone = -1,
  siMarked = 1,           // included by its own mark
  siMarkedRecurse = 2,    // a folder included with its subfolders
  siPartly = 3,           // included by its folder, or something below is marked
  siGoverned = 4,         // a folder under a folder marked with subfolders
  siExcluded = 5,
};
// The image of a node from its item and its ancestors' marks (first match
// of the table: excluded; a file's inclusion and mark; a folder's mark,
// the marks above and below it).
int StateImage(const TFSItem& item);

// " (12, 3/40)": matches, files with matches, included files, when the
// selection has results and the folder includes files; else empty.
std::string FolderDetailsText(const TFSFolder& folder, bool hasResults);
// " (backup)", " (target)", " (5)", " (matched)" or empty, from the file's
// results record when the selection has results.
std::string FileResultText(const TFSFile& file, bool hasResults);
// The name (a drive's or a server's path) and its details or result text.
std::string NodeCaption(const TFSItem& item, bool hasResults);

// The filters of "show included" and "show matched" (both off: all).
bool PassesFolderFilter(const TFSFolder& folder, bool showIncluded, bool showMatched);
bool PassesFileFilter(const TFSFile& file, bool showIncluded, bool showMatched);

// The date filter box: item 0 none, 1/2 a relative span (negated), 3/4
// since, 5/6 between; the unit box: hours, days, weeks, months, years.
int TimeSpanItem(TTimeSpanType type, bool negated);
int TimeSpanUnitItem(TTimeSpanType type);
TTimeSpanType TimeSpanUnitType(int unitItem);
// The span type of an item with the unit box's choice; the negated flag
// is false for odd items and true for even ones (item 0 keeps it).
TTimeSpanType TimeSpanTypeOfItem(int item, int unitItem);
bool TimeSpanItemNegated(int item, bool current);
// What the date boxes store: the chosen day's start; its last second
// (the filter itself takes the whole day, fractions included).
TDateTime SpanStartOfDay(TDateTime chosen);
TDateTime SpanStopOfDay(TDateTime chosen);

// ---- layout ----

struct TPaneRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Visible = true;
  int Bottom() const { return Top + Height; }
};

// Measures taken from the designed pane once.
struct TDetailsMeasures {
  int TopMargin = 6;    // m
  int LabelGap = 18;    // g
  int EditHeight = 24;  // e
  int CheckHeight = 20; // c
  int SideMargin = 6;   // s
  int SpinWidth = 70;
  int ButtonWidth = 24;    // the history and collapse buttons
  int LabelTreeWidth = 30; // the tree label's text
  int ScrollBarWidth = 16;
  int ScrollBarHeight = 16;
  // Inside the date group: the designed tops of the spin box and of the
  // stop date box.
  int SpinTop = 50;
  int StopTop = 80;
  int MinWidth() const { return 2 * SpinWidth + 3 * SideMargin; }
};

// Where everything goes for a pane of width x height.
struct TDetailsLayout {
  TPaneRect LabelTree, LabelGlob, Tree, LabelPath, EditPath, BtnHistoryPath;
  TPaneRect GroupMasks, BtnMinimizeDetails;
  // Inside GroupMasks.
  TPaneRect CheckMasksGlobal, CheckMasksRegex, LabelMasksInclude, EditMasksInclude,
      BtnHistoryMasksInclude, LabelMasksExclude, EditMasksExclude, BtnHistoryMasksExclude;
  TPaneRect GroupTimeSpan;
  // Inside GroupTimeSpan.
  TPaneRect ComboTimeSpan, SpinTimeSpanLength, ComboTimeSpanLength, DateTimeSpanStart,
      DateTimeSpanStop;
  // The pane's contents need scrolling.
  bool VerticalScroll = false;
  bool HorizontalScroll = false;
  int ContentHeight = 0;
};

TDetailsLayout ArrangeDetails(const TDetailsMeasures& measures, int width, int height,
                              bool collapsed, TTimeSpanType spanType);

}  // namespace scandroft
