// The surface every editor model paints on, through its view.
//
// Colours arrive resolved (the view turns TColor into TRgb). Text is drawn
// opaque: the clip rectangle is filled with the background, then each code
// unit is placed at the origin plus the sum of the advances before it, with
// no kerning or shaping, so the glyphs land exactly where the models put the
// caret. Implementations: the QPainter canvas of the Qt layer, the null
// canvas below (drawing outside a paint cycle), and the recording canvas of
// the tests.
#pragma once

#include <cstdint>
#include <span>

#include "editor_model/colors.h"
#include "editor_model/geometry.h"
#include "platform/strings.h"

namespace scandroft {

// A set of font styles. Bold and italic select one of the four measured
// width tables (index Style & 3); underline and strike-out only draw.
using TFontStyles = std::uint8_t;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

enum class TIconId : std::uint8_t {
  MiddleScrollAnchor,  // the anchor of middle-button scrolling
};

class ICanvas {
 public:
  virtual ~ICanvas() = default;
  // True for a canvas that draws nothing (painting is then only collected
  // as invalidated rectangles).
  virtual bool IsNull() const = 0;
  virtual void FillRect(const TRect& rect, TRgb color) = 0;
  // Fills `clip` with bg and writes text at origin in fg, clipped to `clip`;
  // advances holds one entry per code unit (at least text.size()).
  virtual void DrawText(TPoint origin, const TRect& clip, WideStringView text, TFontStyles style,
                        TRgb fg, TRgb bg, std::span<const int> advances) = 0;
  virtual void DrawIcon(TPoint topLeft, TIconId icon) = 0;
};

class TNullCanvas final : public ICanvas {
 public:
  bool IsNull() const override { return true; }
  void FillRect(const TRect&, TRgb) override {}
  void DrawText(TPoint, const TRect&, WideStringView, TFontStyles, TRgb, TRgb,
                std::span<const int>) override {}
  void DrawIcon(TPoint, TIconId) override {}
};

}  // namespace scandroft
