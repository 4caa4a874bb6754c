// Fonts on paper. A print font is sized in the pixels of the device it is
// measured and drawn on, so the glyphs, the baseline and the widths agree
// on a 1200-dpi printer and on a zoomed preview alike.
#pragma once

#include <QFont>

#include "editor_controls/qt/qt_font.h"
#include "editor_model/font_metrics.h"

class QPaintDevice;

namespace scandroft {

// The QFont of spec at pixelsPerInch (no kerning or shaping). Names of
// typewriter faces ask for a fixed-pitch face when the name itself is not
// installed.
QFont PrintQFont(const TFontSpec& spec, double pixelsPerInch);

// Measures a print font on its device. Each code unit is measured as
// itself, so a Greek or Cyrillic letter gets its own glyph's advance.
class TQtPrintFontMetrics final : public IFontMetrics {
 public:
  // device is kept for the measurers; it must outlive this object.
  TQtPrintFontMetrics(const TFontSpec& spec, QPaintDevice& device);
  ~TQtPrintFontMetrics() override;

  const QFont& Font() const { return FFont; }
  TFontKey Key() const override;
  int CharWidth(WideChar ch, TFontStyles style) override;
  int CharOverhang(WideChar ch, TFontStyles style) override;
  int TextHeight(WideStringView sample, TFontStyles style) override;

 private:
  TFontSpec FSpec;
  QFont FFont;
  TQtFontMetrics FMeasure;  // on the device, at the device's pixel size
};

}  // namespace scandroft
