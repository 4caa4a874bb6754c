/*
 * Keeps the state of a progress bar and works out when it is worth repainting and what to draw.
 * Nearly every setter adjusts its value and ends in Check, which compares the state with what was
 * last shown and records a repaint request. The owner collects that request with TakeRepaint and
 * gets colours, widths and text positions from Paint.
 */
#include "ui/controls/dravik_progress.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace scandroft {

TDravikProgressState::TDravikProgressState() {
  // A steady clock never jumps when the system time is set, which would upset the caption's
  // waiting time.
  FClock = [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
  // Whatever the first caption change, it shows.
  FCaptionPaintTime = -1000000;
}

void TDravikProgressState::SetCaption(const std::string& value) {
  FCaption = value;
  FCaptionChanged = true;
  Check();
}

void TDravikProgressState::SetMinSpeed(int value) {
  FMinSpeed = value;
  FSpeed = std::max(FSpeed, value);
  // Keeps the maximum above the minimum: a minimum of 10 over a maximum of 5 makes the maximum 11.
  if (value >= FMaxSpeed) FMaxSpeed = value + 1;
  Check();
}

void TDravikProgressState::SetMaxSpeed(int value) {
  FMaxSpeed = value;
  FSpeed = std::min(FSpeed, value);
  if (value <= FMinSpeed) FMinSpeed = value - 1;
  Check();
}

void TDravikProgressState::SetSpeed(int value) {
  FSpeed = std::clamp(value, FMinSpeed, FMaxSpeed);
  Check();
}

void TDravikProgressState::SetMinValue(int value) {
  FMinValue = value;
  FProgress = std::max(FProgress, value);
  // The range must never be empty, since Check and Paint divide by it.
  if (value >= FMaxValue) FMaxValue = value + 1;
  Check();
}

void TDravikProgressState::SetMaxValue(int value) {
  FMaxValue = value;
  FProgress = std::min(FProgress, value);
  if (value <= FMinValue) FMinValue = value - 1;
  Check();
}

void TDravikProgressState::Estimate() {
  if (FSecondsDone > 0 && FProgress > FMinValue) {
    // Assumes the pace so far continues: 30 seconds for 25 of 100 steps leaves 30 / 25 * 75 = 90.
    // With no time or progress yet, -1 marks the estimate as unknown.
    const double left = static_cast<double>(FSecondsDone) / (FProgress - FMinValue) *
                        (FMaxValue - FProgress);
    FSecondsLeft = static_cast<int>(std::lround(left));
  } else {
    FSecondsLeft = -1;
  }
}

void TDravikProgressState::SetProgress(int value) {
  FProgress = std::clamp(value, FMinValue, FMaxValue);
  if (FSecondsDone >= 0) Estimate();
  Check();
}

void TDravikProgressState::SetSecondsDone(int value) {
  FSecondsDone = value;
  if (value < 0) return;
  Estimate();
  Check();
}

void TDravikProgressState::SetSecondsLeft(int value) {
  FSecondsLeft = value;
  // A negative time done stops SetProgress from replacing the caller's figure with an estimate.
  FSecondsDone = -1;
  Check();
}

// Once one test asks for a repaint the later ones are skipped, and their changes stay pending for
// the next call.
void TDravikProgressState::Check() {
  bool repaint = false;
  const int percent = static_cast<int>(static_cast<double>(FProgress - FMinValue) /
                                       (FMaxValue - FMinValue) * 100);
  if (percent != FPercent) {
    FPercent = percent;
    repaint = true;
  }
  if (!repaint && FSecondsDone != FShownDone) {
    const double shown = FShownLeft, left = FSecondsLeft;
    // Damps a jittery estimate, more readily for drops than for rises: with 60 shown, 56 repaints
    // and 58 does not, while a rise needs 67.
    if (left < shown - 5 || left < 0.95 * shown || (left > shown + 2 && left > 1.1 * shown)) {
      FShownLeft = FSecondsLeft;
      FShownDone = FSecondsDone;
      FShownSpeed = FSpeed;
      repaint = true;
    }
  }
  if (!repaint && (0.9 * FSpeed > FShownSpeed || 1.1 * FSpeed < FShownSpeed)) {
    FShownSpeed = FSpeed;
    repaint = true;
  }
  if (!repaint && FCaptionChanged) {
    const std::int64_t now = FClock();
    // Limits caption-only repaints to one per 100 ms; a change that comes sooner stays flagged
    // until a later Check.
    if (now - FCaptionPaintTime > 100) {
      FCaptionChanged = false;
      FCaptionPaintTime = now;
      repaint = true;
    }
  }
  // An earlier request survives until TakeRepaint clears it.
  FRepaint = FRepaint || repaint;
}

bool TDravikProgressState::TakeRepaint() {
  const bool repaint = FRepaint;
  FRepaint = false;
  return repaint;
}

// Runs from red through yellow to green with blue fixed at 0x80. For speeds 0 to 100, 25 gives red
// 255 and green 128 + 127 * 25 / 50 = 191; 75 gives the mirror image.
TColor TDravikProgressState::SpeedColor() const {
  const std::int64_t r = static_cast<std::int64_t>(FMaxSpeed) - FMinSpeed;
  const std::int64_t s = static_cast<std::int64_t>(FSpeed) - FMinSpeed;
  std::int64_t red, green;
  if ((r + 1) / 2 > s) {
    red = 255;
    // A range of 1 has no half: it divides by 1.
    green = 128 + (127 * s) / std::max<std::int64_t>(1, r / 2);
  } else {
    red = 128 + (127 * (r - s)) / std::max<std::int64_t>(1, (r + 1) / 2);
    green = 255;
  }
  red = std::clamp<std::int64_t>(red, 0, 255);
  green = std::clamp<std::int64_t>(green, 0, 255);
  return static_cast<TColor>(0x800000 | (green << 8) | red);
}

TProgressPaint TDravikProgressState::Paint(
    int width, const std::function<int(const std::string&)>& textWidth) const {
  TProgressPaint paint;
  const TColor speed = SpeedColor();
  // Halves each component; the mask drops the bit shifted in from the neighbouring byte, so
  // 0x80BFFF becomes 0x405F7F.
  paint.Back = FColorBack == clNoProgressColor ? (speed >> 1) & 0x7F7F7F : FColorBack;
  paint.Front = FColorFront == clNoProgressColor ? speed : FColorFront;
  paint.DoneWidth = static_cast<int>(static_cast<double>(width) / (FMaxValue - FMinValue) *
                                     (FProgress - FMinValue));
  const std::string percent = std::to_string(FPercent) + "%";
  paint.Texts.push_back({percent, 3});
  int w1 = textWidth(percent);
  if (FShownLeft >= 0) {
    const std::string time = ProgressTimeText(FShownLeft);
    const int w = textWidth(time);
    paint.Texts.push_back({time, width - w - 3});
    w1 = std::max(w1, w);
  }
  if (!FCaption.empty()) {
    // The caption is centred, so both sides give way to the wider of the two texts, half its width
    // extra on each.
    const std::string caption = ShortenProgressCaption(FCaption, width - 3 * w1, textWidth);
    if (!caption.empty()) paint.Texts.push_back({caption, (width - textWidth(caption) + 1) / 2});
  }
  return paint;
}

// Gives 45", 2'05" for 125 and 1h02'05" for 3725.
std::string ProgressTimeText(int seconds) {
  char text[48];
  if (seconds < 60)
    std::snprintf(text, sizeof text, "%d\"", seconds);
  else if (seconds < 3600)
    std::snprintf(text, sizeof text, "%d'%.2d\"", seconds / 60, seconds % 60);
  else
    std::snprintf(text, sizeof text, "%dh%.2d'%.2d\"", seconds / 3600, (seconds / 60) % 60,
                  seconds % 60);
  return text;
}

// Each pass cuts at the last separator, and the dots add none, so the loop ends: "Copying a/b.txt"
// becomes "Copying a...", then "Copying...", then empty.
std::string ShortenProgressCaption(std::string text, int room,
                                   const std::function<int(const std::string&)>& textWidth) {
  while (!text.empty() && textWidth(text) > room) {
    const std::size_t cut = text.find_last_of(";,\\/ \"'");
    if (cut != std::string::npos && cut >= 1)
      text = text.substr(0, cut) + "...";
    else
      text.clear();
  }
  return text;
}

}  // namespace scandroft
