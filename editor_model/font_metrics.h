// The font of a view and what measures it.
#pragma once

#include <string>

#include "editor_model/canvas.h"
#include "editor_model/colors.h"
#include "platform/strings.h"

namespace scandroft {

// A view's font. Name is UTF-8; Size in points.
struct TFontSpec {
  std::string Name = "Monospace";
  int Size = 10;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

// What the width cache is keyed by: the family the measurer really uses and
// its size in points.
struct TFontKey {
  std::string Family;
  int Size = 0;
};

// Measures one font, without a window. The Qt layer wraps QFontMetricsF;
// the tests use a fixed-width double.
class IFontMetrics {
 public:
  virtual ~IFontMetrics() = default;
  virtual TFontKey Key() const = 0;
  // Advance of one code unit in pixels; 0 when it cannot be measured.
  virtual int CharWidth(WideChar ch, TFontStyles style) = 0;
  // How far the glyph reaches past its advance on the right, 0 to 254.
  virtual int CharOverhang(WideChar ch, TFontStyles style) = 0;
  // Height of a line holding `sample`.
  virtual int TextHeight(WideStringView sample, TFontStyles style) = 0;
};

}  // namespace scandroft
