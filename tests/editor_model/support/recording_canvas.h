// A canvas that writes one line per call, for golden paint logs:
//   fill 9,0-11,16 #000000
//   text 12,2 "ab" #000000/#ffffff adv 8,8 clip 12,2-28,18 bold
//   icon 40,40 anchor
#pragma once

#include <string>
#include <vector>

#include "editor_model/canvas.h"

namespace scandroft::test {

class TRecordingCanvas final : public ICanvas {
 public:
  // Lines go to `sink` when given (to interleave them with another log),
  // else to Lines.
  explicit TRecordingCanvas(std::vector<std::string>* sink = nullptr)
      : FOut(sink ? sink : &Lines) {}
  TRecordingCanvas(const TRecordingCanvas&) = delete;
  TRecordingCanvas& operator=(const TRecordingCanvas&) = delete;

  bool IsNull() const override { return false; }
  void FillRect(const TRect& rect, TRgb color) override;
  void DrawText(TPoint origin, const TRect& clip, WideStringView text, TFontStyles style, TRgb fg,
                TRgb bg, std::span<const int> advances) override;
  void DrawIcon(TPoint topLeft, TIconId icon) override;

  // The lines so far, each ended by "\n".
  std::string Log() const;
  void Clear() { FOut->clear(); }

  std::vector<std::string> Lines;

 private:
  std::vector<std::string>* FOut;
};

// "L,T-R,B"
std::string RectText(const TRect& rect);
// The text in double quotes: printable characters as UTF-8, '"' and '\'
// escaped, other code units (controls, surrogates) as \uXXXX.
std::string QuoteText(WideStringView text);

}  // namespace scandroft::test
