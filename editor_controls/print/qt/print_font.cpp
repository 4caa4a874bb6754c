#include "editor_controls/print/qt/print_font.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>

#include "editor_controls/qt/qt_font.h"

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
  const double points = std::abs(spec.Size) > 0 ? std::abs(spec.Size) : 10;
  QFont font = BaseFont(spec);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * pixelsPerInch / 72.0))));
  return font;
}

TQtPrintFontMetrics::TQtPrintFontMetrics(const TFontSpec& spec, QPaintDevice& device)
    : FSpec(spec), FDevice(device), FFont(PrintQFont(spec, device.logicalDpiY())) {}

TQtPrintFontMetrics::~TQtPrintFontMetrics() = default;

TFontKey TQtPrintFontMetrics::Key() const {
  // The family really printed with, so two names that fall back to one
  // face share their widths.
  const QFontInfo info(FFont);
  return {info.family().toStdString(), std::abs(FSpec.Size)};
}

const QFontMetricsF& TQtPrintFontMetrics::Metrics(TFontStyles style) {
  std::unique_ptr<QFontMetricsF>& metrics = FMetrics[style & 3];
  if (!metrics)
    metrics = std::make_unique<QFontMetricsF>(StyledQFont(FFont, style & 3), &FDevice);
  return *metrics;
}

int TQtPrintFontMetrics::CharWidth(WideChar ch, TFontStyles style) {
  const qreal advance = Metrics(style).horizontalAdvance(QChar(ch));
  return advance > 0 ? static_cast<int>(std::lround(advance)) : 0;
}

int TQtPrintFontMetrics::CharOverhang(WideChar ch, TFontStyles style) {
  const qreal overhang = -Metrics(style).rightBearing(QChar(ch));
  return std::clamp(static_cast<int>(std::ceil(overhang)), 0, 254);
}

int TQtPrintFontMetrics::TextHeight(WideStringView, TFontStyles style) {
  return static_cast<int>(std::ceil(Metrics(style).height()));
}

}  // namespace scandroft
