/*
 * Turns an editor font description into a QFont sized in pixels for a given resolution, and
 * measures text with that font on the print device. The preview and the metrics both build their
 * font with PrintQFont, so they differ only in the resolution passed in.
 */
#include "editor_controls/print/qt/print_font.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QPaintDevice>
#include <QString>


namespace scandroft {

namespace {

bool IsTypewriterName(const std::string& name) {
  const QString n = QString::fromStdString(name);
  return n.compare(u"Courier New", Qt::CaseInsensitive) == 0 ||
         n.compare(u"Courier", Qt::CaseInsensitive) == 0;
}

QFont BaseFont(const TFontSpec& spec) {
  QFont font = EditorQFont(spec);
  if (IsTypewriterName(spec.Name)) font.setStyleHint(QFont::TypeWriter);
  // Advances at the device's size, not grid-fitted at a screen size.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

}  // namespace

QFont PrintQFont(const TFontSpec& spec, double pixelsPerInch) {
  // The sign of the size is ignored and 0 counts as 10 points. At 600 dpi, 10 points give 10 * 600
  // / 72 = 83 pixels; the lower bound of 1 is there because Qt rejects a pixel size of 0.
  const double points = std::abs(spec.Size) > 0 ? std::abs(spec.Size) : 10;
  QFont font = BaseFont(spec);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * pixelsPerInch / 72.0))));
  return font;
}

// FMeasure is built from FFont, so FFont has to stay declared before it in the class.
TQtPrintFontMetrics::TQtPrintFontMetrics(const TFontSpec& spec, QPaintDevice& device)
    : FSpec(spec),
      FFont(PrintQFont(spec, device.logicalDpiY())),
      FMeasure(FFont, &device) {}

TQtPrintFontMetrics::~TQtPrintFontMetrics() = default;

TFontKey TQtPrintFontMetrics::Key() const {
  // The family really printed with, so two names that fall back to one
  // face share their widths.
  const QFontInfo info(FFont);
  return {info.family().toStdString(), std::abs(FSpec.Size)};
}

int TQtPrintFontMetrics::CharWidth(WideChar ch, TFontStyles style) {
  return FMeasure.CharWidth(ch, style);
}

int TQtPrintFontMetrics::CharOverhang(WideChar ch, TFontStyles style) {
  return FMeasure.CharOverhang(ch, style);
}

int TQtPrintFontMetrics::TextHeight(WideStringView sample, TFontStyles style) {
  return FMeasure.TextHeight(sample, style);
}

}  // namespace scandroft
