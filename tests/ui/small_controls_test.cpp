// The small controls' rules: the progress bar's state and layout, window
// places on the desktop, the folder picker's typed path, web links and the
// link label.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/dravik_progress.h"
#include "ui/controls/folder_picker.h"
#include "ui/controls/form_position.h"
#include "ui/controls/small_controls.h"
#include "ui/controls/web_link.h"

namespace scandroft {
namespace {

using test::TTempDir;

// Every byte counts as 8 pixels, so the expected positions can be worked out from text lengths
// alone.
int Width8(const std::string& text) { return static_cast<int>(text.size()) * 8; }

// The background is the front colour with each byte halved and rounded down: 0x80 gives 0x40 and
// 0xFF gives 0x7F. With no time set there is only the percentage to draw, 3 pixels from the left
// edge.
TEST(DravikProgressTest, DefaultsPaintPaleYellowAndZeroPercent) {
  TDravikProgressState bar;
  const TProgressPaint paint = bar.Paint(200, Width8);
  EXPECT_EQ(paint.Front, 0x80FFFFu);
  EXPECT_EQ(paint.Back, 0x407F7Fu);
  EXPECT_EQ(paint.DoneWidth, 0);
  ASSERT_EQ(paint.Texts.size(), 1u);
  EXPECT_EQ(paint.Texts[0].Text, "0%");
  EXPECT_EQ(paint.Texts[0].X, 3);
}

TEST(DravikProgressTest, SettersKeepTheRangesAndColoursFollowTheSpeed) {
  TDravikProgressState bar;
  bar.SetProgress(60);
  // The range may not be empty, so a minimum of 100 pushes the maximum to 101, and the progress of
  // 60 is lifted to the new minimum.
  bar.SetMinValue(100);  // at the maximum: the maximum moves up
  EXPECT_EQ(bar.MaxValue(), 101);
  EXPECT_EQ(bar.Progress(), 100);
  // The same rule the other way round: a maximum of 50 pulls the minimum from 100 down to 49 and
  // the progress from 100 down to 50.
  bar.SetMaxValue(50);
  EXPECT_EQ(bar.MinValue(), 49);
  EXPECT_EQ(bar.Progress(), 50);
  bar.SetMinSpeed(100);
  EXPECT_EQ(bar.MaxSpeed(), 101);
  EXPECT_EQ(bar.Speed(), 100);

  struct Case {
    int Min, Max, Speed;
    TColor Color;
  };
  // The colour runs through a middle tone instead of blending the two ends directly. At 25 of 100
  // the middle byte has gone half its way from 0x80 to 0xFF, which is 0xBF, while the low byte is
  // still at its slow value 0xFF.
  const Case cases[] = {
      {0, 100, 0, 0x8080FF},    // slow: pink-orange
      {0, 100, 100, 0x80FF80},  // fast: pale green
      {0, 100, 25, 0x80BFFF},
      {0, 1, 0, 0x8080FF},      // a range of one divides by one
      {0, 1, 1, 0x80FF80},
  };
  for (const Case& c : cases) {
    TDravikProgressState s;
    // The speed is set last because the limit setters pull the current speed into their range, as
    // the minimum of 100 did above.
    s.SetMaxSpeed(c.Max);
    s.SetMinSpeed(c.Min);
    s.SetSpeed(c.Speed);
    EXPECT_EQ(s.SpeedColor(), c.Color) << c.Min << ".." << c.Max << " at " << c.Speed;
  }
}

TEST(DravikProgressTest, EstimateAndTimeText) {
  TDravikProgressState bar;
  bar.SetProgress(25);
  // A quarter took 30 seconds, so the other three quarters are estimated at 30 * 75 / 25 = 90
  // seconds.
  bar.SetSecondsDone(30);
  EXPECT_EQ(bar.SecondsLeft(), 90);
  EXPECT_EQ(bar.ShownSecondsLeft(), 90);
  const TProgressPaint paint = bar.Paint(400, Width8);
  ASSERT_EQ(paint.Texts.size(), 2u);
  EXPECT_EQ(paint.Texts[0].Text, "25%");
  EXPECT_EQ(paint.Texts[1].Text, "1'30\"");
  // The time is right-aligned with a 3 pixel margin: five characters of 8 pixels end at 397 and so
  // start at 357.
  EXPECT_EQ(paint.Texts[1].X, 400 - 5 * 8 - 3);
  EXPECT_EQ(paint.DoneWidth, 100);

  bar.SetSecondsLeft(500);  // told directly: the estimate is off
  // -1 stands for an unknown time done. Progress alone then no longer yields an estimate, so the
  // 500 survives the step to 50 percent.
  EXPECT_EQ(bar.SecondsDone(), -1);
  bar.SetProgress(50);
  EXPECT_EQ(bar.SecondsLeft(), 500);

  // Only the units that are needed appear, and the minutes and seconds after a larger unit have
  // two digits: 3725 seconds are 1 hour, 2 minutes and 5 seconds.
  EXPECT_EQ(ProgressTimeText(59), "59\"");
  EXPECT_EQ(ProgressTimeText(75), "1'15\"");
  EXPECT_EQ(ProgressTimeText(3725), "1h02'05\"");
}

TEST(DravikProgressTest, TheShownTimeChangesPastItsThresholds) {
  // Shown 100 s; each new estimate comes with a changed time done.
  struct Case {
    int Left;
    bool Shown;
  };
  // Small wobbles of the estimate must not make the shown time flicker. From 100 seconds, a drop
  // of 3 or a rise of 5 is held back, while a drop of 6 or a rise of 11 is shown.
  const Case cases[] = {{97, false}, {94, true}, {105, false}, {111, true}};
  for (const Case& c : cases) {
    TDravikProgressState bar;
    bar.SetMaxValue(1000);
    bar.SetProgress(500);
    bar.SetSecondsDone(100);
    ASSERT_EQ(bar.ShownSecondsLeft(), 100);
    // Taking the repaint also clears it. Without this call the request left by the set-up would be
    // mistaken for one made by the new estimate.
    bar.TakeRepaint();
    bar.SetSecondsDone(c.Left);  // at half way, the time left is the time done
    EXPECT_EQ(bar.SecondsLeft(), c.Left);
    EXPECT_EQ(bar.ShownSecondsLeft(), c.Shown ? c.Left : 100) << c.Left;
    EXPECT_EQ(bar.TakeRepaint(), c.Shown) << c.Left;
  }
  // Without a change of the time done the shown time stays.
  TDravikProgressState bar;
  bar.SetMaxValue(1000);
  bar.SetProgress(500);
  bar.SetSecondsDone(100);
  bar.SetSecondsLeft(10);
  // The first direct call turned the time done from 100 to -1, which counted as a change and let
  // the 10 through. This one leaves it at -1, so the 20 is not shown.
  bar.SetSecondsLeft(20);
  EXPECT_EQ(bar.ShownSecondsLeft(), 10);
}

TEST(DravikProgressTest, CaptionsRepaintAtMostEveryTenthOfASecond) {
  std::int64_t now = 1000;
  TDravikProgressState bar;
  // The clock reads the local variable by reference, so the test moves time forward without
  // waiting.
  bar.SetClock([&] { return now; });
  bar.SetCaption("a");
  EXPECT_TRUE(bar.TakeRepaint());
  now += 50;
  bar.SetCaption("b");
  EXPECT_FALSE(bar.TakeRepaint());
  now += 60;
  // This is 110 ms after the repaint for "a", past the limit of 100. The caption "b" was held back
  // at 50 ms but not lost, and a call to another setter is enough to bring it out.
  bar.SetSpeed(50);  // nothing else changed: the waiting caption shows now
  EXPECT_TRUE(bar.TakeRepaint());
}

TEST(DravikProgressTest, LinuxPathsShortenOneFolderAtATime) {
  const std::string path = "/home/user/docs/report.txt";
  struct Case {
    int Room;
    std::string Shown;
  };
  // The full path has 26 characters and misses a room of 25 by one. "/home/user/docs..." needs 18,
  // "/home/user..." 13 and "/home..." 8, so each smaller room drops one more folder. When not even
  // the first folder fits, the caption is empty rather than cut inside a name.
  const Case cases[] = {
      {1000, path},
      {25 * 8, "/home/user/docs..."},
      {17 * 8, "/home/user..."},
      {12 * 8, "/home..."},
      {7 * 8, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenProgressCaption(path, c.Room, Width8), c.Shown) << c.Room;
  // In the bar the room is the width less three times the widest number.
  TDravikProgressState bar;
  bar.SetCaption(path);
  // Three times the 16 pixels of "0%" are the 6 * 8 reserved here. That leaves 18 * 8 pixels,
  // which the shortened path fills exactly.
  const TProgressPaint paint = bar.Paint(6 * 8 + 18 * 8, Width8);
  ASSERT_EQ(paint.Texts.size(), 2u);
  EXPECT_EQ(paint.Texts[1].Text, "/home/user/docs...");
}

TEST(FormPositionTest, ClampFormRect) {
  const TRect one{0, 0, 1280, 1024};
  const TRect two{0, 0, 2560, 1024};  // two monitors side by side
  struct Case {
    const char* Name;
    TRect In, Desktop, Out;
    int MinWidth = 0;
  };
  const Case cases[] = {
      {"off the left edge", {-300, 100, 500, 700}, one, {0, 100, 800, 700}},
      {"on the second monitor stays", {1500, 100, 2300, 700}, two, {1500, 100, 2300, 700}},
      {"past the right edge comes back", {1500, 100, 2300, 700}, one, {480, 100, 1280, 700}},
      {"too big shrinks to the desktop", {-10, -10, 3000, 2000}, one, {0, 0, 1280, 1024}},
      {"the minimum width stretches to the right", {100, 100, 150, 200}, one, {100, 100, 300, 200}, 300},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampFormRect(c.In, c.Desktop, c.MinWidth), c.Out) << c.Name;
}

TEST(FormPositionTest, PlacementsRoundTripAndMaximisedKeepsTheDesignSize) {
  TMemIniFile ini("");
  const TRect desktop{0, 0, 1280, 1024};
  TFormPlacement design{false, {100, 100, 500, 400}};
  // An empty store leaves the design where it is.
  EXPECT_EQ(LoadFormPlacement(ini, "W", design, desktop).Bounds, design.Bounds);
  SaveFormPlacement(ini, "W", {false, {-300, 50, 500, 650}});
  // The store holds the rectangle as it was saved; loading fits it to the desktop. It moves right
  // by 300 and keeps its width of 800.
  EXPECT_EQ(LoadFormPlacement(ini, "W", design, desktop).Bounds, (TRect{0, 50, 800, 650}));
  SaveFormPlacement(ini, "W", {true, {0, 0, 1280, 1024}});
  const TFormPlacement max = LoadFormPlacement(ini, "W", design, desktop);
  EXPECT_TRUE(max.Maximized);
  // Neither the desktop-sized rectangle nor the one saved earlier comes back, so a window restored
  // from maximised returns to its design size.
  EXPECT_EQ(max.Bounds, design.Bounds);
}

TEST(FolderPickerTest, TypingSelectsTheDeepestExistingFolder) {
  TTempDir dir;
  // The parent must exist before its child, and the cases below mean nothing without both folders,
  // hence the assertions.
  ASSERT_EQ(::mkdir((dir / "a").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "a/b").c_str(), 0700), 0);
  dir.Write("a/file", "x");
  struct Case {
    std::string Typed;
    std::optional<std::string> Folder;
  };
  // A found folder ends in a slash whether or not one was typed. Names must match whole, so "a/bc"
  // falls back to "a/" and not to "a/b/", and a file gives the folder it lies in. A relative path
  // without an existing part gives no folder at all, while an absolute one can fall back to the
  // root.
  const Case cases[] = {
      {dir / "a/b", dir / "a/b/"},
      {dir / "a/b/", dir / "a/b/"},
      {dir / "a/b/not/there", dir / "a/b/"},
      {dir / "a/file", dir / "a/"},
      {dir / "a/bc", dir / "a/"},
      {"/", "/"},
      {"/no-such-top-folder-here", "/"},
      {"relative/nowhere", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DeepestExistingFolder(c.Typed), c.Folder) << c.Typed;
}

TEST(WebLinkTest, OnlyWebAddressesAreOpenedAsOneArgument) {
  std::vector<std::vector<std::string>> started;
  // The starter replaces the real launch for the whole process, so the test records the command
  // instead of running it.
  SetWebLinkStarter([&](const std::vector<std::string>& argv) { started.push_back(argv); });
  struct Case {
    std::string Url;
    bool Opened;
  };
  const Case cases[] = {
      {"https://example.org/a?b=c&d=$(reboot)&e=`id`", true},
      {"https://example.org/a b", false},
      {"HTTP://example.org", true},
      {"ftp://files.example.org/x", true},
      {"mailto:someone@example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"http://", false},
      {"http://example.org/\n--evil", false},
      {"", false},
  };
  for (const Case& c : cases) {
    started.clear();
    EXPECT_EQ(OpenWebLink(c.Url), c.Opened) << c.Url;
    if (c.Opened) {
      ASSERT_EQ(started.size(), 1u);
      EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.Url}));
    } else {
      EXPECT_TRUE(started.empty()) << c.Url;
    }
  }
  // The starter refers to the local list, so it has to be withdrawn before that list goes out of
  // scope.
  SetWebLinkStarter({});
}

TEST(SmallControlsTest, LinkLabelOpensOnlyOnAReleaseInside) {
  TURLLabelState label;
  // The label's own colour is unusual on purpose: entering has to remember it, and leaving or a
  // release outside has to bring back exactly this value.
  label.Color = 0x123456;
  label.Enter();
  EXPECT_EQ(label.Color, 0xFF0000u);
  label.Press();
  EXPECT_EQ(label.Color, 0x0000FFu);
  EXPECT_FALSE(label.Release(-1, 5, 50, 10));
  EXPECT_EQ(label.Color, 0x123456u);
  label.Press();
  EXPECT_TRUE(label.Release(50, 10, 50, 10));  // edges count as inside
  EXPECT_EQ(label.Color, 0xFF0000u);
  // The release before used up the press, so a second one inside opens nothing.
  EXPECT_FALSE(label.Release(5, 5, 50, 10));  // no press before
  label.Leave();
  EXPECT_EQ(label.Color, 0x123456u);

  TSomeStrings strings;
  strings.SetStrings({"b", "C", "a"});
  EXPECT_EQ(strings.Strings(), (std::vector<std::string>{"b", "C", "a"}));
  strings.SetSorted(true);
  // Sorting ignores case. By character code "C" would come before "a".
  EXPECT_EQ(strings.Strings(), (std::vector<std::string>{"a", "b", "C"}));
  std::vector<std::string> copy;
  strings.AssignTo(copy);
  EXPECT_EQ(copy, strings.Strings());
}

}  // namespace
}  // namespace scandroft
