#include "editor_controls/qt/qt_canvas.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QVector>

#include "editor_controls/qt/qt_cursors.h"
#include "editor_controls/qt/qt_font.h"
#include "editor_model/code_units.h"

namespace scandroft {

QColor ToQColor(TRgb rgb) { return QColor(rgb.R, rgb.G, rgb.B); }

TQtCanvas::TQtCanvas(QPainter& painter, const QFont& font) : FPainter(painter), FFont(font) {}

const TQtCanvas::TStyled& TQtCanvas::Styled(TFontStyles style) {
  std::optional<TStyled>& styled = FStyles[style & 15];
  if (!styled) {
    styled.emplace();
    styled->Font = StyledQFont(FFont, style);
    styled->Raw = QRawFont::fromFont(styled->Font);
    styled->Ascent = QFontMetricsF(styled->Font).ascent();
  }
  return *styled;
}

void TQtCanvas::FillRect(const TRect& rect, TRgb color) {
  if (rect.IsEmpty()) return;
  FPainter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(color));
}

void TQtCanvas::DrawText(TPoint origin, const TRect& clip, WideStringView text, TFontStyles style,
                         TRgb fg, TRgb bg, std::span<const int> advances) {
  if (clip.IsEmpty()) return;
  const QRect clipRect(clip.Left, clip.Top, clip.Width(), clip.Height());
  FPainter.fillRect(clipRect, ToQColor(bg));
  if (text.empty()) return;
  const TStyled& styled = Styled(style);
  FPainter.save();
  FPainter.setClipRect(clipRect, Qt::IntersectClip);
  FPainter.setPen(ToQColor(fg));
  FPainter.setFont(styled.Font);
  const qreal baseline = origin.Y + styled.Ascent;

  QVector<quint32> glyphs;
  QVector<QPointF> positions;
  auto flush = [&] {
    if (glyphs.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(styled.Raw);
    run.setGlyphIndexes(glyphs);
    run.setUnderline(style & fsUnderline);
    run.setStrikeOut(style & fsStrikeOut);
    // Qt starts the underline at the position handed in, not at the first
    // glyph, so the glyphs are placed relative to the first one.
    const QPointF first = positions.front();
    for (QPointF& p : positions) p -= first;
    run.setPositions(positions);
    FPainter.drawGlyphRun(first, run);
    glyphs.clear();
    positions.clear();
  };

  const std::size_t n = std::min(text.size(), advances.size());
  // One glyph per code unit when the string has no surrogates, 0 where
  // the font lacks the character.
  QVector<quint32> fontGlyphs;
  if (styled.Raw.isValid())
    fontGlyphs = styled.Raw.glyphIndexesForString(
        QString::fromUtf16(text.data(), static_cast<qsizetype>(n)));
  if (static_cast<std::size_t>(fontGlyphs.size()) != n) fontGlyphs.clear();
  int x = origin.X;
  for (std::size_t i = 0; i < n;) {
    std::size_t end = i + 1;
    int width = advances[i];
    while (end < n && IsMarkAt(text, end)) width += advances[end++];
    const QChar ch(text[i]);
    const quint32 glyph =
        end == i + 1 && !ch.isSurrogate() && !fontGlyphs.isEmpty() ? fontGlyphs[i] : 0;
    if (glyph != 0) {
      glyphs.push_back(glyph);
      positions.push_back(QPointF(x, baseline));
    } else if (!ch.isSpace()) {
      flush();
      const QString cluster =
          QString::fromUtf16(text.data() + i, static_cast<qsizetype>(end - i));
      // A character above U+FFFF has the cell of U+FFFD; a fallback face may
      // draw it wider, so it is narrowed to its cell rather than lie on the
      // next character (on screen and paper alike).
      const qreal natural =
          ch.isHighSurrogate() && width > 0 ? QFontMetricsF(FPainter.font(), FPainter.device())
                                                  .horizontalAdvance(cluster)
                                            : 0;
      if (natural > width) {
        FPainter.save();
        FPainter.translate(x, baseline);
        FPainter.scale(width / natural, 1);
        FPainter.drawText(QPointF(0, 0), cluster);
        FPainter.restore();
      } else {
        FPainter.drawText(QPointF(x, baseline), cluster);
      }
    }
    x += width;
    i = end;
  }
  flush();
  FPainter.restore();
}

void TQtCanvas::DrawIcon(TPoint topLeft, TIconId icon) {
  if (icon == TIconId::MiddleScrollAnchor)
    FPainter.drawPixmap(topLeft.X, topLeft.Y, MiddleScrollAnchorPixmap());
}

}  // namespace scandroft
