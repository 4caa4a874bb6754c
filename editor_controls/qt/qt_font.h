// Fonts of the editor views in Qt: the QFont a TFontSpec names, and the
// measurer of the width cache over it.
#pragma once

#include <array>
#include <memory>

#include <QFont>

#include "editor_model/font_metrics.h"

class QFontMetricsF;

namespace scandroft {

// The font without kerning or shaping, so that advances add up exactly.
QFont EditorQFont(const TFontSpec& spec);
// The font in one of the styles a canvas or a width table asks for.
QFont StyledQFont(const QFont& base, TFontStyles style);

class TQtFontMetrics final : public IFontMetrics {
 public:
  explicit TQtFontMetrics(const QFont& font);
  ~TQtFontMetrics() override;

  TFontKey Key() const override;
  int CharWidth(WideChar ch, TFontStyles style) override;
  int CharOverhang(WideChar ch, TFontStyles style) override;
  int TextHeight(WideStringView sample, TFontStyles style) override;

 private:
  const QFontMetricsF& Metrics(TFontStyles style);

  QFont FFont;
  // Bold and italic select the measurer; underline and strike-out do not
  // change widths.
  std::array<std::unique_ptr<QFontMetricsF>, 4> FMetrics;
};

}  // namespace scandroft
