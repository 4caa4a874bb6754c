#include "editor_controls/qt/qt_font.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetricsF>

namespace scandroft {

QFont EditorQFont(const TFontSpec& spec) {
  QFont font(QString::fromStdString(spec.Name));
  if (spec.Name == "Monospace") font.setStyleHint(QFont::Monospace);
  font.setPointSize(std::max(1, spec.Size));
  font.setKerning(false);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::PreferAntialias));
  return StyledQFont(font, spec.Style);
}

QFont StyledQFont(const QFont& base, TFontStyles style) {
  QFont font(base);
  font.setBold(style & fsBold);
  font.setItalic(style & fsItalic);
  font.setUnderline(style & fsUnderline);
  font.setStrikeOut(style & fsStrikeOut);
  return font;
}

TQtFontMetrics::TQtFontMetrics(const QFont& font) : FFont(font) {}

TQtFontMetrics::~TQtFontMetrics() = default;

TFontKey TQtFontMetrics::Key() const {
  // The family really drawn with, so two names that fall back to one font
  // share their widths.
  const QFontInfo info(FFont);
  return {info.family().toStdString(), FFont.pointSize()};
}

const QFontMetricsF& TQtFontMetrics::Metrics(TFontStyles style) {
  std::unique_ptr<QFontMetricsF>& metrics = FMetrics[style & 3];
  if (!metrics) metrics = std::make_unique<QFontMetricsF>(StyledQFont(FFont, style & 3));
  return *metrics;
}

int TQtFontMetrics::CharWidth(WideChar ch, TFontStyles style) {
  const qreal advance = Metrics(style).horizontalAdvance(QChar(ch));
  return advance > 0 ? static_cast<int>(std::lround(advance)) : 0;
}

int TQtFontMetrics::CharOverhang(WideChar ch, TFontStyles style) {
  const qreal overhang = -Metrics(style).rightBearing(QChar(ch));
  return std::clamp(static_cast<int>(std::ceil(overhang)), 0, 254);
}

// The font's ascent plus descent holds every sample, as a line of the
// canvas places its baseline at the ascent.
int TQtFontMetrics::TextHeight(WideStringView, TFontStyles style) {
  return static_cast<int>(std::ceil(Metrics(style).height()));
}

}  // namespace scandroft
