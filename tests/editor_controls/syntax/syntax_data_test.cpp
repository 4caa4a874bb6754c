#include <gtest/gtest.h>

#include <ostream>
#include <typeinfo>
#include <vector>

#include "editor_controls/syntax/syntax_data.h"

namespace scandroft {

// Runs print as position:style (not as their padded bytes).
void PrintTo(const TSyntaxRun& run, std::ostream* out) { *out << run.Position << ':' << run.Style; }

namespace {

using Runs = std::vector<TSyntaxRun>;

// Data valid for [0, size) with the given runs.
void Fill(TSyntaxData& data, std::int64_t size, const Runs& runs) {
  data.BeginParse(size, -1, -1, 0);
  data.Clear();
  for (const TSyntaxRun& r : runs) data.AddRun(r.Style, r.Position);
  data.EndParse(0, size);
}

// Runs every 10 bytes, run i of style i, over 100 bytes.
void FillTens(TSyntaxData& data) {
  Runs runs;
  for (int i = 0; i < 10; ++i) runs.push_back({10 * i, i});
  Fill(data, 100, runs);
}

TEST(SyntaxDataTest, AClearedObjectGivesStyleZeroEverywhere) {
  TSyntaxData data;
  data.Clear();
  std::int64_t start = -1;
  EXPECT_EQ(data.GetRunAt(start, 1234), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(data.FindRun(1234), 0);
  EXPECT_EQ(data.GetStyleAt(0), 0);
  EXPECT_EQ(data.GetStyleAt(5), -1);
  EXPECT_FALSE(data.IsParsed(0, 1));
  TSyntaxData empty;
  EXPECT_EQ(empty.GetRunAt(start, 7), 0);
  EXPECT_EQ(empty.GetStyleAt(0), -1);
}

TEST(SyntaxDataTest, AWholeParseOfAClearedObject) {
  TSyntaxData data;
  Fill(data, 20, {{0, 3}, {10, 4}});
  EXPECT_EQ(data.Runs, (Runs{{0, 3}, {10, 4}}));
  Fill(data, 20, {{10, 4}});
  EXPECT_EQ(data.Runs, (Runs{{0, 0}, {10, 4}}));
  EXPECT_EQ(data.ParsedFrom, 0);
  EXPECT_EQ(data.ParsedTo, 20);
  EXPECT_FALSE(data.InParse);
}

TEST(SyntaxDataTest, ALastRunAtTheEndOfTheDataIsDropped) {
  TSyntaxData data;
  Fill(data, 50, {{0, 1}, {20, 2}, {50, 3}});
  EXPECT_EQ(data.Runs, (Runs{{0, 1}, {20, 2}}));
}

TEST(SyntaxDataTest, FindRunTable) {
  TSyntaxData data;
  Fill(data, 100, {{0, 1}, {10, 2}, {20, 3}});
  struct Case {
    std::int64_t position;
    int index;
  } cases[] = {{-5, 0}, {0, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 2}, {99, 2}, {1000, 2}};
  for (const Case& c : cases) EXPECT_EQ(data.FindRun(c.position), c.index) << c.position;
}

TEST(SyntaxDataTest, GetParseRangeWithoutAnEdit) {
  struct Case {
    const char* name;
    std::int64_t start, stop, expectStart, expectStop;
    bool cleared;
  } cases[] = {
      {"inside the valid range", 20, 60, 20, 60, false},
      {"over the tail", 50, 150, 100, 150, false},
      {"from the range's start: nothing", 0, 60, 0, 0, false},
      {"beyond the valid range", 100, 150, 100, 150, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSyntaxData data;
    Runs runs;
    for (int i = 0; i < 10; ++i) runs.push_back({10 * i, i});
    data.BeginParse(200, -1, -1, 0);
    data.Clear();
    for (const TSyntaxRun& r : runs) data.AddRun(r.Style, r.Position);
    data.EndParse(0, 100);
    data.BeginParse(200, -1, -1, 0);
    std::int64_t start = c.start, stop = c.stop;
    data.GetParseRange(start, stop);
    EXPECT_EQ(start, c.expectStart);
    EXPECT_EQ(stop, c.expectStop);
    EXPECT_EQ(data.Count() == 1 && data.ParsedFrom == -1, c.cleared);
  }
}

TEST(SyntaxDataTest, AfterAnEditTheWindowResumesBeforeIt) {
  TSyntaxData data;
  FillTens(data);
  data.BeginParse(101, 45, 46, 1);
  EXPECT_EQ(data.ParsedFrom, 0);
  EXPECT_EQ(data.ParsedTo, 101);
  std::int64_t start = 40, stop = 60;
  data.GetParseRange(start, stop);
  EXPECT_EQ(start, 30);  // the run before the one holding the edit
  EXPECT_EQ(stop, 60);
  // A window wholly after the edit keeps its moved runs.
  start = 60;
  stop = 80;
  data.GetParseRange(start, stop);
  EXPECT_EQ(stop, start);
}

TEST(SyntaxDataTest, AResumePointTooFarBackClearsTheData) {
  // Runs every 1000 bytes; an insertion at 10500 resumes at 9000.
  TSyntaxData data;
  Runs runs;
  for (int i = 0; i < 20; ++i) runs.push_back({1000 * i, i});
  Fill(data, 20000, runs);
  data.BeginParse(20001, 10500, 10501, 1);
  std::int64_t start = 13000, stop = 25000;
  data.GetParseRange(start, stop);
  EXPECT_EQ(start, 9000);
  EXPECT_EQ(data.Count(), 20);
  start = 15000;  // 6000 after the resume point
  data.GetParseRange(start, stop);
  EXPECT_EQ(start, 15000);
  EXPECT_EQ(data.Count(), 1);
  EXPECT_EQ(data.ParsedFrom, -1);
}

TEST(SyntaxDataTest, AWindowBeforeTheValidRangeMeetsIt) {
  TSyntaxData data;
  data.BeginParse(20000, -1, -1, 0);
  data.Clear();
  data.AddRun(1, 8000);
  data.EndParse(8000, 20000);
  data.BeginParse(20001, 8500, 8501, 1);
  std::int64_t start = 5000, stop = 15500;  // less than 5000 bytes short of the end
  data.GetParseRange(start, stop);
  EXPECT_EQ(start, 5000);
  EXPECT_EQ(stop, 20001);
  start = 1000;
  stop = 8100;  // 5000 or more valid bytes would follow: cleared
  data.GetParseRange(start, stop);
  EXPECT_EQ(stop, 8100);
  EXPECT_EQ(data.ParsedFrom, -1);
  // A window that does not reach the valid range clears it too.
  data.BeginParse(20001, -1, -1, 0);
  data.AddRun(1, 8000);
  data.EndParse(8000, 20000);
  start = 1000;
  stop = 2000;
  data.GetParseRange(start, stop);
  EXPECT_EQ(data.ParsedFrom, -1);
}

TEST(SyntaxDataTest, AnInsertionShiftsLaterRunsOnlyAtTheMerge) {
  TSyntaxData data;
  Fill(data, 200, {{0, 1}, {150, 2}});
  data.BeginParse(210, 100, 110, 10);
  EXPECT_EQ(data.FindRunShifted(160), 1);
  EXPECT_EQ(data.FindRunShifted(155), 0);
  std::int64_t start;
  EXPECT_EQ(data.GetRunAt(start, 160), 2);
  EXPECT_EQ(start, 160);
  std::int32_t style = -1;
  EXPECT_EQ(data.GetNextRunStart(style, 120), 160);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(data.GetStyleAt(160), 2);
  EXPECT_EQ(data.GetStyleAt(150), -1);
  EXPECT_EQ(data.Runs[1].Position, 150);  // still stored
  data.AddRun(1, 0);
  data.EndParse(0, 120);
  EXPECT_EQ(data.Runs, (Runs{{0, 1}, {160, 2}}));
  EXPECT_EQ(data.ParsedTo, 210);
  // Merged: lookups no longer convert.
  EXPECT_EQ(data.GetRunAt(start, 160), 2);
  EXPECT_EQ(data.GetStyleAt(160), 2);
}

TEST(SyntaxDataTest, RunStartsAfterARemovalNeverFallBeforeIt) {
  TSyntaxData data;
  Fill(data, 100, {{0, 1}, {50, 2}, {60, 3}});
  data.BeginParse(80, 40, 40, -20);  // bytes 40..60 removed
  std::int64_t start;
  EXPECT_EQ(data.GetRunAt(start, 45), 3);  // stored 65
  EXPECT_EQ(start, 40);                    // stored 60, at least the edit
  std::int32_t style;
  EXPECT_EQ(data.GetNextRunStart(style, 10), 40);
}

TEST(SyntaxDataTest, TheLastNewRunGivesWayToTheOldRunAtTheSamePlace) {
  TSyntaxData data;
  FillTens(data);
  data.BeginParse(100, 25, 25, 0);
  data.AddRun(2, 20);
  data.AddRun(7, 30);  // where the old run 3 still starts
  data.EndParse(20, 30);
  EXPECT_EQ(data.Runs[2], (TSyntaxRun{20, 2}));
  EXPECT_EQ(data.Runs[3], (TSyntaxRun{30, 3}));
  EXPECT_EQ(data.Count(), 10);
}

TEST(SyntaxDataTest, SetParsedUpTo) {
  for (std::int64_t position : {30, 35}) {
    SCOPED_TRACE(position);
    TSyntaxData data;
    FillTens(data);
    data.SetParsedUpTo(position);
    EXPECT_EQ(data.Count(), 3);
    EXPECT_EQ(data.ParsedTo, position);
    data.SetParsedUpTo(90);  // not below ParsedTo: nothing
    EXPECT_EQ(data.Count(), 3);
  }
  TSyntaxData data;
  FillTens(data);
  data.CutParsedAt(35);  // keeps the run reaching into it
  EXPECT_EQ(data.Count(), 4);
  EXPECT_EQ(data.ParsedTo, 35);
}

TEST(SyntaxDataTest, BeginParseMovesTheValidRange) {
  struct Case {
    const char* name;
    std::int64_t from, to;                 // before
    std::int64_t editPos, editEnd, delta;  // the edit
    std::int64_t expectFrom, expectTo;
  } cases[] = {
      {"insertion inside", 0, 100, 50, 60, 10, 0, 110},
      {"insertion before", 200, 300, 50, 60, 10, 210, 310},
      {"insertion after", 0, 100, 150, 160, 10, 0, 100},
      {"insertion at the start", 200, 300, 200, 210, 10, -1, 0},
      {"insertion at 0, range from 0", 0, 100, 0, 3, 3, 3, 103},
      {"insertion at 0, range from 200", 200, 300, 0, 3, 3, 203, 303},
      {"insertion inside, removal after", 200, 300, 100, 150, -10, 190, 290},
      {"range starting inside what an edit removed", 128, 271, 49, 112, -22, -1, 0},
      {"removal straddling the start", 200, 300, 150, 150, -100, -1, 0},
      {"removal straddling the end", 0, 100, 80, 80, -50, 0, 80},
      {"removal inside", 0, 100, 20, 20, -10, 0, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSyntaxData data;
    data.BeginParse(1000, -1, -1, 0);
    data.Clear();
    data.AddRun(1, c.from);
    data.EndParse(c.from, c.to);
    data.BeginParse(1000 + c.delta, c.editPos, c.editEnd, c.delta);
    EXPECT_EQ(data.ParsedFrom, c.expectFrom);
    EXPECT_EQ(data.ParsedTo, c.expectTo);
  }
}

TEST(SyntaxDataTest, AnEmptyWindowCutsBeforeTheEdit) {
  struct Case {
    const char* name;
    std::int64_t editPos, editEnd, delta, window;
    int count;
    std::int64_t from, to;
  } cases[] = {
      {"window before the edit", 55, 56, 1, 20, 5, 0, 50},
      {"window after the edit", 55, 56, 1, 80, 5, 0, 50},
      {"edit in the first run", 5, 6, 1, 80, 0, -1, 0},
      {"edit at 0", 0, 3, 3, 80, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSyntaxData data;
    FillTens(data);
    data.BeginParse(100 + c.delta, c.editPos, c.editEnd, c.delta);
    data.EndParse(c.window, c.window);
    EXPECT_EQ(data.Count(), c.count);
    EXPECT_EQ(data.ParsedFrom, c.from);
    EXPECT_EQ(data.ParsedTo, c.to);
    EXPECT_EQ(data.EditPos, -1);
  }
}

TEST(SyntaxDataTest, AnEmptyWindowAfterAnEditBeyondTheRangeOnlyMovesRuns) {
  TSyntaxData data;
  data.BeginParse(200, -1, -1, 0);
  data.Clear();
  data.AddRun(1, 100);
  data.AddRun(2, 150);
  data.EndParse(100, 200);
  data.BeginParse(190, 20, 20, -10);  // removal before the valid range
  data.EndParse(150, 150);
  EXPECT_EQ(data.Runs, (Runs{{0, 0}, {90, 1}, {140, 2}}));
  EXPECT_EQ(data.ParsedFrom, 90);
  EXPECT_EQ(data.ParsedTo, 190);
}

// A window that ends at the edit cannot vouch for the edited text: the valid
// range ends with the window instead of keeping the old runs over the edit.
TEST(SyntaxDataTest, AWindowEndingAtTheEditLeavesTheEditedTextOutside) {
  // "aa\nbb": word, line break, word; "1" inserted at 3.
  TSyntaxData data;
  Fill(data, 5, {{0, 2}, {2, 6}, {3, 2}});
  data.BeginParse(6, 3, 4, 1);
  data.AddRun(2, 0);
  data.AddRun(6, 2);
  data.EndParse(0, 3);
  EXPECT_EQ(data.Runs, (Runs{{0, 2}, {2, 6}}));
  EXPECT_EQ(data.ParsedTo, 3);
  // Old runs between the window and the edit stay valid.
  FillTens(data);
  data.BeginParse(101, 75, 76, 1);
  data.AddRun(1, 10);
  data.EndParse(10, 30);
  EXPECT_EQ(data.Runs, (Runs{{0, 0}, {10, 1}, {30, 3}, {40, 4}, {50, 5}, {60, 6}}));
  EXPECT_EQ(data.ParsedTo, 70);
}

// A window that begins after the edit cannot vouch for the runs between:
// the valid range restarts at the window (they kept stale positions).
TEST(SyntaxDataTest, AWindowAfterTheEditRestartsTheValidRange) {
  TSyntaxData data;
  data.BeginParse(200, -1, -1, 0);
  data.Clear();
  data.AddRun(2, 100);
  data.AddRun(3, 150);
  data.EndParse(100, 200);
  data.BeginParse(210, 20, 30, 10);  // inserted before the valid range
  EXPECT_EQ(data.ParsedFrom, 110);
  data.AddRun(4, 180);
  data.EndParse(180, 210);
  EXPECT_EQ(data.Runs, (Runs{{0, 0}, {180, 4}}));
  EXPECT_EQ(data.ParsedFrom, 180);
  EXPECT_EQ(data.ParsedTo, 210);
}

TEST(SyntaxDataTest, AbortParseCutsBeforeTheRunOfTheEdit) {
  TSyntaxDataThreaded data;
  Fill(data, 30, {{0, 1}, {10, 2}, {20, 3}});
  data.BeginParse(31, 15, 16, 1);
  data.AbortParse();
  // Bytes 10..15 kept their run's style until here; the run goes with them.
  EXPECT_EQ(data.Runs, (Runs{{0, 1}}));
  EXPECT_EQ(data.ParsedTo, 10);
  EXPECT_FALSE(data.InParse);
  std::int64_t start;
  EXPECT_EQ(data.GetRunAt(start, 25), 1);  // no pending shift left
}

TEST(SyntaxDataTest, CopiesTakeTheRunsOnly) {
  TSyntaxDataThreaded data;
  FillTens(data);
  std::unique_ptr<TSyntaxData> copy = data.CreateCopy();
  EXPECT_EQ(typeid(*copy), typeid(TSyntaxData));
  EXPECT_EQ(copy->Runs, data.Runs);
  EXPECT_FALSE(copy->IsParsed(0, 1));

  TSyntaxDataStatic fixed;
  fixed.AddRun(1, 0);
  fixed.AddRun(2, 7);
  std::unique_ptr<TSyntaxData> fixedCopy = fixed.CreateCopy();
  EXPECT_EQ(typeid(*fixedCopy), typeid(TSyntaxDataStatic));
  EXPECT_EQ(fixedCopy->Runs, fixed.Runs);
}

TEST(SyntaxDataTest, StaticDataIsBuiltByItsOwner) {
  TSyntaxDataStatic data;
  data.BeginParse(50, 10, 12, 2);
  data.Clear();  // nothing
  data.EndParse(0, 50);
  EXPECT_EQ(data.Runs, (Runs{{0, 0}}));
  data.AddRun(3, 10);
  data.AddRun(4, 20);
  data.ShiftRuns(1, -5);
  EXPECT_EQ(data.Runs, (Runs{{0, 0}, {5, 3}, {15, 4}}));
  data.SetCount(2);
  EXPECT_EQ(data.Count(), 2);
  data.Invalidate();
  EXPECT_EQ(data.Count(), 0);
  EXPECT_EQ(data.LastStyle, 4);
}

TEST(SyntaxDataPlugInTest, OverlayRunsKeepTheWrappedStyles) {
  auto wrapped = std::make_unique<TSyntaxData>();
  Fill(*wrapped, 40, {{0, 1}, {20, 2}});
  TSyntaxDataPlugIn data(std::move(wrapped));
  data.BeginParse(40, -1, -1, 0);
  data.AddOverlayRun(10, 5, 25);
  EXPECT_EQ(data.NewRuns, (Runs{{5, 11}, {20, 12}}));
  // Walking on: a piece that starts inside the current wrapped run.
  data.AddOverlayRun(0, 25, 30);
  EXPECT_EQ(data.NewRuns.back(), (TSyntaxRun{25, 2}));
}

TEST(SyntaxDataPlugInTest, OverlayBeforeAWrappedRunTakesTheStyleBefore) {
  auto wrapped = std::make_unique<TSyntaxData>();
  Fill(*wrapped, 40, {{0, 1}, {20, 2}, {30, 3}});
  TSyntaxDataPlugIn data(std::move(wrapped));
  data.BeginParse(40, -1, -1, 0);
  data.AddOverlayRun(10, 22, 25);
  // The walk stands at the wrapped run at 30, after this piece's start.
  data.AddOverlayRun(5, 25, 35);
  EXPECT_EQ(data.NewRuns, (Runs{{22, 12}, {25, 7}, {30, 8}}));
}

TEST(SyntaxDataPlugInTest, CopyRunsMirrorsTheWrappedRuns) {
  auto wrapped = std::make_unique<TSyntaxData>();
  FillTens(*wrapped);
  TSyntaxDataPlugIn data(std::move(wrapped));
  data.BeginParse(100, -1, -1, 0);
  data.CopyRuns(25, 45);
  EXPECT_EQ(data.Runs, (Runs{{20, 2}, {30, 3}, {40, 4}}));
  EXPECT_EQ(data.ParsedFrom, 20);
  EXPECT_EQ(data.ParsedTo, 45);
  EXPECT_FALSE(data.InParse);
}

TEST(SyntaxDataPlugInTest, ClearAndCopiesReachTheWrappedData) {
  TSyntaxDataPlugIn data(std::make_unique<TSyntaxDataThreaded>());
  FillTens(data);
  FillTens(*data.PlugInData());
  std::unique_ptr<TSyntaxData> copy = data.CreateCopy();
  auto& plugInCopy = dynamic_cast<TSyntaxDataPlugIn&>(*copy);
  EXPECT_EQ(plugInCopy.Runs, data.Runs);
  ASSERT_NE(plugInCopy.PlugInData(), nullptr);
  EXPECT_NE(plugInCopy.PlugInData(), data.PlugInData());
  EXPECT_EQ(plugInCopy.PlugInData()->Runs, data.PlugInData()->Runs);
  data.Clear();
  EXPECT_EQ(data.Count(), 1);
  EXPECT_EQ(data.PlugInData()->Count(), 1);
  EXPECT_EQ(data.PlugInData()->ParsedFrom, -1);
}

TEST(SyntaxDataPlugInTest, EndParseKeepsTheRangeWithinThePlugInsColouring) {
  TSyntaxDataPlugIn data(std::make_unique<TSyntaxData>());
  FillTens(data);  // its own range reaches 100
  FillTens(*data.PlugInData());
  data.PlugInData()->SetParsedUpTo(60);
  // The plug-in's colouring ends at 60.
  data.BeginParse(100, -1, -1, 0);
  data.AddRun(2, 20);
  data.EndParse(20, 40);
  EXPECT_EQ(data.ParsedTo, 60);
  // The plug-in re-coloured up to 80, the decorator only up to 50.
  data.BeginParse(100, -1, -1, 0);
  data.PlugInStart = 30;
  data.PlugInStop = 80;
  data.AddRun(3, 30);
  data.EndParse(30, 50);
  EXPECT_EQ(data.ParsedTo, 50);
  // Outside a parse it does nothing.
  data.EndParse(0, 100);
  EXPECT_EQ(data.ParsedTo, 50);
}

TEST(SyntaxDataPlugInTest, RangesFollowWhatThePlugInColoured) {
  TSyntaxDataPlugIn data(std::make_unique<TSyntaxData>());
  FillTens(data);
  FillTens(*data.PlugInData());
  data.BeginParse(100, -1, -1, 0);
  // No plug-in range and no edit: from where colouring stopped.
  std::int64_t start = 10, stop = 90;
  data.GetParseRange(start, stop, 0, 100);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(stop, 100);
  // The plug-in re-coloured [35, 45): back to the run before, on to the
  // next run after the window.
  data.PlugInStart = 35;
  data.PlugInStop = 45;
  start = 0;
  stop = 52;
  data.GetParseRange(start, stop, 0, 100);
  EXPECT_EQ(start, 30);
  EXPECT_EQ(stop, 60);
  // The base negotiation with the plug-in range as the edit.
  start = 40;
  stop = 60;
  data.MergeRange(start, stop);
  EXPECT_EQ(start, 20);
  EXPECT_EQ(stop, 60);
  EXPECT_EQ(data.PlugInData()->Count(), 10);
}

}  // namespace
}  // namespace scandroft
