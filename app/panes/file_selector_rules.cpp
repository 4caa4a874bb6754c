/*
 * Makes the file selector's display decisions without its widgets: state images, captions,
 * filters, the date combo boxes and the pane's geometry. Each function computes its result from
 * its arguments and keeps nothing. TimeSpanItem and TimeSpanUnitItem turn a span type into two
 * combo indexes, and TimeSpanTypeOfItem and TimeSpanItemNegated turn them back, so both directions
 * must change together. ArrangeDetails works out heights before widths, because only the finished
 * height tells whether a vertical scroll bar takes some of the width.
 */
#include "app/panes/file_selector_rules.h"

#include <algorithm>
#include <cmath>

#include "model/results/results_file.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"

namespace scandroft {

// The first match wins, so the order is the precedence: an exclusion hides everything else, and a
// folder's own mark beats a mask folder found from its parent, which beats marks below it. An
// included file without a mark of its own shows as partly marked.
int StateImage(const TFSItem& item) {
  if (item.Unmarked()) return siExcluded;
  if (const auto* file = dynamic_cast<const TFSFile*>(&item)) {
    if (!file->Included()) return siNone;
    return file->Marked() ? siMarked : siPartly;
  }
  // The unchecked cast relies on every item that is not a file being a folder; a new kind of item
  // would need its own branch before it.
  const auto& folder = static_cast<const TFSFolder&>(item);
  if (folder.Marked()) return folder.RecurseMasks() ? siMarkedRecurse : siMarked;
  if (folder.Parent() && folder.Parent()->GetMaskFolder(true)) return siGoverned;
  if (folder.HasMarks()) return siPartly;
  return siNone;
}

// 12 matches in 3 of 40 included files read " (12, 3/40)".
std::string FolderDetailsText(const TFSFolder& folder, bool hasResults) {
  if (!hasResults || folder.IncludedFiles() == 0) return {};
  return " (" + std::to_string(folder.ResultMatches()) + ", " + std::to_string(folder.ResultFiles()) +
         "/" + std::to_string(folder.IncludedFiles()) + ")";
}

std::string FileResultText(const TFSFile& file, bool hasResults) {
  const TResultsFile* record = file.ResultsFile();
  if (!hasResults || !record) return {};
  // The role is settled before the matches, so a backup or separate target never shows a count,
  // even though its record may hold one.
  switch (file.ResultsRole()) {
    case frBackup: return " (backup)";
    case frTarget:
      // A file replaced in place is its own target: its matches count.
      if (!record->TargetIsSource()) return " (target)";
      break;
    default: break;
  }
  if (!record->Matched()) return {};
  // A file can match with a count of zero; it then reads " (matched)" instead of a misleading "
  // (0)".
  if (record->MatchCount() != 0) return " (" + std::to_string(record->MatchCount()) + ")";
  return " (matched)";
}

std::string NodeCaption(const TFSItem& item, bool hasResults) {
  if (const auto* file = dynamic_cast<const TFSFile*>(&item))
    return file->Name() + FileResultText(*file, hasResults);
  const auto& folder = static_cast<const TFSFolder&>(item);
  std::string name;
  if (dynamic_cast<const TFSNetwork*>(&item))
    name = "Network";
  else if (dynamic_cast<const TFSDrive*>(&item) && !folder.Parent())
    name = folder.GetPath(false);  // a mount point by its path
  else
    name = folder.Name();
  return name + FolderDetailsText(folder, hasResults);
}

// The two filters combine: with both on, a folder must hold an included file and also a file with
// results.
bool PassesFolderFilter(const TFSFolder& folder, bool showIncluded, bool showMatched) {
  if (showIncluded && !folder.HasIncluded()) return false;
  if (showMatched && folder.ResultFiles() < 1) return false;
  return true;
}

bool PassesFileFilter(const TFSFile& file, bool showIncluded, bool showMatched) {
  if (showIncluded && !file.Included()) return false;
  if (showMatched) {
    const TResultsFile* record = file.ResultsFile();
    // The live tree's nodes share the run's records by role.
    return record && record->Matched() &&
           (file.ResultsRole() == frSource || record->TargetIsSource());
  }
  return true;
}

// Items come in pairs after 0, the odd one plain and the even one negated. The relative units
// share items 1 and 2, and the unit box tells them apart: negated weeks are item 2 with unit item
// 2.
int TimeSpanItem(TTimeSpanType type, bool negated) {
  switch (type) {
    case tsNone: return 0;
    case tsSince: return negated ? 4 : 3;
    case tsBetween: return negated ? 6 : 5;
    default: return negated ? 2 : 1;
  }
}

int TimeSpanUnitItem(TTimeSpanType type) {
  switch (type) {
    case tsHours: return 0;
    case tsWeeks: return 2;
    case tsMonths: return 3;
    case tsYears: return 4;
    // Days, and also the preset for types that have no unit.
    default: return 1;
  }
}

TTimeSpanType TimeSpanUnitType(int unitItem) {
  static constexpr TTimeSpanType kUnits[] = {tsHours, tsDays, tsWeeks, tsMonths, tsYears};
  // The array order must mirror TimeSpanUnitItem. Clamping turns -1, a combo box without a
  // selection, into hours.
  return kUnits[std::clamp(unitItem, 0, 4)];
}

TTimeSpanType TimeSpanTypeOfItem(int item, int unitItem) {
  switch (item) {
    case 1:
    case 2: return TimeSpanUnitType(unitItem);
    case 3:
    case 4: return tsSince;
    case 5:
    case 6: return tsBetween;
    default: return tsNone;
  }
}

bool TimeSpanItemNegated(int item, bool current) {
  // Item 0 has no negated twin, so the flag is kept for when a span is chosen again.
  if (item <= 0) return current;
  return item % 2 == 0;
}

TDateTime SpanStartOfDay(TDateTime chosen) { return std::floor(chosen); }

// The last second of the chosen day: next midnight less one second, in days. The quotient has to
// be a floating-point one, as an integer division would give 0.
TDateTime SpanStopOfDay(TDateTime chosen) { return std::floor(chosen) + 1 - 1 / SecsPerDay; }

TDetailsLayout ArrangeDetails(const TDetailsMeasures& d, int width, int height, bool collapsed,
                              TTimeSpanType spanType) {
  const int m = d.TopMargin, g = d.LabelGap, e = d.EditHeight, c = d.CheckHeight, s = d.SideMargin;
  TDetailsLayout l;
  l.LabelTree = {s, m, d.LabelTreeWidth, g - 2};
  l.Tree.Top = m + g;
  // Collapsed, the rows are stacked upwards from the bottom edge and the tree gets what is left,
  // never less than 0. With height 400, margin 8, label gap 20 and edit height 24, the button is
  // at 368, the path box at 336, its label at 316, and the tree is 280 high.
  if (collapsed) {
    l.BtnMinimizeDetails = {0, height - m - e, d.ButtonWidth, e};
    l.EditPath = {s, l.BtnMinimizeDetails.Top - m - e, 0, e};
    l.LabelPath = {s, l.EditPath.Top - g, 0, g - 2};
    l.Tree.Height = std::max(0, l.LabelPath.Top - m - l.Tree.Top);
    l.GroupMasks.Visible = l.GroupTimeSpan.Visible = false;
    l.ContentHeight = height;
  } else {
    int needed = 10 * m + 6 * g + 2 * e + 2 * c;
    if (spanType == tsBetween)
      needed += 2 * m + 2 * e;
    else if (spanType != tsNone)
      needed += m + e;
    if (d.MinWidth() + s > width) needed += d.ScrollBarHeight;
    const int available = height - (needed + m);
    // Each mask box gets an eighth of the free height and the tree the rest, with minimums of two
    // and six edit heights. At edit height 20, 800 free gives 100 and 600; 160 gives 40 and 120,
    // more than is free, and the pane then grows and may scroll.
    const int maskHeight = std::max(available / 8, 2 * e);
    l.Tree.Height = std::max(available - 2 * maskHeight, 6 * e);
    l.LabelPath = {s, l.Tree.Bottom() + m, 0, g - 2};
    l.EditPath = {s, l.LabelPath.Top + g, 0, e};
    l.GroupMasks = {s, l.EditPath.Bottom() + m, 0, 0};
    l.BtnMinimizeDetails = {0, l.GroupMasks.Top, d.ButtonWidth, e};
    // Inside the masks group, below its title.
    l.CheckMasksGlobal = {s, g, 0, c};
    l.CheckMasksRegex = {s, l.CheckMasksGlobal.Bottom(), 0, c};
    l.LabelMasksInclude = {s, l.CheckMasksRegex.Bottom() + m, 0, g - 2};
    l.BtnHistoryMasksInclude = {0, l.LabelMasksInclude.Top, d.ButtonWidth, g - 2};
    l.EditMasksInclude = {s, l.LabelMasksInclude.Top + g, 0, maskHeight};
    l.LabelMasksExclude = {s, l.EditMasksInclude.Bottom() + m, 0, g - 2};
    l.BtnHistoryMasksExclude = {0, l.LabelMasksExclude.Top, d.ButtonWidth, g - 2};
    l.EditMasksExclude = {s, l.LabelMasksExclude.Top + g, 0, maskHeight};
    l.GroupMasks.Height = l.EditMasksExclude.Bottom() + m;
    // The date group: the relative types show the length and unit, "since"
    // and "between" the start, "between" the stop.
    l.GroupTimeSpan = {s, l.GroupMasks.Bottom() + m, 0, 0};
    const bool relative = spanType != tsNone && spanType != tsSince && spanType != tsBetween;
    const bool start = spanType == tsSince || spanType == tsBetween;
    const bool stop = spanType == tsBetween;
    l.ComboTimeSpan = {s, g, 0, e};
    l.SpinTimeSpanLength = {s, d.SpinTop, d.SpinWidth, e, relative};
    l.ComboTimeSpanLength = {2 * s + d.SpinWidth, d.SpinTop, 0, e, relative};
    l.DateTimeSpanStart = {s, d.SpinTop, 0, e, start};
    l.DateTimeSpanStop = {s, d.StopTop, 0, e, stop};
    // The group ends where the first unused row would begin: at StopTop with one row of inputs, at
    // SpinTop with none.
    l.GroupTimeSpan.Height = stop ? d.StopTop + e + m : (relative || start) ? d.StopTop : d.SpinTop;
    l.ContentHeight = l.GroupTimeSpan.Bottom() + m;
  }
  const int v = !collapsed && l.ContentHeight > height ? d.ScrollBarWidth : 0;
  l.VerticalScroll = v > 0;
  // The width never drops below MinWidth. With width 300, side margins of 8, a 16 wide scroll bar
  // and a minimum of 290, w stays 290 instead of 268, and the 322 needed bring the horizontal
  // scroll bar.
  const int w = std::max(width - 2 * s - v, d.MinWidth());
  l.HorizontalScroll = w + 2 * s + v > width;
  l.LabelGlob = {l.LabelTree.Left + l.LabelTree.Width, m,
                 std::max(0, width - s - v - (l.LabelTree.Left + l.LabelTree.Width)), g - 2, false};
  l.Tree.Left = s;
  l.Tree.Width = w;
  l.EditPath.Width = l.LabelPath.Width = w;
  l.BtnHistoryPath = {s + w - d.ButtonWidth, l.LabelPath.Top, d.ButtonWidth, g - 2};
  l.LabelPath.Width = w - d.ButtonWidth;
  if (collapsed) {
    l.BtnMinimizeDetails.Left = s + w - d.ButtonWidth;
    return l;
  }
  l.GroupMasks.Width = l.GroupTimeSpan.Width = w;
  // The button is placed in pane coordinates over the masks group, so one more side margin keeps
  // it inside the group's right edge.
  l.BtnMinimizeDetails.Left = s + w - s - d.ButtonWidth;
  const int inner = w - 2 * s;
  for (TPaneRect* r : {&l.CheckMasksGlobal, &l.CheckMasksRegex, &l.EditMasksInclude,
                       &l.EditMasksExclude, &l.ComboTimeSpan, &l.DateTimeSpanStart,
                       &l.DateTimeSpanStop})
    r->Width = inner;
  // Must follow the loop, which has just given this box the full inner width.
  l.CheckMasksGlobal.Width = inner - d.ButtonWidth - s;  // beside the collapse button
  l.LabelMasksInclude.Width = l.LabelMasksExclude.Width = inner - d.ButtonWidth;
  l.BtnHistoryMasksInclude.Left = l.BtnHistoryMasksExclude.Left = s + inner - d.ButtonWidth;
  l.ComboTimeSpanLength.Width = inner - d.SpinWidth - s;
  return l;
}

}  // namespace scandroft
