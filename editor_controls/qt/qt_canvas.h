// The canvas of the screen views: a QPainter in paintEvent.
//
// Each character (a base with its marks, or a surrogate pair) goes to the
// x its advances sum to, never where Qt's own layout would put it. Runs of
// plain characters the font has go out as one glyph run; the rest are
// drawn one by one, so font fallback and mark placement stay Qt's.
#pragma once

#include <array>
#include <optional>

#include <QFont>
#include <QRawFont>

#include "editor_model/canvas.h"

class QPainter;

namespace scandroft {

class TQtCanvas final : public ICanvas {
 public:
  TQtCanvas(QPainter& painter, const QFont& font);

  bool IsNull() const override { return false; }
  void FillRect(const TRect& rect, TRgb color) override;
  void DrawText(TPoint origin, const TRect& clip, WideStringView text, TFontStyles style, TRgb fg,
                TRgb bg, std::span<const int> advances) override;
  void DrawIcon(TPoint topLeft, TIconId icon) override;

 private:
  struct TStyled {
    // Declared, so that clang finds it default-constructible inside the class.
    TStyled() {}
    QFont Font;
    QRawFont Raw;
    qreal Ascent = 0;
  };
  const TStyled& Styled(TFontStyles style);

  QPainter& FPainter;
  QFont FFont;
  std::array<std::optional<TStyled>, 16> FStyles;
};

QColor ToQColor(TRgb rgb);

}  // namespace scandroft
