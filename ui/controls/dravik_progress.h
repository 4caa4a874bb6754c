// The painted progress bar's state: percentage done, estimated time left,
// a colour chosen by a speed value and a caption shortened to fit. The
// widget (ui/qt) asks Changed() after each setter whether to repaint and
// paints what Paint() lays out, so all of it is tested without a screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor_model/colors.h"

namespace scandroft {

// "Not set": the speed colour (done part) or half of it (the rest).
constexpr TColor clNoProgressColor = 0x1FFFFFFF;

// A text of the bar: drawn black at (X, Y), then white at (X - 1, Y - 1).
struct TProgressText {
  std::string Text;
  int X = 0;
};

struct TProgressPaint {
  TColor Back = 0;
  TColor Front = 0;
  // Pixels from the left edge that show as done.
  int DoneWidth = 0;
  std::vector<TProgressText> Texts;
};

class TDravikProgressState {
 public:
  using TClock = std::function<std::int64_t()>;  // milliseconds
  TDravikProgressState();

  void SetCaption(const std::string& value);
  void SetColorFront(TColor value) { FColorFront = value; }
  void SetColorBack(TColor value) { FColorBack = value; }
  void SetMinSpeed(int value);
  void SetMaxSpeed(int value);
  void SetSpeed(int value);
  void SetMinValue(int value);
  void SetMaxValue(int value);
  void SetProgress(int value);
  void SetSecondsDone(int value);
  void SetSecondsLeft(int value);

  const std::string& Caption() const { return FCaption; }
  TColor ColorFront() const { return FColorFront; }
  TColor ColorBack() const { return FColorBack; }
  int MinSpeed() const { return FMinSpeed; }
  int MaxSpeed() const { return FMaxSpeed; }
  int Speed() const { return FSpeed; }
  int MinValue() const { return FMinValue; }
  int MaxValue() const { return FMaxValue; }
  int Progress() const { return FProgress; }
  int SecondsDone() const { return FSecondsDone; }
  int SecondsLeft() const { return FSecondsLeft; }

  // True once when the last setter changed what shows; a setter that
  // changes nothing visible leaves it false.
  bool TakeRepaint();
  int Percent() const { return FPercent; }
  int ShownSecondsLeft() const { return FShownLeft; }

  // The colour of the current speed ($00BBGGRR): pink-orange when slow,
  // pale yellow in the middle, pale green when fast.
  TColor SpeedColor() const;
  // What to paint in a bar of that width; textWidth measures in its font.
  TProgressPaint Paint(int width, const std::function<int(const std::string&)>& textWidth) const;

  // Milliseconds for the caption's rate limit; a steady clock by default.
  void SetClock(TClock clock) { FClock = std::move(clock); }

 private:
  void Check();
  void Estimate();

  std::string FCaption;
  TColor FColorFront = clNoProgressColor;
  TColor FColorBack = clNoProgressColor;
  int FMinSpeed = 0, FMaxSpeed = 100, FSpeed = 50;
  int FMinValue = 0, FMaxValue = 100, FProgress = 0;
  int FSecondsDone = -1, FSecondsLeft = -1;

  int FPercent = 0;
  int FShownLeft = -1;
  int FShownDone = -1;
  int FShownSpeed = 50;
  bool FCaptionChanged = false;
  std::int64_t FCaptionPaintTime = 0;
  bool FRepaint = false;
  TClock FClock;
};

// The time left as shown: 75 -> 1'15", 3725 -> 1h02'05".
std::string ProgressTimeText(int seconds);
// Shortens a caption to `room` pixels: cut at its last ";,\/ "'" from the
// second character on, "..." appended, until it fits; empty when nothing
// fits.
std::string ShortenProgressCaption(std::string text, int room,
                                   const std::function<int(const std::string&)>& textWidth);

}  // namespace scandroft
