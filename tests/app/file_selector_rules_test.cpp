// The file selector's rules without a window: state images, captions, the
// result filters, the date filter's items and the layout of the details.
#include "app/panes/file_selector_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"

namespace scandroft {
namespace {

// The parent takes ownership through the unique_ptr, and the returned pointer is valid as long as
// the tree is. The node is flagged as existing by hand because there is no such folder on disk.
TFSFolder* Folder(TFSFolder& parent, const std::string& name) {
  auto folder = std::make_unique<TFSFolder>(&parent, name);
  folder->SetExists(true);
  return parent.AddFolder(std::move(folder));
}

// The file counterpart of Folder, with the same ownership.
TFSFile* File(TFSFolder& parent, const std::string& name) {
  auto file = std::make_unique<TFSFile>(&parent, name);
  file->SetExists(true);
  return parent.AddFile(std::move(file));
}

// /top/mid/low with a file in each; the case marks what it names.
TEST(FileSelectorRules, StateImagesFollowTheFirstMatchingRowOfTheTable) {
  struct Case {
    const char* What;
    std::function<void(TFSFolder& top, TFSFolder& mid, TFSFolder& low, TFSFile& file)> Mark;
    const char* Node;  // "mid" or "file" (in mid)
    int Image;
  };
  // SetMarks takes the inclusion first and the exclusion second. The rows follow precedence: an
  // exclusion on the file beats the mark of its folder, and a mark or an exclusion further down
  // turns a plain folder partly.
  const Case cases[] = {
      {"an excluded folder", [](auto&, auto& mid, auto&, auto&) { mid.SetMarks(false, true); }, "mid",
       siExcluded},
      {"an excluded file in a marked folder",
       [](auto&, auto& mid, auto&, auto& f) { mid.SetMarks(true, false); f.SetMarks(false, true); },
       "file", siExcluded},
      {"a file no mask includes", [](auto&, auto&, auto&, auto&) {}, "file", siNone},
      {"a file its folder includes", [](auto&, auto& mid, auto&, auto&) { mid.SetMarks(true, false); },
       "file", siPartly},
      {"a marked file", [](auto&, auto&, auto&, auto& f) { f.SetMarks(true, false); }, "file", siMarked},
      {"a folder under one marked with subfolders",
       [](auto& top, auto&, auto&, auto&) {
         // The mark reaches subfolders only with SetRecurseMasks. The row below that marks top
         // without it expects siNone for mid.
         top.SetMarks(true, false);
         top.SetRecurseMasks(true);
       },
       "mid", siGoverned},
      {"a folder with a mark below", [](auto&, auto&, auto& low, auto&) { low.SetMarks(true, false); },
       "mid", siPartly},
      {"a folder with an exclusion below",
       [](auto&, auto&, auto& low, auto&) { low.SetMarks(false, true); }, "mid", siPartly},
      {"a folder under one marked without subfolders",
       [](auto& top, auto&, auto&, auto&) { top.SetMarks(true, false); }, "mid", siNone},
      {"a plain folder", [](auto&, auto&, auto&, auto&) {}, "mid", siNone},
      {"a folder marked with subfolders",
       [](auto&, auto& mid, auto&, auto&) {
         // The same mark with and without the recurse flag gives two different images; compare the
         // last row.
         mid.SetMarks(true, false);
         mid.SetRecurseMasks(true);
       },
       "mid", siMarkedRecurse},
      {"a marked folder", [](auto&, auto& mid, auto&, auto&) { mid.SetMarks(true, false); }, "mid",
       siMarked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A new tree for each case keeps the marks of one row out of the next.
    TScandroftFileSelection selection;
    TFSFolder* top = Folder(*selection.Root(), "top");
    TFSFolder* mid = Folder(*top, "mid");
    TFSFolder* low = Folder(*mid, "low");
    TFSFile* file = File(*mid, "a.txt");
    File(*low, "b.txt");
    c.Mark(*top, *mid, *low, *file);
    // Inclusion is worked out from the marks, so both updates follow Mark and come before
    // StateImage reads the node.
    selection.UpdateIncluded();
    selection.Root()->UpdateIncluded(false, true);
    // The cast gives both branches the common type TFSItem, so the reference binds to the node
    // itself.
    const TFSItem& node = std::string(c.Node) == "mid" ? static_cast<TFSItem&>(*mid) : *file;
    EXPECT_EQ(StateImage(node), c.Image);
  }
}

TEST(FileSelectorRules, CaptionsCarryCountsAndWhatAFileWasInTheRun) {
  TScandroftFileSelection selection;
  TFSFolder* folder = Folder(*selection.Root(), "src");
  folder->SetMarks(true, false);
  TScandroftResults results;
  TFSFile* matched = File(*folder, "a.txt");
  TFSFile* counted = File(*folder, "b.txt");
  TFSFile* nothing = File(*folder, "c.txt");
  TFSFile* target = File(*folder, "out.txt");
  TFSFile* backup = File(*folder, "a.bak");
  TFSFile* plain = File(*folder, "d.txt");
  // Ties a result to a tree node. The count is added before CountFile, and CountFile is called
  // just for files that matched, so c.txt has a result without being a match.
  auto record = [&](TFSFile* node, bool isMatched, int count) {
    TResultsFile* r = results.AddFile(node);
    r->AddMatchCount(count);
    if (isMatched) results.CountFile(r);
    return r;
  };
  // A match with a count of 0 cannot show a number, so the caption says "(matched)"; with 5 it
  // says "(5)".
  record(matched, true, 0);
  record(counted, true, 5);
  record(nothing, false, 0);
  // The target and backup captions come from this result's links, not from results of their own.
  // That is also why neither passes the filter for matched files below.
  TResultsFile* replaced = record(File(*folder, "e.txt"), true, 2);
  replaced->SetTargetFile(target);
  replaced->SetBackupFile(backup);
  const std::pair<TFSFile*, const char*> files[] = {
      {matched, "a.txt (matched)"}, {counted, "b.txt (5)"}, {nothing, "c.txt"},
      {target, "out.txt (target)"}, {backup, "a.bak (backup)"}, {plain, "d.txt"},
  };
  for (const auto& [file, caption] : files) {
    EXPECT_EQ(NodeCaption(*file, true), caption);
    EXPECT_EQ(NodeCaption(*file, false), file->Name());
  }
  // The filter "matched" keeps only sources that matched.
  EXPECT_TRUE(PassesFileFilter(*counted, false, true));
  EXPECT_FALSE(PassesFileFilter(*nothing, false, true));
  EXPECT_FALSE(PassesFileFilter(*target, false, true));
  EXPECT_FALSE(PassesFileFilter(*backup, false, true));
  EXPECT_FALSE(PassesFileFilter(*plain, false, true));
  EXPECT_TRUE(PassesFileFilter(*plain, false, false));

  // 40 included files of which 3 matched 12 times.
  TScandroftFileSelection big;
  TFSFolder* counts = Folder(*big.Root(), "docs");
  counts->SetMarks(true, false);
  for (int i = 0; i < 40; ++i) File(*counts, "f" + std::to_string(i) + ".txt");
  TScandroftResults run;
  // Three files with 4 matches each make the 12 in the caption, and 3/40 sets the matched files
  // against the included ones.
  const int perFile[] = {4, 4, 4};
  for (int i = 0; i < 3; ++i) {
    TResultsFile* r = run.AddFile(counts->Files(i));
    r->AddMatchCount(perFile[i]);
    run.CountFile(r);
  }
  // UpdateIncluded supplies the 40 and CountResults the 12 and the 3, so both must run before the
  // caption is read.
  big.UpdateIncluded();
  counts->CountResults(true);
  EXPECT_EQ(NodeCaption(*counts, true), "docs (12, 3/40)");
  EXPECT_EQ(NodeCaption(*counts, false), "docs");
  // This call also adds the folder "empty" to the tree, which the FindFolder calls below rely on.
  // It has no counts, so its caption is the bare name.
  EXPECT_EQ(NodeCaption(*Folder(*big.Root(), "empty"), true), "empty");
  EXPECT_EQ(NodeCaption(*big.Root(), false), "/");
  EXPECT_EQ(NodeCaption(*big.Network(), false), "Network");
  EXPECT_TRUE(PassesFolderFilter(*counts, true, true));
  // Each of the two filter flags alone is enough to hide a folder with nothing in it.
  EXPECT_FALSE(PassesFolderFilter(*big.Root()->FindFolder("empty"), true, false));
  EXPECT_FALSE(PassesFolderFilter(*big.Root()->FindFolder("empty"), false, true));
}

TEST(FileSelectorRules, TimeSpanItemsMapToTypesAndBack) {
  struct Case {
    int Item;
    int Unit;
    TTimeSpanType Type;
    bool Negated;
  };
  // Items 1 and 2 are lengths of time whose unit index runs from hours at 0 to years at 4. Items 3
  // and 4 are "since", 5 and 6 "between", and the even item of each pair is the negated one.
  const Case cases[] = {
      {1, 0, tsHours, false}, {1, 1, tsDays, false}, {2, 2, tsWeeks, true}, {1, 3, tsMonths, false},
      {2, 4, tsYears, true},  {3, 1, tsSince, false}, {4, 1, tsSince, true}, {5, 1, tsBetween, false},
      {6, 1, tsBetween, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item * 10 + c.Unit);
    EXPECT_EQ(TimeSpanTypeOfItem(c.Item, c.Unit), c.Type);
    // The flag passed in is the opposite of the expected one, which proves that the item decides
    // and not the previous state.
    EXPECT_EQ(TimeSpanItemNegated(c.Item, !c.Negated), c.Negated);
    EXPECT_EQ(TimeSpanItem(c.Type, c.Negated), c.Item);
    // The later items carry no unit, so there is nothing to map back; for tsSince the unit falls
    // back to 1, days.
    if (c.Item <= 2) {
      EXPECT_EQ(TimeSpanUnitItem(c.Type), c.Unit);
    }
  }
  EXPECT_EQ(TimeSpanTypeOfItem(0, 3), tsNone);
  EXPECT_TRUE(TimeSpanItemNegated(0, true));  // "none" keeps the flag
  EXPECT_EQ(TimeSpanUnitItem(tsSince), 1);
  const TDateTime chosen = EncodeDateTime(2020, 6, 15, 13, 45, 0, 0);
  EXPECT_EQ(SpanStartOfDay(chosen), EncodeDate(2020, 6, 15));
  // The end of the day is 23:59:59. A TDateTime counts days as a floating-point number, so the
  // tolerance of 1e-9 is less than a tenth of a millisecond.
  EXPECT_NEAR(SpanStopOfDay(chosen), EncodeDateTime(2020, 6, 15, 23, 59, 59, 0), 1e-9);
}

TEST(FileSelectorRules, ArrangeDetailsSharesTheHeightAndShowsTheDateBoxesOfTheSpan) {
  const TDetailsMeasures d;  // m 6, g 18, e 24, c 20, s 6
  // needed = 60 + 108 + 48 + 40 = 256, plus 60 for "between", 30 for the others.
  struct Case {
    TTimeSpanType Type;
    int Height;
    int Mask;
    int Tree;
    bool Spin, Start, Stop;
    int GroupHeight;
  };
  // Each mask box gets an eighth of the spare height and the tree the rest. For tsNone at 800 the
  // spare is 800 - 262 = 538, so each mask gets 538 / 8 = 67 and the tree 538 - 134 = 404. At 300
  // only 38 would be left, so the minimums 48 and 144 apply.
  const Case cases[] = {
      {tsNone, 800, (800 - 262) / 8, 538 - 2 * 67, false, false, false, d.SpinTop},
      {tsDays, 800, (800 - 292) / 8, 508 - 2 * 63, true, false, false, d.StopTop},
      {tsYears, 800, (800 - 292) / 8, 508 - 2 * 63, true, false, false, d.StopTop},
      {tsSince, 800, (800 - 292) / 8, 508 - 2 * 63, false, true, false, d.StopTop},
      {tsBetween, 800, (800 - 322) / 8, 478 - 2 * 59, false, true, true, d.StopTop + 24 + 6},
      // Too low: the minimums hold and the pane scrolls.
      {tsNone, 300, 48, 144, false, false, false, d.SpinTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type) * 10000 + c.Height);
    const TDetailsLayout l = ArrangeDetails(d, 400, c.Height, false, c.Type);
    EXPECT_EQ(l.EditMasksInclude.Height, c.Mask);
    EXPECT_EQ(l.EditMasksExclude.Height, c.Mask);
    EXPECT_EQ(l.Tree.Height, c.Tree);
    // From here down each control's top is derived from the bottom of the one above, so a wrong
    // height anywhere shifts all that follow.
    EXPECT_EQ(l.Tree.Top, 6 + 18);
    EXPECT_EQ(l.LabelPath.Top, l.Tree.Bottom() + 6);
    EXPECT_EQ(l.EditPath.Top, l.LabelPath.Top + 18);
    EXPECT_EQ(l.GroupMasks.Top, l.EditPath.Bottom() + 6);
    EXPECT_EQ(l.GroupTimeSpan.Top, l.GroupMasks.Bottom() + 6);
    EXPECT_EQ(l.GroupTimeSpan.Height, c.GroupHeight);
    EXPECT_EQ(l.SpinTimeSpanLength.Visible, c.Spin);
    EXPECT_EQ(l.ComboTimeSpanLength.Visible, c.Spin);
    EXPECT_EQ(l.DateTimeSpanStart.Visible, c.Start);
    EXPECT_EQ(l.DateTimeSpanStop.Visible, c.Stop);
    EXPECT_TRUE(l.GroupMasks.Visible);
    EXPECT_EQ(l.VerticalScroll, l.GroupTimeSpan.Bottom() >= c.Height);
    // The margins of 6 on both sides leave 388 of 400, less the bar when it shows. The controls
    // inside a group lose another 12 for the group's own margins.
    const int w = 400 - 12 - (l.VerticalScroll ? d.ScrollBarWidth : 0);
    EXPECT_EQ(l.Tree.Width, w);
    EXPECT_EQ(l.EditMasksInclude.Width, w - 12);
    EXPECT_EQ(l.ComboTimeSpanLength.Width, w - 12 - d.SpinWidth - 6);
    // The history button ends flush with the tree's right edge.
    EXPECT_EQ(l.BtnHistoryPath.Left + l.BtnHistoryPath.Width, 6 + w);
  }
  EXPECT_TRUE(ArrangeDetails(d, 400, 300, false, tsNone).VerticalScroll);
  EXPECT_FALSE(ArrangeDetails(d, 400, 800, false, tsNone).VerticalScroll);
  // Narrower than the minimum: the content keeps its width and scrolls.
  const TDetailsLayout narrow = ArrangeDetails(d, 100, 800, false, tsNone);
  EXPECT_EQ(narrow.Tree.Width, d.MinWidth());
  EXPECT_TRUE(narrow.HorizontalScroll);

  // Collapsed, the pane is laid out from the bottom up: button at 470, path box at 440, its label
  // at 422, and the tree ends at 416. tsBetween would need the most room, yet both groups stay
  // hidden.
  const TDetailsLayout collapsed = ArrangeDetails(d, 400, 500, true, tsBetween);
  EXPECT_FALSE(collapsed.GroupMasks.Visible);
  EXPECT_FALSE(collapsed.GroupTimeSpan.Visible);
  EXPECT_EQ(collapsed.BtnMinimizeDetails.Top, 500 - 6 - 24);
  EXPECT_EQ(collapsed.EditPath.Top, collapsed.BtnMinimizeDetails.Top - 6 - 24);
  EXPECT_EQ(collapsed.LabelPath.Top, collapsed.EditPath.Top - 18);
  EXPECT_EQ(collapsed.Tree.Bottom(), collapsed.LabelPath.Top - 6);
  EXPECT_EQ(collapsed.Tree.Width, 400 - 12);
}

// The vertical scroll bar is planned exactly when the content is higher
// than the pane: planned without it, the scroll area shows one all the
// same, and the controls, now wider than what is left, scroll sideways.
TEST(FileSelectorRules, ArrangeDetailsPlansTheVerticalBarTheContentNeeds) {
  const TDetailsMeasures d;
  // One type for each height of the date group: no row, one row and two rows. Trying every height
  // catches an error of one pixel where the bar appears.
  for (TTimeSpanType type : {tsNone, tsSince, tsBetween})
    for (int height = 150; height <= 1000; ++height) {
      const TDetailsLayout l = ArrangeDetails(d, 400, height, false, type);
      // An assertion that stops the test keeps one wrong boundary from printing hundreds of
      // failures.
      ASSERT_EQ(l.VerticalScroll, l.ContentHeight > height) << "height " << height << " type " << type;
      EXPECT_FALSE(l.HorizontalScroll) << "height " << height;
    }
}

}  // namespace
}  // namespace scandroft
