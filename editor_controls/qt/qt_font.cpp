/*
 * Builds the fonts the views draw with, measures their characters in whole pixels and converts
 * between a control's font and the settings' record. Drawing and measuring both derive their
 * styles through StyledQFont, so widths fit what is drawn. The two record conversions mirror each
 * other: what a QFont cannot hold is kept beside it in TQtFont and used again when the record is
 * written.
 */
#include "editor_controls/qt/qt_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QFontInfo>
#include <QFontMetricsF>

namespace scandroft {

QFont EditorQFont(const TFontSpec& spec) {
  QFont font(QString::fromStdString(spec.Name));
  // The hint lets Qt choose another fixed-width font when no family has this name.
  if (spec.Name == "Monospace") font.setStyleHint(QFont::Monospace);
  // Qt accepts only point sizes above 0, so a spec of 0 or less becomes 1.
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

TQtFontMetrics::TQtFontMetrics(const QFont& font, const QPaintDevice* device)
    : FFont(font), FDevice(device) {}

TQtFontMetrics::~TQtFontMetrics() = default;

TFontKey TQtFontMetrics::Key() const {
  // The family really drawn with, so two names that fall back to one font
  // share their widths.
  const QFontInfo info(FFont);
  return {info.family().toStdString(), FFont.pointSize()};
}

const QFontMetricsF& TQtFontMetrics::Metrics(TFontStyles style) {
  // The mask keeps the index within the four slots; each measurer is built at its first use and
  // kept, as FFont never changes.
  std::unique_ptr<QFontMetricsF>& metrics = FMetrics[style & 3];
  if (!metrics) {
    const QFont font = StyledQFont(FFont, style & 3);
    metrics = FDevice ? std::make_unique<QFontMetricsF>(font, FDevice)
                      : std::make_unique<QFontMetricsF>(font);
  }
  return *metrics;
}

int TQtFontMetrics::CharWidth(WideChar ch, TFontStyles style) {
  const qreal advance = Metrics(style).horizontalAdvance(QChar(ch));
  return advance > 0 ? static_cast<int>(std::lround(advance)) : 0;
}

int TQtFontMetrics::CharOverhang(WideChar ch, TFontStyles style) {
  // A negative right bearing means the glyph reaches past its advance: -1.2 gives an overhang of
  // 2, while a positive bearing is clamped to 0.
  const qreal overhang = -Metrics(style).rightBearing(QChar(ch));
  return std::clamp(static_cast<int>(std::ceil(overhang)), 0, 254);
}

// The font's ascent plus descent holds every sample, as a line of the
// canvas places its baseline at the ascent.
int TQtFontMetrics::TextHeight(WideStringView, TFontStyles style) {
  return static_cast<int>(std::ceil(Metrics(style).height()));
}

// ---- The settings' font record ----

void TQtFont::Changed() const {
  if (OnChange) OnChange();
}

void TQtFont::SetFont(const QFont& font) {
  FFont = font;
  FCharset = 0;
  FCellHeight = 0;
  Changed();
}

void FontDataToFont(const TVXFontData& data, TQtFont& font) {
  QFont& f = font.FFont;
  f.setFamily(QString::fromStdString(data.Name));
  if (data.Pitch == fpDefault) {
    // Unset again, so that the family alone decides.
    f.setFixedPitch(false);
    // setFixedPitch marks the property as set even for false; clearing the mark lets
    // FontToFontData read fpDefault back.
    f.setResolveMask(f.resolveMask() & ~QFont::FixedPitchResolved);
  } else {
    f.setFixedPitch(data.Pitch == fpFixed);
  }
  font.FCharset = data.Charset;
  font.FCellHeight = data.Size < 0 ? data.Size : 0;
  if (const int points = FontDataPointSize(data)) f.setPointSize(points);
  f.setBold(data.Style & fsBold);
  f.setItalic(data.Style & fsItalic);
  f.setUnderline(data.Style & fsUnderline);
  f.setStrikeOut(data.Style & fsStrikeOut);
  // Comes last, so that the listener sees the whole record applied.
  font.Changed();
}

void FontToFontData(const TQtFont& font, TVXFontData& data) {
  const QFont& f = font.FFont;
  data.Name = f.family().toStdString();
  if (!(f.resolveMask() & QFont::FixedPitchResolved))
    data.Pitch = fpDefault;
  else
    data.Pitch = f.fixedPitch() ? fpFixed : fpVariable;
  data.Charset = font.FCharset;
  // Qt gives -1 here for a font sized in pixels. A kept cell height is written only while it still
  // matches: -13 with 13 points goes back as -13.
  const int points = f.pointSize();
  if (points <= 0 && f.pixelSize() > 0)
    data.Size = -f.pixelSize();  // sized in pixels elsewhere: the record's height form
  else
    data.Size = font.FCellHeight != 0 && -font.FCellHeight == points ? font.FCellHeight : points;
  TFontStyles style = 0;
  if (f.bold()) style |= fsBold;
  if (f.italic()) style |= fsItalic;
  if (f.underline()) style |= fsUnderline;
  if (f.strikeOut()) style |= fsStrikeOut;
  data.Style = style;
}

}  // namespace scandroft
